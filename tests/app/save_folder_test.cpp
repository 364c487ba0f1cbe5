// The real binary on a save folder: a second game on a folder in use leaves, a save the disk
// refuses is told, a data.ini the player keeps from the game is left as it is, and games killed
// at any moment never leave data.ini empty or torn.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "as_player.hpp"
#include "platform/folder_lock.hpp"
#include "platform/ini_file.hpp"
#include "scratch_folder.hpp"
#include "state/save.hpp"

extern char** environ;

namespace sumfall {
namespace {

namespace fs = std::filesystem;
using test::read_text;

// One run of the binary in the background, its standard error kept in a file.
class BinaryRun {
public:
    // Run as `as`: the test's own rights, or a player's in a child that drops root's.
    BinaryRun(const std::vector<std::string>& args, const fs::path& err,
              const test::Player& as = {})
        : err_(err) {
        std::vector<std::string> all{SUMFALL_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (as.drop) {
            const int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
            const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            pid_ = ::fork();
            if (pid_ == 0) {
                if (::dup2(out, 1) < 0 || ::dup2(err_fd, 2) < 0 || !test::become(as)) ::_exit(127);
                ::execve(argv[0], argv.data(), environ);
                ::_exit(127);
            }
            ::close(out);
            ::close(err_fd);
            return;
        }
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        if (posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    ~BinaryRun() {
        if (pid_ > 0 && !done_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    BinaryRun(const BinaryRun&) = delete;
    BinaryRun& operator=(const BinaryRun&) = delete;

    bool started() const { return pid_ > 0; }
    // The exit status, or -1 when a signal ended it.
    int wait() {
        if (!done_) {
            int raw = 0;
            while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
            }
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            done_ = true;
        }
        return status_;
    }
    // True when it has already ended by itself.
    bool ended() {
        if (done_) return true;
        int raw = 0;
        if (::waitpid(pid_, &raw, WNOHANG) != pid_) return false;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        done_ = true;
        return true;
    }
    void kill() {
        if (!ended()) ::kill(pid_, SIGKILL);
        wait();
    }
    std::string err() const { return read_text(err_); }

private:
    fs::path err_;
    pid_t pid_ = -1;
    bool done_ = false;
    int status_ = -1;
};

int lines_in(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// data.ini as the next game would load it: every saved key there, once, and whole.
::testing::AssertionResult whole_save(const fs::path& dir) {
    const std::string text = read_text(dir / "data.ini");
    if (text.empty()) return ::testing::AssertionFailure() << "data.ini is empty or missing";
    platform::IniFile ini(dir.string());
    ini.open(save_file_name);
    for (const SavedKey& k : saved_keys) {
        const double v = ini.read_real(k.section, k.key, NAN);
        if (!std::isfinite(v) || v != std::floor(v))
            return ::testing::AssertionFailure() << k.key << " is torn in:\n" << text;
    }
    ini.close();
    return ::testing::AssertionSuccess();
}

double saved_mundo_01(const fs::path& dir) {
    platform::IniFile ini(dir.string());
    ini.open(save_file_name);
    const double v = ini.read_real("SEC11", "global.mundo_01", NAN);
    ini.close();
    return v;
}

TEST(SaveFolder, ASecondGameOnAFolderInUseSaysSoInOneLineAndLeaves) {
    test::ScratchFolder dir("sumfall-folder");
    const fs::path save = dir.path() / "save";
    const std::vector<std::string> args = {"--headless", "--frames", "3", "--save-dir",
                                           save.string()};
    {
        platform::FolderLock first(save.string());
        ASSERT_EQ(first.status(), platform::FolderLock::Status::held);
        BinaryRun second(args, dir.path() / "err.txt");
        ASSERT_TRUE(second.started());
        EXPECT_EQ(second.wait(), 1);
        const std::string err = second.err();
        EXPECT_EQ(lines_in(err), 1) << err;
        EXPECT_NE(err.find("in use"), std::string::npos) << err;
        EXPECT_NE(err.find(save.string()), std::string::npos) << err;
        // Within one process too: a second holder is refused while the first holds.
        EXPECT_EQ(platform::FolderLock(save.string()).status(), platform::FolderLock::Status::busy);
    }
    BinaryRun again(args, dir.path() / "err.txt");
    EXPECT_EQ(again.wait(), 0) << again.err();
    EXPECT_EQ(again.err(), "");
}

// A save the disk refuses: the trace says so and why, one line on standard error names the
// file and the reason, and the game goes on.
TEST(SaveFolder, AFailedSaveIsToldInTheTraceAndInOneLine) {
    struct Case {
        const char* name;
        bool plain_file_for_folder;  // else a folder in place of data.ini
        const char* reason;
    };
    const Case cases[] = {{"a file in place of the folder", true, "cannot make the folder"},
                          {"a folder in place of data.ini", false, "Is a directory"}};
    for (const Case& c : cases) {
        test::ScratchFolder dir("sumfall-folder");
        const fs::path save = dir.path() / "save";
        if (c.plain_file_for_folder) {
            std::ofstream(save) << "not a folder";
        } else {
            fs::create_directories(save / "data.ini");
        }
        std::ofstream(dir.path() / "keys.txt") << "1 keydown f1\n";
        const fs::path trace = dir.path() / "trace.jsonl";
        BinaryRun run({"--headless", "--frames", "3", "--seed", "1", "--start",
                       "seleccion_nivel_01", "--script", (dir.path() / "keys.txt").string(),
                       "--trace", trace.string(), "--save-dir", save.string()},
                      dir.path() / "err.txt");
        EXPECT_EQ(run.wait(), 0) << c.name << ": " << run.err();
        const std::string err = run.err();
        EXPECT_EQ(lines_in(err), 1) << c.name << ": " << err;
        EXPECT_NE(err.find((save / "data.ini").string()), std::string::npos) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        const std::string lines = read_text(trace);
        EXPECT_NE(lines.find("{\"type\":\"save\",\"keys\":23,\"ok\":false,\"error\":\""),
                  std::string::npos)
            << c.name << ": " << lines.substr(0, 2000);
        EXPECT_EQ(lines_in(lines), 4) << "the game went on to its last frame";
        EXPECT_EQ(c.plain_file_for_folder ? read_text(save) : "",
                  c.plain_file_for_folder ? "not a folder" : "");
    }
}

// A data.ini the player keeps from the game: one it may not write, one it could not read. The
// file stays as it was, the trace tells every save, one line on standard error names the file
// and says why, and the game goes on to its last frame. Tried as a player: root ignores modes.
TEST(SaveFolder, APlayersFileTheGameMayNotWriteOrCouldNotReadIsLeftAndToldOnce) {
    const auto who = test::player();
    if (!who) GTEST_SKIP() << "root, and no one else to run as";
    struct Case {
        const char* name;
        fs::perms mode;
        const char* line;   // after "sumfall: ", the save file's path stands for "@"
        const char* error;  // of each save in the trace
    };
    const Case cases[] = {
        {"read-only", fs::perms(0444), "cannot save '@': the file is read-only: Permission denied",
         "the file is read-only: Permission denied"},
        {"unreadable", fs::perms(0000),
         "cannot read '@': Permission denied; the game goes on without it and leaves it as it is",
         "not stored over, as it could not be read: Permission denied"},
    };
    const std::string before = "[SEC11]\nglobal.mundo_01 = 105\n\n[MINE]\nkept = 1\n";
    for (const Case& c : cases) {
        test::ScratchFolder dir("sumfall-folder");
        const fs::path save = dir.path() / "save";
        fs::create_directories(save);
        std::ofstream(save / "data.ini") << before;
        fs::permissions(save / "data.ini", c.mode);
        // Two saves: the read-only file is told at each, the unreadable one once.
        const bool twice = c.mode == fs::perms(0000);
        std::ofstream(dir.path() / "keys.txt")
            << (twice ? "1 keydown f1\n3 keydown f1\n" : "1 keydown f1\n");
        const fs::path trace = dir.path() / "trace.jsonl";
        test::hand_over(*who, dir.path());
        BinaryRun run({"--headless", "--frames", "4", "--seed", "1", "--start",
                       "seleccion_nivel_01", "--script", (dir.path() / "keys.txt").string(),
                       "--trace", trace.string(), "--save-dir", save.string()},
                      dir.path() / "err.txt", *who);
        EXPECT_EQ(run.wait(), 0) << c.name << ": " << run.err();
        std::string line = c.line;
        line.replace(line.find('@'), 1, (save / "data.ini").string());
        EXPECT_EQ(run.err(), "sumfall: " + line + "\n") << c.name;
        const std::string lines = read_text(trace);
        const std::string failed =
            std::string("{\"type\":\"save\",\"keys\":23,\"ok\":false,\"error\":\"") + c.error +
            "\"}";
        const auto first = lines.find(failed);
        EXPECT_NE(first, std::string::npos) << c.name << ": " << lines.substr(0, 3000);
        EXPECT_EQ(lines.find(failed, first + 1) != std::string::npos, twice) << c.name;
        EXPECT_EQ(lines_in(lines), 5) << "the game went on to its last frame";
        EXPECT_EQ(fs::status(save / "data.ini").permissions(), c.mode) << c.name;
        EXPECT_EQ(read_text(save / "data.ini"), before) << c.name;
    }
}

// Games raising world 1's progress with F1 every frame, saving at each, killed at random
// moments: one at a time, and two started together on the same folder. data.ini is whole
// after every kill, the progress saved never goes back, one of a pair leaves at once with its
// one line, and no temporary file outlives the next game.
TEST(SaveFolder, GamesKilledAtRandomMomentsNeverLeaveDataIniEmptyOrTorn) {
    test::ScratchFolder dir("sumfall-kill");
    const fs::path save = dir.path() / "save";
    {
        std::string keys;
        for (int f = 1; f <= 20000; ++f) keys += std::to_string(f) + " keydown f1\n";
        std::ofstream(dir.path() / "keys.txt") << keys;
    }
    const std::vector<std::string> args = {"--headless",
                                           "--seed",
                                           "1",
                                           "--start",
                                           "seleccion_nivel_01",
                                           "--script",
                                           (dir.path() / "keys.txt").string(),
                                           "--save-dir",
                                           save.string()};

    // A first run's saves, to start from a whole file.
    {
        BinaryRun first(args, dir.path() / "err-a.txt");
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!(saved_mundo_01(save) >= 105) && !first.ended() &&
               std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        first.kill();
    }
    ASSERT_TRUE(whole_save(save));

    std::mt19937 random(20261224);
    auto pause = [&](int most_ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % (most_ms + 1)));
    };
    double progress = saved_mundo_01(save);
    const auto begin = std::chrono::steady_clock::now();
    for (int round = 0;
         round < 24 && std::chrono::steady_clock::now() - begin < std::chrono::seconds(8);
         ++round) {
        const bool pair = round % 2 == 1;
        BinaryRun a(args, dir.path() / "err-a.txt");
        std::unique_ptr<BinaryRun> b;
        std::vector<BinaryRun*> runs{&a};
        if (pair) {
            b = std::make_unique<BinaryRun>(args, dir.path() / "err-b.txt");
            runs.push_back(b.get());
            // One of the two meets the other's lock and leaves; the other plays on.
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!a.ended() && !b->ended() && std::chrono::steady_clock::now() < give_up)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            int left = 0;
            for (BinaryRun* r : runs) {
                if (!r->ended()) continue;
                ++left;
                EXPECT_EQ(r->wait(), 1) << r->err();
                EXPECT_EQ(lines_in(r->err()), 1) << r->err();
                EXPECT_NE(r->err().find("in use"), std::string::npos) << r->err();
            }
            EXPECT_EQ(left, 1) << "round " << round;
        }
        pause(250);
        for (BinaryRun* r : runs) {
            EXPECT_TRUE(!r->ended() || r->wait() == 1) << "only a refused game ends early";
            r->kill();
        }
        ASSERT_TRUE(whole_save(save)) << "round " << round;
        const double now = saved_mundo_01(save);
        EXPECT_GE(now, progress) << "round " << round << ": progress went back";
        progress = now;
    }

    // The next game to hold the folder clears what the killed ones left, the window's settings
    // file's temporaries too.
    std::ofstream(save / "settings.ini.tmp-0123456789") << "[window]\n";
    BinaryRun last({"--headless", "--frames", "1", "--save-dir", save.string()},
                   dir.path() / "e.txt");
    EXPECT_EQ(last.wait(), 0) << last.err();
    for (const auto& e : fs::directory_iterator(save))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    ASSERT_TRUE(whole_save(save));
}

}  // namespace
}  // namespace sumfall
