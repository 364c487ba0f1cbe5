// One frame of play on a full board of world 12: eight spawners over nine blocks each.
//
//   cmake --preset release && cmake --build --preset release && build/release/sumfall_bench
//   build/release/sumfall_bench --frames N [--level]
//       fills the board, plays N more frames without timing and exits: scripts/measure-frame
//       runs it under callgrind twice and divides the difference by the frames between;
//       --level plays the level screen around the board instead of the blocks alone
#include <benchmark/benchmark.h>
#include <stdlib.h>  // mkdtemp

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/session.hpp"
#include "play/blocks.hpp"

namespace {

using namespace sumfall;

constexpr const char* board_screen = "banco_tablero";

// A headless session on `screen` with level 1218 in play and drags unlocked, run until the
// board has filled and settled.
struct full_board {
    std::filesystem::path dir;
    std::unique_ptr<app::Session> session;

    explicit full_board(const std::string& screen) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "sumfall-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a save folder");
        dir = pattern;
        app::Options o;
        o.headless = true;
        o.seed = 1;
        o.save_dir = dir.string();
        o.start = screen;
        o.sets = {{"nivel", "1218"}, {"bloqueo", "1"}};
        app::SessionExtras extras;
        extras.before_launch = [](Game& g) {
            g.world.add_screen(board_screen, [](rt::World& w) {
                for (int i = 0; i < 8; ++i) w.create<play::crear_piezas>(30 + 60 * i, 220);
            });
        };
        session = std::make_unique<app::Session>(std::move(o), std::move(extras));
        for (int i = 0; i < 900; ++i) session->step();
    }
    ~full_board() {
        session.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

std::size_t blocks(Game& g) {
    return g.world.count("pieza_numeros") + g.world.count("pieza_rainbow") +
           g.world.count("pieza_solida");
}

void run(benchmark::State& st, const std::string& screen) {
    full_board b(screen);
    if (blocks(b.session->game()) != 72) st.SkipWithError("the board did not fill");
    for (auto _ : st) b.session->step();
    st.counters["entities"] = static_cast<double>(b.session->game().world.live_count());
}

// The blocks and spawners alone.
void BM_frame_full_board(benchmark::State& st) { run(st, board_screen); }
BENCHMARK(BM_frame_full_board);

// The whole level screen of world 12 around the same board: controller, HUD, card.
void BM_frame_level_1218(benchmark::State& st) { run(st, "nivel_1200"); }
BENCHMARK(BM_frame_level_1218);

// `--frames N [--level]`: N steps of the full board (or the level screen) and nothing else, so
// an instruction count of two such runs differs by the steady frames alone.
int play_frames(const char* count, bool level) {
    char* end = nullptr;
    long frames = std::strtol(count, &end, 10);
    if (*count == '\0' || *end != '\0' || frames < 0) {
        std::fprintf(stderr, "sumfall_bench: --frames needs a count of frames\n");
        return 2;
    }
    full_board b(level ? "nivel_1200" : board_screen);
    if (blocks(b.session->game()) != 72) {
        std::fprintf(stderr, "sumfall_bench: the board did not fill\n");
        return 1;
    }
    for (long i = 0; i < frames; ++i) b.session->step();
    std::printf("%ld frames, %zu entities\n", frames, b.session->game().world.live_count());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--frames") == 0)
        return play_frames(argv[2], argc >= 4 && std::strcmp(argv[3], "--level") == 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
