// The level lab's runs: results that do not depend on the thread count, the files the program
// writes, and its command line.
#include "lab/lab.hpp"

#include <gtest/gtest.h>
#include <thread>
#include <chrono>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game_sprites.hpp"
#include "scratch_folder.hpp"

namespace sumfall::test {
namespace {

// --- whole runs -------------------------------------------------------------------------------

TEST(LabRun, TheSameRowsWithOneThreadAndWithFifteen) {
    // Random games on four worlds' mixes; greedy ones, which restore snapshots all the time,
    // on a short level.
    struct Case {
        std::vector<int> levels;
        int seeds;
        std::string player;
    };
    // The first case asks for 4 levels times 3 seeds, 12 games, and the second for 3, so 15 jobs
    // outnumber the games in both. The order in which games finish may vary; the CSV text must
    // not.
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
        // One header line and one row a level, as each case has a single player: 4 + 1 = 5 lines
        // in the first case.
        EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), static_cast<long>(c.levels.size()) + 1)
            << one;
        // A row opens with level, world and player, the world being the level divided by 100, so
        // the first case looks for 101,1,random. The newline added in the search ties the match to
        // the start of a line.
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
    // One line of run details, one of column names, and 2 levels times 2 players, 4 rows, make 6.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 6) << csv;
    EXPECT_EQ(csv.rfind("# sumfall-lab ", 0), 0u) << csv;
    // The run details carry the hash of the level table, and --compare refuses a file made with
    // another table, so it must be the current one. A single seed is written as the range 1-1.
    EXPECT_NE(csv.find("; level table " + lab::level_table_hash() + "; seeds 1-1; players "
                       "random,greedy;"),
              std::string::npos)
        << csv;
    // The page stands alone: its style and script inside, nothing fetched.
    const std::string html = read_text(out / "report.html");
    EXPECT_NE(html.find("<table id=\"levels\">"), std::string::npos);
    EXPECT_NE(html.find(lab::level_table_hash()), std::string::npos);
    EXPECT_EQ(html.find("src="), std::string::npos);
    EXPECT_EQ(html.find("href="), std::string::npos);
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
    // The assignment in front of the command sets PATH for the lab alone, so its search for
    // rsvg-convert finds nothing.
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

TEST(LabRun, AFailedWriteLeavesTheOldReportWholeWithOneLineAndStatus1) {
    ScratchFolder dir("sumfall-lab-full");
    const auto out = dir.path() / "report";
    std::filesystem::create_directories(out);
    for (const char* name : {"levels.csv", "report.svg", "report.png"})
        std::ofstream(out / name) << "old " << name;
    const auto err = dir.path() / "stderr.txt";
    // A file size limit stands in for a full disk: the chart is larger than one block.
    const std::string cmd = std::string("ulimit -f 1; trap '' XFSZ; '") + SUMFALL_LAB_BINARY +
                            "' --levels 101 --seeds 1 --player random --quiet --out '" +
                            out.string() + "' >/dev/null 2>'" + err.string() + "'";
    const int status = std::system(cmd.c_str());
    // The ignored XFSZ signal stays ignored in the program the shell starts, so a write past the
    // limit returns an error instead of killing it. The lab can then report the failure and exit
    // by itself.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string e = read_text(err);
    EXPECT_EQ(e.rfind("sumfall-lab: cannot write '", 0), 0u) << e;
    EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
    for (const char* name : {"levels.csv", "report.svg", "report.png"})
        EXPECT_EQ(read_text(out / name), std::string("old ") + name);
    // Just the three files set up above may remain, so the failed run must not leave a report.html
    // behind either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}), 3);  // no temporaries
}

TEST(LabRun, KilledWhileRasterisingTheRasteriserDiesTooAndTheOldReportStays) {
    ScratchFolder dir("sumfall-lab-killed");
    const auto out = dir.path() / "report", bin = dir.path() / "bin";
    std::filesystem::create_directories(out);
    std::filesystem::create_directories(bin);
    for (const char* name : {"levels.csv", "report.svg", "report.png"})
        std::ofstream(out / name) << "old " << name;
    const auto pid_file = dir.path() / "rasteriser.pid";
    {
        // A rasteriser that takes its time, then writes its picture.
        std::ofstream f(bin / "rsvg-convert");
        // $$ is the script's own process id, written before the sleep so that the test learns when
        // rasterising has begun. Left running, the script would write to the file named by its
        // second argument 20 seconds later.
        f << "#!/bin/sh\necho $$ > '" << pid_file.string() << "'\nsleep 20\necho late > \"$2\"\n";
    }
    std::filesystem::permissions(bin / "rsvg-convert", std::filesystem::perms::owner_all);
    // The scratch bin folder comes first in PATH, so its rsvg-convert wins over an installed one,
    // while sleep still comes from the system folders. The lab runs in the background, so
    // std::system returns at once, and $! is the lab's process id.
    const std::string cmd = "PATH='" + bin.string() + ":/usr/bin:/bin' '" + SUMFALL_LAB_BINARY +
                            "' --levels 101 --seeds 1 --player random --quiet --out '" +
                            out.string() + "' >/dev/null 2>&1 & echo $! > '" +
                            (dir.path() / "lab.pid").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // Gives 0 while the file is missing or still empty, which the wait below takes as not started
    // yet.
    auto read_pid = [](const std::filesystem::path& p) {
        std::ifstream in(p);
        int pid = 0;
        in >> pid;
        return pid;
    };
    int rasteriser = 0;
    for (int i = 0; i < 600 && !rasteriser; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        rasteriser = read_pid(pid_file);
    }
    ASSERT_GT(rasteriser, 0);
    const int lab_pid = read_pid(dir.path() / "lab.pid");
    ASSERT_GT(lab_pid, 0);
    // SIGKILL cannot be caught, so the lab gets no chance to stop its child or tidy up; the
    // rasteriser's end must not depend on the lab's cleanup code.
    kill(lab_pid, SIGKILL);
    bool gone = false;
    // 100 waits of 50 ms are 5 seconds, well under the script's 20-second sleep, so the check
    // cannot pass because the script finished by itself.
    for (int i = 0; i < 100 && !gone; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Signal 0 delivers nothing; the call just asks whether the process still exists.
        gone = kill(rasteriser, 0) != 0;
    }
    EXPECT_TRUE(gone) << "the rasteriser outlived the lab";
    for (const char* name : {"levels.csv", "report.svg", "report.png"})
        EXPECT_EQ(read_text(out / name), std::string("old ") + name);
}

// --- the command line -------------------------------------------------------------------------

TEST(LabOptions, LevelListsKeepOnlyIdsOfTheTable) {
    // The range spans 1118 numbers, but the table holds 12 worlds of 18 levels, which is 216.
    EXPECT_EQ(lab::parse_levels("101-1218").size(), 216u);
    EXPECT_EQ(lab::parse_levels("714"), std::vector<int>{714});
    // The result is sorted, not in the order given, and 118-202 shrinks to 118, 201 and 202
    // because no ids lie between the first two.
    EXPECT_EQ(lab::parse_levels("118-202,1218,101"), (std::vector<int>{101, 118, 201, 202, 1218}));
}

TEST(LabOptions, BadInputGetsOneLineAndStatus2) {
    ScratchFolder dir("sumfall-lab-options");
    { std::ofstream(dir.path() / "file") << "not a folder"; }
    // No folder can be made below a regular file, whatever rights the user running the test has.
    const std::string under_file = (dir.path() / "file" / "out").string();
    const std::string other_table = (dir.path() / "other.csv").string();
    // The stream is a temporary, closed at the end of the statement, so the table is on disk
    // before a case reads it.
    std::ofstream(other_table)
        << "# sumfall-lab 1.0.0; level table 0123456789abcdef; seeds 1-20; players greedy\n"
           "level,world,player,moves,orders,games,wins\n101,1,greedy,10,5x2,20,20\n";
    struct Case {
        std::vector<std::string> args;
        // The expected start of the message after the program's name; the rest of the line is left
        // open.
        std::string says;
    };
    // A range with its ends reversed, such as 300-200, selects nothing and gets the same message
    // as ids outside the table.
    const std::vector<Case> cases = {
        {{"--levels", "1219-1299"}, "--levels: no level"},
        {{"--levels", "300-200"}, "--levels: no level"},
        {{"--levels", "ten"}, "--levels: cannot read 'ten'"},
        {{"--seeds", "0"}, "--seeds: needs a whole number from 1"},
        {{"--jobs", "-3"}, "--jobs: needs a whole number from 1"},
        {{"--player", "random,clever"}, "--player: unknown player 'clever'"},
        {{"--seeds"}, "--seeds: needs a value"},
        {{"--fast"}, "unknown option '--fast'"},
        {{"--budget", "0"}, "--budget: needs a whole number of tries from 1"},
        {{"--compare", other_table}, "--compare: '" + other_table + "' was made with level table 0123456789abcdef"},
        {{"--compare", (dir.path() / "none.csv").string()}, "--compare: cannot read"},
        {{"--levels", "101", "--replays", under_file}, "--replays: cannot write into"},
        {{"--expert", "20,4"}, "--expert: needs WIDTH,FUTURES,DEPTH"},
        {{"--levels", "101", "--out", under_file}, "--out: cannot write into"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::ostringstream out, err;
        EXPECT_EQ(lab::lab_main(c.args, out, err), 2) << c.says;
        const std::string e = err.str();
        EXPECT_EQ(e.rfind("sumfall-lab: " + c.says, 0), 0u) << e;
        EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
        EXPECT_EQ(out.str(), "");
    }
}

}  // namespace
}  // namespace sumfall::test
