// The floor the desktop window is measured against: a bare SDL program that draws the way the
// game draws without a GPU (SDL's software renderer, no framebuffer acceleration), linked
// against SDL alone. scripts/measure-desktop runs it beside the game.
//
//   sumfall_bare_window first-frame W H
//       opens a W x H window, clears and presents one frame, closes down as SDL programs do;
//       prints "present NS" (CLOCK_MONOTONIC) after the present and "end NS" before returning
//   sumfall_bare_window loop W H SECONDS
//       presents one full-window texture at 60 Hz for SECONDS; prints the CPU seconds used
//       after start-up and the peak RSS in KiB
#include <SDL.h>
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

long long monotonic_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if ((mode != "first-frame" && mode != "loop") || argc < 4) {
        std::fprintf(stderr, "usage: sumfall_bare_window first-frame W H | loop W H SECONDS\n");
        return 2;
    }
    const int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                          h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* r = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!r) return 1;
    SDL_SetRenderDrawColor(r, 0x14, 0x1b, 0x33, 255);
    if (mode == "first-frame") {
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
        std::printf("present %lld\n", monotonic_ns());
        SDL_DestroyRenderer(r);
        SDL_DestroyWindow(window);
        SDL_Quit();
        std::printf("end %lld\n", monotonic_ns());
        return 0;
    }
    const double seconds = argc > 4 ? std::atof(argv[4]) : 10;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(r, &ow, &oh);
    SDL_Texture* t =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, ow, oh);
    const double cpu0 = cpu_seconds();
    const auto tick = std::chrono::nanoseconds(1'000'000'000 / 60);
    auto next = std::chrono::steady_clock::now();
    for (long i = 0, frames = static_cast<long>(seconds * 60); i < frames; ++i) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_RenderClear(r);
        SDL_RenderCopy(r, t, nullptr, nullptr);
        SDL_RenderPresent(r);
        next += tick;
        std::this_thread::sleep_until(next);
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("%.3f %ld\n", cpu_seconds() - cpu0, u.ru_maxrss);
    SDL_Quit();
    return 0;
}
