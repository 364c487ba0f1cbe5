// The desktop's small rules: the XDG folders, the settings file, --help and --version.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "app/options.hpp"
#include "platform/desktop_settings.hpp"
#include "platform/ini_file.hpp"
#include "platform/user_folders.hpp"
#include "scratch_folder.hpp"

namespace sumfall {
namespace {

// Only an absolute path in the variable counts; else the home's default folder.
TEST(UserFolders, XdgVariableCountsOnlyWhenAbsolute) {
    // A null value stands for an unset variable and "" for one that is set but empty; both must
    // fall back to the home folder.
    struct Case {
        const char *value, *home, *expected;
    };
    // The home "/home/p/" checks that a trailing slash is not doubled. With no home, or one that
    // is not absolute, there is no folder to name and the result is empty.
    for (const Case& c :
         {Case{"/data", "/home/p", "/data"}, Case{nullptr, "/home/p", "/home/p/.local/share"},
          Case{"", "/home/p", "/home/p/.local/share"},
          Case{"relative/dir", "/home/p/", "/home/p/.local/share"}, Case{"", nullptr, ""},
          Case{"", "not/absolute", ""}}) {
        // Streaming a null char pointer is undefined, so the message puts words in its place.
        EXPECT_EQ(platform::xdg_base(c.value, c.home, ".local/share"), c.expected)
            << (c.value ? c.value : "(unset)") << " / " << (c.home ? c.home : "(no home)");
    }
}

TEST(UserFolders, EmptyXdgDataHomeIsTheHomesFolder) {
    test::ScratchFolder home("sumfall-home");
    const char* old_home = std::getenv("HOME");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv
    // changes HOME.
    const std::string saved_home = old_home ? old_home : "";
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_DATA_HOME", "", 1);
    setenv("XDG_CACHE_HOME", "", 1);
    // Both folders are asked for while the changed variables hold, and checked only after HOME is
    // put back, so a failed check cannot leave later tests with the scratch home.
    const std::string data = platform::user_data_folder();
    const std::string cache = platform::user_cache_folder();
    setenv("HOME", saved_home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(data, (home.path() / ".local/share/sumfall/").string());
    // The data folder must exist once it has been asked for; for the cache folder only the path is
    // checked.
    EXPECT_TRUE(std::filesystem::is_directory(data));
    EXPECT_EQ(cache, (home.path() / ".cache/sumfall/").string());
}

// What is stored is read back; values out of range read as defaults; data.ini is not touched.
TEST(DesktopSettings, RoundTripAndBadValues) {
    test::ScratchFolder dir("sumfall-settings");
    platform::IniFile file(dir.path().string());
    EXPECT_EQ(platform::load_desktop_settings(file).volume, 100);  // no file: defaults

    // Each value differs from what the bad file below must read as, so a field that was not stored
    // would show. The negative x checks that a sign survives.
    platform::DesktopSettings s;
    s.window = {-20, 40, 500, 820, true};
    s.muted = true;
    s.volume = 35;
    ASSERT_TRUE(platform::store_desktop_settings(file, s));
    const platform::DesktopSettings back = platform::load_desktop_settings(file);
    EXPECT_EQ(back.window.x, -20);
    EXPECT_EQ(back.window.y, 40);
    EXPECT_EQ(back.window.width, 500);
    EXPECT_EQ(back.window.height, 820);
    EXPECT_TRUE(back.window.fullscreen);
    EXPECT_TRUE(back.muted);
    EXPECT_EQ(back.volume, 35);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data.ini"));

    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the settings are loaded. It also replaces what the round trip stored.
    std::ofstream(dir.path() / "settings.ini")
        << "[window]\nwidth = 0\nheight = 99999999\nx = 1.5\nfullscreen = 7\n"
           "[sound]\nmuted = yes\nvolume = 250\n";
    // Bad values are dropped without an error: the window counts as not known, 7 and "yes" do not
    // switch a flag on, and volume 250 becomes 100.
    const platform::DesktopSettings bad = platform::load_desktop_settings(file);
    EXPECT_FALSE(bad.window.known());
    EXPECT_FALSE(bad.window.fullscreen);
    EXPECT_FALSE(bad.muted);
    EXPECT_EQ(bad.volume, 100);
}

// status is the exit code, or -1 when the program could not be started or did not exit normally.
struct CommandRun {
    int status;
    std::string out;
};

// The shell splits args into words, while the quotes keep a program path with spaces whole. Error
// output is thrown away, so out holds standard output only.
CommandRun run(const std::string& args) {
    CommandRun r{-1, ""};
    if (FILE* p = popen(("'" SUMFALL_BINARY "' " + args + " 2>/dev/null").c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) r.out += buf;
        // pclose gives a wait status, not the exit code, so it has to be decoded.
        const int raw = pclose(p);
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    return r;
}

// --help lists every option of the README's table, and no other; --version says the version.
TEST(CommandLine, HelpListsTheReadmesOptionsAndVersionTheVersion) {
    const std::string readme = test::read_text(SUMFALL_SOURCE_DIR "/README.md");
    const std::regex option("(-{1,2}[a-z][a-z-]*)");
    std::set<std::string> documented;
    // Finds table rows whose first cell opens with a backquote and a dash, and captures that cell
    // up to the next bar.
    const std::regex row("\\n\\| `(-[^|]*)\\|");
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), row);
         it != std::sregex_iterator(); ++it) {
        // One cell may name several options, such as a short and a long form. It is copied because
        // the iterators below point into the string.
        const std::string cell = (*it)[1];
        for (auto o = std::sregex_iterator(cell.begin(), cell.end(), option);
             o != std::sregex_iterator(); ++o)
            documented.insert((*o)[1]);
    }
    // Keeps two empty sets from comparing as equal if the table's layout changes.
    ASSERT_GE(documented.size(), 12u);

    const CommandRun help = run("--help");
    EXPECT_EQ(help.status, 0);
    std::set<std::string> listed;
    // An option counts only at the start of a line or after a comma, so one mentioned within a
    // description is not listed.
    const std::regex usage_option("(?:^|\\n|, ) *(-{1,2}[a-z][a-z-]*)");
    for (auto o = std::sregex_iterator(help.out.begin(), help.out.end(), usage_option);
         o != std::sregex_iterator(); ++o)
        listed.insert((*o)[1]);
    EXPECT_EQ(listed, documented) << help.out;

    const CommandRun version = run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "sumfall " SUMFALL_VERSION "\n");
    // A value given to an option that takes none must end with status 2.
    EXPECT_EQ(run("--version=1").status, 2);
}

// No sound card: the start says so in one line of ours and none of the sound library's own.
TEST(QuietStart, NoSoundCardIsOneLineAtMost) {
    test::ScratchFolder dir("sumfall-quiet");
    const std::string err = (dir.path() / "err.txt").string();
    // The dummy video driver needs no display, the named sound device is meant not to exist, and
    // three frames end the run by themselves. Saves go to the scratch folder.
    const std::string cmd =
        "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=alsa AUDIODEV=nonesuch '" SUMFALL_BINARY
        "' --frames 3 --save-dir '" +
        (dir.path() / "save").string() + "' >/dev/null 2>'" + err + "'";
    const int raw = std::system(cmd.c_str());
    // Missing sound must not make the start fail: the program still has to exit with 0.
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    const std::string said = test::read_text(err);
    EXPECT_LE(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
}

}  // namespace
}  // namespace sumfall
