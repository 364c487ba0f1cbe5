// `cmake --install` into a scratch prefix: the installed game runs from there on its own data,
// and the desktop entry and the AppStream file pass their validators.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "scratch_folder.hpp"
#include "xvfb.hpp"

namespace sumfall {
namespace {

namespace fs = std::filesystem;

struct CommandRun {
    int status;
    std::string output;  // stdout and stderr
};

CommandRun shell(const std::string& command) {
    CommandRun r{-1, ""};
    if (FILE* p = popen((command + " 2>&1").c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) r.output += buf;
        const int raw = pclose(p);
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    return r;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

TEST(Install, InstalledGameRunsFromItsPrefixAndValidates) {
    test::ScratchFolder scratch("sumfall-install");
    const fs::path prefix = scratch.path() / "prefix";
    const CommandRun install =
        shell("'" SUMFALL_CMAKE "' --install '" SUMFALL_BUILD_DIR "' --prefix " + quoted(prefix));
    ASSERT_EQ(install.status, 0) << install.output;

    const std::string id = SUMFALL_APP_ID;
    const fs::path share = prefix / "share";
    for (const fs::path& file :
         {prefix / "bin/sumfall", share / "sumfall/sprites.txt", share / "sumfall/sumfall.svg",
          share / "sumfall/sprites/spr_fondo_menu_0.svg",
          share / ("applications/" + id + ".desktop"), share / ("metainfo/" + id + ".metainfo.xml"),
          share / "man/man6/sumfall.6", share / ("icons/hicolor/scalable/apps/" + id + ".svg"),
          share / ("icons/hicolor/16x16/apps/" + id + ".png"),
          share / ("icons/hicolor/48x48/apps/" + id + ".png"),
          share / ("icons/hicolor/256x256/apps/" + id + ".png")})
        EXPECT_TRUE(fs::is_regular_file(file)) << file;

    // Moved elsewhere, the copy still finds its data beside itself: a sprite taken out of the
    // installed data is the one it misses, named in one line, and it goes on.
    const fs::path moved = scratch.path() / "moved";
    fs::rename(prefix, moved);
    fs::remove(moved / "share/sumfall/sprites/spr_fondo_menu_0.svg");
    const std::string game = "env -u SUMFALL_ASSETS SDL_VIDEODRIVER=dummy " +
                             quoted(moved / "bin/sumfall") + " --headless --frames 3 --save-dir " +
                             quoted(scratch.path() / "save") + " --screenshot " +
                             quoted(scratch.path() / "shot.png");
    const CommandRun played = shell(game);
    EXPECT_EQ(played.status, 0) << played.output;
    EXPECT_NE(played.output.find((moved / "share/sumfall/sprites/spr_fondo_menu_0.svg").string()),
              std::string::npos)
        << played.output;
    EXPECT_TRUE(fs::is_regular_file(scratch.path() / "shot.png"));

    const CommandRun version = shell(quoted(moved / "bin/sumfall") + " --version");
    EXPECT_EQ(version.status, 0) << version.output;

    // The program holds no folder of the build machine's: without its data beside it, it
    // names the folders it tried, and nothing of the source tree is among them.
    std::ifstream binary(moved / "bin/sumfall", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(binary)), {});
    EXPECT_EQ(bytes.find(SUMFALL_SOURCE_DIR "/assets"), std::string::npos);
    fs::rename(moved / "share/sumfall", scratch.path() / "data-elsewhere");
    const CommandRun lost = shell(game);
    EXPECT_EQ(lost.status, 1) << lost.output;
    EXPECT_NE(lost.output.find((moved / "share/sumfall").string()), std::string::npos)
        << lost.output;
    EXPECT_EQ(lost.output.find(SUMFALL_SOURCE_DIR), std::string::npos) << lost.output;
    EXPECT_EQ(std::count(lost.output.begin(), lost.output.end(), '\n'), 1) << lost.output;
    fs::rename(scratch.path() / "data-elsewhere", moved / "share/sumfall");

    if (!test::on_path("desktop-file-validate") || !test::on_path("appstreamcli"))
        GTEST_SKIP() << "desktop-file-validate or appstreamcli missing (scripts/setup brings "
                        "desktop-file-utils and appstream): validation skipped";
    const CommandRun desktop =
        shell("desktop-file-validate " + quoted(moved / "share/applications" / (id + ".desktop")));
    EXPECT_EQ(desktop.status, 0) << desktop.output;
    EXPECT_EQ(desktop.output, "") << desktop.output;
    const CommandRun metainfo =
        shell("appstreamcli validate --no-net --pedantic --explain " +
              quoted(moved / "share/metainfo" / (id + ".metainfo.xml")));
    EXPECT_EQ(metainfo.status, 0) << metainfo.output;
    // What a software centre shows before the install: the ads, and pictures of the game.
    std::ifstream meta(moved / "share/metainfo" / (id + ".metainfo.xml"));
    const std::string xml((std::istreambuf_iterator<char>(meta)), {});
    EXPECT_NE(xml.find("<content_attribute id=\"money-advertising\">"), std::string::npos);
    EXPECT_NE(xml.find("<screenshot type=\"default\">"), std::string::npos);
    std::ifstream entry(moved / "share/applications" / (id + ".desktop"));
    const std::string desktop_entry((std::istreambuf_iterator<char>(entry)), {});
    EXPECT_NE(desktop_entry.find("\nStartupWMClass=sumfall\n"), std::string::npos);
}

}  // namespace
}  // namespace sumfall
