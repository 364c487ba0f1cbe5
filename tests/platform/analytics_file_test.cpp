// The analytics file: one JSON line per event in the save folder, and the file names it refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/analytics_file.hpp"

namespace fs = std::filesystem;
using namespace sumfall::platform;

namespace {

// 2026-01-02T03:04:05.006Z
std::chrono::system_clock::time_point fixed_time() {
    using namespace std::chrono;
    // sys_days is midnight UTC, so the result does not depend on the machine's time zone, and the
    // exact strings expected below hold everywhere.
    return sys_days{year{2026} / January / 2} + hours{3} + minutes{4} + seconds{5} +
           milliseconds{6};
}

// Gives each test a folder of its own with an empty "save" inside it. The level above "save" is
// there so that a file written one step outside the save folder is still found by
// files_under_dir().
class AnalyticsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time apart; what a
        // killed run with the same id left behind is cleared before the folder is made.
        dir_ = fs::temp_directory_path() /
               ("sumfall_analytics_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "save");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A file that is missing or cannot be opened gives no lines, so the callers' checks fail on
    // the count or the contents.
    std::vector<std::string> lines(const fs::path& file) const {
        std::ifstream in(file);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    std::vector<fs::path> files_under_dir() const {
        std::vector<fs::path> out;
        for (auto& e : fs::recursive_directory_iterator(dir_))
            if (e.is_regular_file()) out.push_back(e.path());
        return out;
    }

    fs::path dir_;
};

TEST(AnalyticsLine, TimeInUtcAndNameEscapedForJson) {
    struct Case {
        std::string name, json;
    };
    // The expected text includes the quotes around the name. The NUL case passes its length, 3 + 1
    // + 4 + 1 = 9, because a plain literal would end at the NUL.
    const std::vector<Case> cases{
        {"NIVEL PASADO 101", R"("NIVEL PASADO 101")"},
        {"AAA_MG_BOTON_MG", R"("AAA_MG_BOTON_MG")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"back\\slash", R"("back\\slash")"},
        {"two\nlines\ttab\r", R"("two\nlines\ttab\r")"},
        {std::string("nul\0bell\x07", 9), R"("nul\u0000bell\u0007")"},
        {"más 日本", R"("más 日本")"},
        {"", R"("")"},
    };
    // The whole line is compared, which also fixes the order of the keys and that analytics_line()
    // adds no line break itself.
    for (const auto& c : cases)
        EXPECT_EQ(analytics_line(fixed_time(), c.name),
                  R"({"time":"2026-01-02T03:04:05.006Z","event":)" + c.json + "}")
            << c.name;
}

TEST_F(AnalyticsFileTest, EveryEventAppendsOneLineWithItsTimeAndName) {
    const fs::path file = dir_ / "save" / "analytics.jsonl";
    // The temporary stream closes at the end of the statement, so this line is on disk before the
    // log opens the file. It must still come first afterwards: events append and do not truncate.
    std::ofstream(file) << R"({"time":"2025-12-31T23:59:59.000Z","event":"EARLIER"})"
                        << "\n";
    {
        AnalyticsFile log(file.string(), fixed_time);
        log.event("DERROTAS");
        log.event("say \"hi\"");
    }
    AnalyticsFile with_clock(file.string());  // the real clock
    with_clock.event("BBB_VALORAR");

    const auto got = lines(file);
    // One earlier line, two from `log` and one from `with_clock`. A wrong count must stop the test
    // here, as the lines are indexed below.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], R"({"time":"2025-12-31T23:59:59.000Z","event":"EARLIER"})");
    EXPECT_EQ(got[1], R"({"time":"2026-01-02T03:04:05.006Z","event":"DERROTAS"})");
    EXPECT_EQ(got[2], R"({"time":"2026-01-02T03:04:05.006Z","event":"say \"hi\""})");
    // The real time cannot be known beforehand, so only its form is checked: a four-digit year,
    // three digits of milliseconds and the closing Z.
    const std::regex shape(
        R"(\{"time":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z","event":"BBB_VALORAR"\})");
    EXPECT_TRUE(std::regex_match(got[3], shape)) << got[3];
}

TEST_F(AnalyticsFileTest, TheSettingNamesAFileInTheSaveFolderOrTurnsAnalyticsOff) {
    const std::string save = (dir_ / "save").string();
    std::string error;
    auto on = make_analytics_file(save, "events.jsonl", &error);
    on->event("DERROTAS");
    EXPECT_EQ(error, "");
    EXPECT_EQ(lines(dir_ / "save" / "events.jsonl").size(), 1u);

    // Removed so that the empty folder checked below shows that `off` wrote nothing.
    fs::remove(dir_ / "save" / "events.jsonl");
    // An empty name is a valid choice, not an error: the object returned can still be called, and
    // its events go nowhere.
    auto off = make_analytics_file(save, "", &error);
    off->event("DERROTAS");
    EXPECT_EQ(error, "");
    EXPECT_TRUE(files_under_dir().empty());
}

TEST_F(AnalyticsFileTest, ANameThatLeavesTheSaveFolderIsRefused) {
    const std::string save = (dir_ / "save").string();
    // The backslash is refused although Linux allows it in a name, and "a..b" although it leads
    // nowhere; single dots inside a name are fine, as "a.b.c" shows below.
    for (const std::string bad : {"../outside.jsonl", "..", ".", "sub/events.jsonl",
                                  "/tmp/events.jsonl", "..\\events.jsonl", "a..b", "bad\nname"}) {
        // Fresh for each name, so that the message for one cannot pass for the next.
        std::string error;
        auto log = make_analytics_file(save, bad, &error);
        // A refused name still gives an object to call, so the game needs no check before it logs.
        log->event("DERROTAS");
        EXPECT_NE(error, "") << bad;
        EXPECT_FALSE(is_plain_file_name(bad)) << bad;
    }
    EXPECT_TRUE(files_under_dir().empty());
    for (const std::string good : {"analytics.jsonl", "events", ".events.jsonl", "a.b.c"})
        EXPECT_TRUE(is_plain_file_name(good)) << good;
}

// A save folder that does not exist yet (a fresh --save-dir) is made by the first event.
TEST_F(AnalyticsFileTest, TheFirstEventMakesAMissingSaveFolder) {
    // Two levels are missing, so making only the last folder would not be enough.
    const fs::path file = dir_ / "new save" / "deeper" / "analytics.jsonl";
    AnalyticsFile log(file.string(), fixed_time);
    log.event("DERROTAS");
    EXPECT_EQ(lines(file), std::vector<std::string>{
                               R"({"time":"2026-01-02T03:04:05.006Z","event":"DERROTAS"})"});
}

TEST_F(AnalyticsFileTest, AFailedWriteIsSilent) {
    std::ofstream(dir_ / "plain file") << "x";
    // The path runs through a regular file, so the folder cannot be made and the file cannot be
    // opened.
    AnalyticsFile under_a_file((dir_ / "plain file" / "a.jsonl").string(), fixed_time);
    EXPECT_NO_THROW(under_a_file.event("DERROTAS"));
    AnalyticsFile into_a_folder((dir_ / "save").string(), fixed_time);  // a folder, not a file
    EXPECT_NO_THROW(into_a_folder.event("DERROTAS"));
    // Neither attempt may leave a file behind. With a single entry expected, the order in which
    // the folder is walked does not matter.
    EXPECT_EQ(files_under_dir(), std::vector<fs::path>{dir_ / "plain file"});
}

}  // namespace
