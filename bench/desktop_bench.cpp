// Side-by-side figures for the desktop window: the game, run here as the sumfall program runs
// it, against bench/bare_window.cpp on the same display. scripts/measure-desktop runs every mode
// and prints the table.
//
//   desktop_bench launch PROGRAM ARGS...
//       runs PROGRAM and prints "FIRST TOTAL QUIT" in ms: exec to the first picture shown, exec
//       to the process's end, and the last picture shown to the end (the window's quit), from
//       the "present NS" lines it prints
//   desktop_bench game-frames N SAVE_DIR
//       the game for N frames, closed as the game closes; prints "present NS" at the first
//       and the last picture shown, and "pictures N", how many were shown
//   desktop_bench game-loop SECONDS SAVE_DIR | game-hidden SECONDS SAVE_DIR
//       CPU seconds used over SECONDS of running, after start-up, and the peak RSS in KiB
#include <SDL.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/session.hpp"

namespace {

long long monotonic_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

long long first_present = 0, last_present = 0;
long presents = 0;

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long peak_rss_kib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

sumfall::app::Options game_options(const char* save_dir, unsigned long frames) {
    sumfall::app::Options o;
    o.save_dir = save_dir;
    o.seed = 1;
    if (frames > 0) o.frames = frames;
    return o;
}

Uint32 push_quit(Uint32, void*) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return 0;
}

// Forks and runs the program; its stdout is read for the times of its pictures.
int launch(char** argv) {
    int out[2];
    if (pipe(out) != 0) return 1;
    const long long start = monotonic_ns();
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(argv[0], argv);
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const long long end = monotonic_ns();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    long long first = 0, last = 0;
    for (std::size_t at = 0; (at = text.find("present ", at)) != std::string::npos; at += 8) {
        last = std::atoll(text.c_str() + at + 8);
        if (!first) first = last;
    }
    if (!first) return 1;
    std::printf("%.1f %.1f %.1f\n", (first - start) / 1e6, (end - start) / 1e6, (end - last) / 1e6);
    return 0;
}

}  // namespace

// Every picture the game shows passes here on its way to SDL: the first and the last are timed.
extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    using Present = void (*)(SDL_Renderer*);
    static const auto real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    real(renderer);
    last_present = monotonic_ns();
    ++presents;
    if (!first_present) first_present = last_present;
}

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "launch" && argc > 2) return launch(argv + 2);
    if (mode == "game-frames" && argc > 3) {
        // As the sumfall program: the session closes, then the process ends.
        {
            sumfall::app::Session session(
                game_options(argv[3], std::strtoul(argv[2], nullptr, 10)));
            session.run();
        }
        std::printf("present %lld\npresent %lld\npictures %ld\n", first_present, last_present,
                    presents);
        return 0;
    }
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10;
    if ((mode == "game-loop" || mode == "game-hidden") && argc > 3) {
        const bool hidden = mode == "game-hidden";
        sumfall::app::Session session(
            game_options(argv[3], hidden ? 0 : static_cast<unsigned long>(seconds * 60)));
        if (hidden) {
            // The game's own window, the only one: hidden as a minimised one is, and closed
            // after the time is up.
            for (Uint32 id = 1; id < 64; ++id)
                if (SDL_Window* w = SDL_GetWindowFromID(id)) SDL_HideWindow(w);
            SDL_AddTimer(static_cast<Uint32>(seconds * 1000), push_quit, nullptr);
        }
        const double cpu0 = cpu_seconds();
        session.run();
        std::printf("%.3f %ld\n", cpu_seconds() - cpu0, peak_rss_kib());
        std::fflush(stdout);
        _exit(0);
    }
    std::fprintf(stderr, "usage: desktop_bench MODE ... (see the file's head)\n");
    return 2;
}
