// The program's own answers: --help against the README, --version, a quiet start.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>

#include "scratch_folder.hpp"

namespace sumfall {
namespace {

struct CommandRun {
    int status;
    std::string out;
};

CommandRun run(const std::string& args) {
    CommandRun r{-1, ""};
    if (FILE* p = popen(("'" SUMFALL_BINARY "' " + args + " 2>/dev/null").c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) r.out += buf;
        const int raw = pclose(p);
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    return r;
}

// --help lists every option of the README's command-line table, and no other; --version says the
// version.
TEST(CommandLine, HelpListsTheReadmesOptionsAndVersionTheVersion) {
    // The game's own section of the README, up to the next heading of its level.
    const std::string whole = test::read_text(SUMFALL_SOURCE_DIR "/README.md");
    const auto from = whole.find("\n## Command line");
    ASSERT_NE(from, std::string::npos);
    const std::string readme = whole.substr(from, whole.find("\n## ", from + 1) - from);
    const std::regex option("(-{1,2}[a-z][a-z-]*)");
    std::set<std::string> documented;
    const std::regex row("\\n\\| `(-[^|]*)\\|");
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), row);
         it != std::sregex_iterator(); ++it) {
        const std::string cell = (*it)[1];
        for (auto o = std::sregex_iterator(cell.begin(), cell.end(), option);
             o != std::sregex_iterator(); ++o)
            documented.insert((*o)[1]);
    }
    ASSERT_GE(documented.size(), 12u);

    const CommandRun help = run("--help");
    EXPECT_EQ(help.status, 0);
    std::set<std::string> listed;
    const std::regex usage_option("(?:^|\\n|, ) *(-{1,2}[a-z][a-z-]*)");
    for (auto o = std::sregex_iterator(help.out.begin(), help.out.end(), usage_option);
         o != std::sregex_iterator(); ++o)
        listed.insert((*o)[1]);
    EXPECT_EQ(listed, documented) << help.out;

    const CommandRun version = run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "sumfall " SUMFALL_VERSION "\n");
    EXPECT_EQ(run("--version=1").status, 2);
}

// No sound card: the start says so in one line of ours and none of the sound library's own.
TEST(QuietStart, NoSoundCardIsOneLineAtMost) {
    test::ScratchFolder dir("sumfall-quiet");
    const std::string err = (dir.path() / "err.txt").string();
    const std::string cmd =
        "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=alsa AUDIODEV=nonesuch '" SUMFALL_BINARY
        "' --frames 3 --save-dir '" +
        (dir.path() / "save").string() + "' >/dev/null 2>'" + err + "'";
    const int raw = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    const std::string said = test::read_text(err);
    EXPECT_LE(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
}

}  // namespace
}  // namespace sumfall
