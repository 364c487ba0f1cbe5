// A lab game: which pushes a player may make, and a game replayed by `sumfall --headless` from
// the input script of its moves.
#include "lab/lab_game.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game_sprites.hpp"
#include "lab/lab.hpp"
#include "scratch_folder.hpp"

namespace sumfall::test {
namespace {

using lab::Direction;

// The defaults give a plain numbered block with numero 1, so a case spells out just what sets its
// block apart.
lab::BoardBlock block(std::string_view kind, double x, double y, int numero = 1,
                      std::string spr = "spr_pieza_numeros") {
    lab::BoardBlock b;
    b.kind = kind;
    b.x = x;
    b.y = y;
    b.numero = numero;
    b.spr = std::move(spr);
    return b;
}

// Coordinates are compared exactly, which holds for whole numbers such as 30 and 750. The result
// keeps the order of legal_moves, so the expectations below fix that order too: right, left, down,
// up.
std::vector<Direction> pushes_of(const std::vector<lab::Move>& moves, double x, double y) {
    std::vector<Direction> out;
    for (const auto& m : moves)
        if (m.x == x && m.y == y) out.push_back(m.direction);
    return out;
}

// --- legal pushes -----------------------------------------------------------------------------

TEST(LabMoves, OnlyPushesTheGameActsOnAndAFingerCanMake) {
    lab::Board b;
    b.bloqueo = 1;
    b.blocks = {
        block("pieza_numeros", 30, 750),                           // left edge, bottom row
        block("pieza_solida", 90, 750),                            // blocks pushes into it
        block("pieza_rainbow", 30, 690),                           // red blocks are dragged too
        block("pieza_numeros", 90, 690, 2, "spr_pieza_multiple"),  // a multiplier never is
        block("pieza_numeros", 450, 270),                          // right edge, top row
        block("pieza_numeros", 390, 270),
        block("pieza_numeros", 390, 330),
    };
    auto moving = block("pieza_numeros", 210, 750);
    // The cells beside it, at x 150 and 270, are empty, so the speed alone has to rule this block
    // out.
    moving.hspeed = 5;
    b.blocks.push_back(moving);
    const auto moves = lab::legal_moves(b);

    using D = Direction;
    EXPECT_EQ(pushes_of(moves, 30, 750), std::vector<D>{D::up}) << "solid right, edge left";
    // Right leads into the multiplier at (90, 690), which cannot be dragged itself but may be
    // pushed into; up leads into an empty cell.
    EXPECT_EQ(pushes_of(moves, 30, 690), (std::vector<D>{D::right, D::down, D::up}));
    EXPECT_TRUE(pushes_of(moves, 90, 690).empty());
    EXPECT_EQ(pushes_of(moves, 450, 270), (std::vector<D>{D::left, D::down}));
    EXPECT_EQ(pushes_of(moves, 390, 330), (std::vector<D>{D::right, D::left, D::down, D::up}));
    EXPECT_TRUE(pushes_of(moves, 210, 750).empty()) << "a moving block";

    b.bloqueo = 0;  // the card is up
    EXPECT_TRUE(lab::legal_moves(b).empty());
}

// --- a lab game replays as a scenario --------------------------------------------------------

// The last trace line's screen and moves left, from `sumfall --headless` replaying `script`.
struct Replayed {
    int status = -1;
    std::string screen;
    int contadores = -1;
    unsigned long frame = 0;
};

// Runs the built program on the script for the given number of frames and reads how the game
// stands from the last trace line. The script's stream is a temporary, so it is closed and on disk
// before the program starts.
Replayed replay(int level, int seed, const std::string& script, unsigned long frames) {
    ScratchFolder dir("sumfall-lab-replay");
    { std::ofstream(dir.path() / "moves.txt") << script; }
    const auto trace = dir.path() / "trace.jsonl";
    std::ostringstream cmd;
    // Whole-number division picks the starting screen: level 102 starts at nivel_100 and level
    // 1001 at nivel_1000. The dummy drivers let SDL run without a display or sound device.
    cmd << "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" << SUMFALL_BINARY
        << "' --headless --start nivel_" << level / 100 << "00 --set nivel=" << level << " --seed "
        << seed << " --frames " << frames << " --save-dir '" << (dir.path() / "save").string()
        << "' --script '" << (dir.path() / "moves.txt").string() << "' --trace '" << trace.string()
        << "'";
    std::filesystem::create_directories(dir.path() / "save");
    Replayed r;
    const int raw = std::system(cmd.str().c_str());
    // std::system returns a wait status, not an exit code; -1 stands for a command that did not
    // exit normally.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(trace);
    std::string line, last;
    while (std::getline(in, line)) last = line;
    // Skips the key, its two quotes and the colon, 5 + 3 = 8 characters for frame, and returns up
    // to 24 characters. These may run into the next field, but the number parsers stop at the
    // first non-digit. A missing key gives an empty string.
    auto field = [&](const std::string& key) {
        const auto at = last.find("\"" + key + "\":");
        return at == std::string::npos ? std::string() : last.substr(at + key.size() + 3, 24);
    };
    r.frame = std::stoul(field("frame"));
    const std::string screen = field("screen");
    // Drops the opening quote and cuts before the closing one: for victoria that one is at index
    // 9, so 9 - 1 = 8 characters are kept.
    r.screen = screen.substr(1, screen.find('"', 1) - 1);
    r.contadores = std::stoi(field("contadores"));
    return r;
}

TEST(LabReplay, MovesWrittenAsAScriptGiveTheSameGameInTheBinary) {
    struct Case {
        int level, seed;
        const char* player;
    };
    for (const Case c : {Case{102, 1, "greedy"}, Case{1001, 2, "random"}}) {
        SCOPED_TRACE(std::to_string(c.level) + " " + c.player);
        std::string script;
        const lab::GameResult g = lab::play_game(
            game_sprites(), c.level, static_cast<std::uint64_t>(c.seed), c.player, &script);
        ASSERT_FALSE(g.stuck);
        const Replayed r = replay(c.level, c.seed, script, g.frames);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.frame, g.frames);
        EXPECT_EQ(r.screen, g.won ? "victoria" : "derrota");
        EXPECT_EQ(r.contadores, g.won ? g.moves_left : 0);
    }
}

TEST(LabGame, FramesBuildNoDrawList) {
    lab::LabGame game(game_sprites(), 101, 1);
    game.dismiss_card();
    game.settle();
    EXPECT_TRUE(game.game().world.draw_list().ops.empty());
}

TEST(LabReplay, TheBestGamesScriptReplaysToTheSameEnd) {
    ScratchFolder dir("sumfall-lab-replays");
    const auto replays = dir.path() / "replays";
    const std::string cmd = std::string("'") + SUMFALL_LAB_BINARY +
                            "' --levels 1002 --seeds 3 --player random --quiet --jobs 2 --out '" +
                            (dir.path() / "out").string() + "' --replays '" + replays.string() +
                            "' >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(replays / "1002-random.txt");
    std::stringstream text;
    text << in.rdbuf();
    const std::string file = text.str();
    const auto at = file.find("--seed ");
    ASSERT_NE(at, std::string::npos) << file;
    // The search text is 7 characters long, and std::stoi stops after the number. Which of the
    // three seeds came out best is not known beforehand, so the one named in the file is played
    // again here.
    const int seed = std::stoi(file.substr(at + 7));
    std::string script;
    const lab::GameResult g = lab::play_game(game_sprites(), 1002, static_cast<std::uint64_t>(seed),
                                             "random", &script);
    EXPECT_NE(file.find(script), std::string::npos) << "the best seed's own game";
    // The whole file goes in as the script, not just the moves, so the text around them must be
    // something --script accepts.
    const Replayed r = replay(1002, seed, file, g.frames);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.screen, g.won ? "victoria" : "derrota");
    EXPECT_EQ(r.contadores, g.won ? g.moves_left : 0);
}

}  // namespace
}  // namespace sumfall::test
