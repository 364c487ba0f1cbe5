// Side-by-side figures for the desktop window: the game against a bare SDL program on the same
// display. scripts/measure-desktop runs every mode and prints the table.
//
//   desktop_bench bare-first-frame | game-first-frame SAVE_DIR
//       process start to the first picture shown (printed then), then closes down as usual
//   desktop_bench bare-loop SECONDS | game-loop SECONDS SAVE_DIR | game-hidden SECONDS SAVE_DIR
//       CPU seconds used over SECONDS of running, after start-up, and the peak RSS
#include <SDL.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/session.hpp"

namespace {

using clock_type = std::chrono::steady_clock;
const clock_type::time_point started = clock_type::now();

double ms_since_start() {
    return std::chrono::duration<double, std::milli>(clock_type::now() - started).count();
}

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

// The window the game opens: 90% of the usable height at 480:800, the same flags.
SDL_Window* bare_window(SDL_Renderer** renderer) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) std::exit(1);
    int h = 800;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0)
        h = std::max(200, static_cast<int>(usable.h * 0.9));
    SDL_Window* w =
        SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, h * 480 / 800, h,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    *renderer = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!*renderer) *renderer = SDL_CreateRenderer(w, -1, 0);
    if (!w || !*renderer) std::exit(1);
    return w;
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

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "bare-first-frame") {
        SDL_Renderer* r = nullptr;
        SDL_Window* w = bare_window(&r);
        SDL_SetRenderDrawColor(r, 0x14, 0x1b, 0x33, 255);
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
        std::printf("%.1f\n", ms_since_start());
        std::fflush(stdout);
        SDL_DestroyRenderer(r);
        SDL_DestroyWindow(w);
        SDL_Quit();
        return 0;
    }
    if (mode == "game-first-frame" && argc > 2) {
        // One frame: the launch, its picture, one step and its picture.
        {
            sumfall::app::Session session(game_options(argv[2], 1));
            session.run();
            std::printf("%.1f\n", ms_since_start());
            std::fflush(stdout);
        }  // closed as the game closes: the sprite cache is written here
        SDL_Quit();
        return 0;
    }
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10;
    if (mode == "bare-loop") {
        SDL_Renderer* r = nullptr;
        SDL_Window* w = bare_window(&r);
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(r, &ow, &oh);
        SDL_Texture* t =
            SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, ow, oh);
        const double cpu0 = cpu_seconds();
        const auto tick = std::chrono::nanoseconds(1'000'000'000 / 60);
        auto next = clock_type::now();
        const long frames = static_cast<long>(seconds * 60);
        for (long i = 0; i < frames; ++i) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
            SDL_RenderClear(r);
            SDL_RenderCopy(r, t, nullptr, nullptr);
            SDL_RenderPresent(r);
            next += tick;
            std::this_thread::sleep_until(next);
        }
        std::printf("%.3f %ld\n", cpu_seconds() - cpu0, peak_rss_kib());
        std::fflush(stdout);
        (void)w;
        _exit(0);
    }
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
