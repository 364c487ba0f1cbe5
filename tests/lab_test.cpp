// The level lab: which pushes a player may make, a lab game replayed by `sumfall --headless`
// from its input script, results that do not depend on the thread count, and the command line.
#include "lab/lab.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.hpp"
#include "lab/lab_game.hpp"
#include "lab/players.hpp"
#include "scratch_folder.hpp"

namespace sumfall::test {
namespace {

using lab::Direction;

// The set is loaded on the first call and shared by later ones. A local static is built once even
// if threads race for it, and the reference stays valid until the program ends.
const rt::SpriteSet& game_sprites() {
    static const rt::SpriteSet set = rt::SpriteSet::load(app::asset_folder() + "/sprites.txt");
    return set;
}

// What is not a parameter, such as hspeed, is set by the test on the returned block.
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

// Picks out the pushes of the block at exactly this position, in the order legal_moves lists them.
// An empty result means the block may not be pushed at all.
std::vector<Direction> pushes_of(const std::vector<lab::Move>& moves, double x, double y) {
    std::vector<Direction> out;
    for (const auto& m : moves)
        if (m.x == x && m.y == y) out.push_back(m.direction);
    return out;
}

// --- legal pushes -----------------------------------------------------------------------------

TEST(LabMoves, OnlyPushesTheGameActsOnAndAFingerCanMake) {
    lab::Board b;
    // legal_moves gives nothing while bloqueo is 0, as the last check shows, so the board needs it
    // set first.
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
    moving.hspeed = 5;
    b.blocks.push_back(moving);
    const auto moves = lab::legal_moves(b);

    using D = Direction;
    // Right is closed by the solid block at x 90, left by the edge and down by the floor. Up leads
    // into the red block at y 690, which is allowed.
    EXPECT_EQ(pushes_of(moves, 30, 750), std::vector<D>{D::up}) << "solid right, edge left";
    EXPECT_EQ(pushes_of(moves, 30, 690), (std::vector<D>{D::right, D::down, D::up}));
    EXPECT_TRUE(pushes_of(moves, 90, 690).empty());
    EXPECT_EQ(pushes_of(moves, 450, 270), (std::vector<D>{D::left, D::down}));
    EXPECT_EQ(pushes_of(moves, 390, 330), (std::vector<D>{D::right, D::left, D::down, D::up}));
    EXPECT_TRUE(pushes_of(moves, 210, 750).empty()) << "a moving block";

    b.bloqueo = 0;  // the card is up
    EXPECT_TRUE(lab::legal_moves(b).empty());
}

// --- a lab game replays as a scenario
// -------------------------------------------------------------

// The last trace line's screen and moves left, from `sumfall --headless` replaying `script`.
struct Replayed {
    int status = -1;
    std::string screen;
    int contadores = -1;
    unsigned long frame = 0;
};

// Plays the script in the real program, in a scratch folder of its own, and returns the state in
// the last trace line. The caller chooses the number of frames, and with it the moment that line
// describes.
Replayed replay(int level, int seed, const std::string& script, unsigned long frames) {
    ScratchFolder dir("sumfall-lab-replay");
    { std::ofstream(dir.path() / "moves.txt") << script; }
    const auto trace = dir.path() / "trace.jsonl";
    std::ostringstream cmd;
    // The level divided by 100, with 00 put after it, names the starting screen: 1001 gives 10 and
    // so nivel_1000. The exact level is then set through nivel.
    cmd << "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" << SUMFALL_BINARY
        << "' --headless --start nivel_" << level / 100 << "00 --set nivel=" << level << " --seed "
        << seed << " --frames " << frames << " --save-dir '" << (dir.path() / "save").string()
        << "' --script '" << (dir.path() / "moves.txt").string() << "' --trace '" << trace.string()
        << "'";
    std::filesystem::create_directories(dir.path() / "save");
    Replayed r;
    const int raw = std::system(cmd.str().c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(trace);
    std::string line, last;
    while (std::getline(in, line)) last = line;
    // A small lookup in the JSON line, not a parser: it steps over the key with its quotes and
    // colon, 10 + 3 = 13 characters for contadores, and returns at most 24 characters. What
    // follows the value is cut off by the code that reads it.
    auto field = [&](const std::string& key) {
        const auto at = last.find("\"" + key + "\":");
        return at == std::string::npos ? std::string() : last.substr(at + key.size() + 3, 24);
    };
    r.frame = std::stoul(field("frame"));
    const std::string screen = field("screen");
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
        // The replay gets exactly as many frames as the lab game took, so its last trace line
        // should fall on the frame where that game ended.
        const Replayed r = replay(c.level, c.seed, script, g.frames);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.frame, g.frames);
        EXPECT_EQ(r.screen, g.won ? "victoria" : "derrota");
        EXPECT_EQ(r.contadores, g.won ? g.moves_left : 0);
    }
}

// --- whole runs
// -----------------------------------------------------------------------------------

TEST(LabRun, TheSameRowsWithOneThreadAndWithFifteen) {
    // Random games on four worlds' mixes; greedy ones, which restore snapshots all the time,
    // on a short level.
    struct Case {
        std::vector<int> levels;
        int seeds;
        std::string player;
    };
    // Both cases ask for fewer games than 15 jobs, 4 times 3 = 12 and 1 times 3 = 3, so the jobs
    // can take up all the games at once and finish them in a varying order.
    for (const Case& c : {Case{{101, 405, 1002, 1218}, 3, "random"}, Case{{102}, 3, "greedy"}}) {
        lab::LabOptions o;
        o.levels = c.levels;
        o.seeds = c.seeds;
        o.players = {c.player};
        o.progress = false;
        o.jobs = 1;
        const std::string one = lab::levels_csv(lab::run_lab(o, game_sprites(), nullptr));
        o.jobs = 15;
        const std::string many = lab::levels_csv(lab::run_lab(o, game_sprites(), nullptr));
        EXPECT_EQ(one, many);
        EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), static_cast<long>(c.levels.size()) + 1)
            << one;
        // Builds the start of the first level's row, 102,1,greedy, in the second case. Searching
        // for it after a newline keeps it from matching in the middle of a row.
        const std::string first = std::to_string(c.levels[0]) + "," +
                                  std::to_string(c.levels[0] / 100) + "," + c.player + ",";
        EXPECT_NE(one.find("\n" + first), std::string::npos) << one;
    }
}

TEST(LabRun, TheProgramWritesTheTableTheChartAndItsPicture) {
    ScratchFolder dir("sumfall-lab-run");
    const auto out = dir.path() / "report";
    const std::string cmd = std::string("'") + SUMFALL_LAB_BINARY +
                            "' --levels 101,1201 --seeds 1 --player random,greedy --jobs 2 "
                            "--quiet --out '" +
                            out.string() + "' >'" + (dir.path() / "stdout.txt").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string csv = read_text(out / "levels.csv");
    // One header line and 2 levels times 2 players, 4 rows, make 5.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 5) << csv;
    const std::string svg = read_text(out / "report.svg");
    EXPECT_NE(svg.find("World 12"), std::string::npos);
    EXPECT_TRUE(std::filesystem::file_size(out / "report.png") > 1000);
    const std::string printed = read_text(dir.path() / "stdout.txt");
    EXPECT_NE(printed.find("hardest levels for greedy"), std::string::npos) << printed;
}

TEST(LabRun, WithoutTheRasteriserTheReportStandsAndThePictureIsExplained) {
    ScratchFolder dir("sumfall-lab-nopng");
    const auto out = dir.path() / "report";
    const auto err = dir.path() / "stderr.txt";
    // The changed PATH holds for this one command, so rsvg-convert cannot be found even where it
    // is installed. The run must still end with status 0.
    const std::string cmd = std::string("PATH=/nonexistent '") + SUMFALL_LAB_BINARY +
                            "' --levels 101 --seeds 1 --player random --quiet --out '" +
                            out.string() + "' >/dev/null 2>'" + err.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(out / "levels.csv"));
    EXPECT_TRUE(std::filesystem::exists(out / "report.svg"));
    EXPECT_FALSE(std::filesystem::exists(out / "report.png"));
    EXPECT_EQ(read_text(err),
              "sumfall-lab: report.png not written: rsvg-convert is missing (Debian package "
              "librsvg2-bin)\n");
}

// --- the command line
// -----------------------------------------------------------------------------

TEST(LabOptions, LevelListsKeepOnlyIdsOfTheTable) {
    // 12 worlds of 18 levels make 216; the numbers between 118 and 201, and the like, are passed
    // over without an error.
    EXPECT_EQ(lab::parse_levels("101-1218").size(), 216u);
    EXPECT_EQ(lab::parse_levels("714"), std::vector<int>{714});
    // Ranges and single ids may be mixed in any order; the list comes back sorted, with 101 moved
    // to the front.
    EXPECT_EQ(lab::parse_levels("118-202,1218,101"), (std::vector<int>{101, 118, 201, 202, 1218}));
}

TEST(LabOptions, BadInputGetsOneLineAndStatus2) {
    ScratchFolder dir("sumfall-lab-options");
    { std::ofstream(dir.path() / "file") << "not a folder"; }
    // The parent of this path is a regular file, so creating the folder fails for every user.
    const std::string under_file = (dir.path() / "file" / "out").string();
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // Each case pairs the arguments with the start of the message they must bring. A list that
    // selects no level is an error, whether its ids are outside the table or its range runs
    // backwards.
    const std::vector<Case> cases = {
        {{"--levels", "1219-1299"}, "--levels: no level"},
        {{"--levels", "300-200"}, "--levels: no level"},
        {{"--levels", "ten"}, "--levels: cannot read 'ten'"},
        {{"--seeds", "0"}, "--seeds: needs a whole number from 1"},
        {{"--jobs", "-3"}, "--jobs: needs a whole number from 1"},
        {{"--player", "random,clever"}, "--player: unknown player 'clever'"},
        {{"--seeds"}, "--seeds: needs a value"},
        {{"--fast"}, "unknown option '--fast'"},
        {{"--levels", "101", "--out", under_file}, "--out: cannot write into"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        // lab_main takes its arguments and both output streams as parameters, so the cases run
        // inside the test without starting the program.
        EXPECT_EQ(lab::lab_main(c.args, out, err), 2) << c.says;
        const std::string e = err.str();
        // Searching backwards from position 0 can match at the start alone, so this checks how the
        // message begins.
        EXPECT_EQ(e.rfind("sumfall-lab: " + c.says, 0), 0u) << e;
        EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
        EXPECT_EQ(out.str(), "");
    }
}

}  // namespace
}  // namespace sumfall::test
