// The window's quick way out loses nothing: whether the run ends by itself or the player closes
// the window, the window's settings, the save file and the sprite cache are on disk after.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/desktop_settings.hpp"
#include "platform/ini_file.hpp"
#include "scratch_folder.hpp"
#include "xvfb.hpp"

namespace sumfall::test {
namespace {

namespace fs = std::filesystem;

// The error code overload makes a folder that does not exist count as 0 instead of throwing. Names
// containing .tmp are left out, so a half-written file cannot pass for a finished one.
int files_under(const fs::path& folder) {
    int n = 0;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        n += entry.is_regular_file() && entry.path().string().find(".tmp") == std::string::npos;
    return n;
}

// The real program runs as a child process, once for each way of ending, and is judged only by its
// exit status and by what it leaves on disk.
TEST(WindowQuit, SettingsSaveAndSpriteCacheAreWrittenHoweverTheRunEnds) {
    for (const bool closed_by_player : {false, true}) {
        SCOPED_TRACE(closed_by_player ? "window closed" : "--frames 2");
        ScratchFolder dir("sumfall-window-quit");
        // Both folders are new for each pass, so nothing found in them can come from the pass
        // before.
        const fs::path save = dir.path() / "save", cache = dir.path() / "cache";
        const fs::path trace = dir.path() / "trace.jsonl", script = dir.path() / "script.txt";
        // The Spanish flag is picked, which the save file keeps.
        std::ofstream(script) << "5 press 160 100\n6 release 160 100\n";
        std::vector<std::string> argv = {SUMFALL_BINARY, "--save-dir", save.string(),
                                         "--seed",       "1",          "--trace",
                                         trace.string(), "--script",   script.string()};
        // Ten frames reach past the release on frame 6, so the flag is picked before the run ends
        // by itself.
        if (!closed_by_player) argv.insert(argv.end(), {"--frames", "10"});
        // The dummy drivers let SDL run without a display or a sound device. Pointing
        // XDG_CACHE_HOME into the scratch folder keeps the user's own cache out of the count
        // below.
        const std::map<std::string, std::string> env = {{"SDL_VIDEODRIVER", "dummy"},
                                                        {"SDL_AUDIODRIVER", "dummy"},
                                                        {"XDG_CACHE_HOME", cache.string()},
                                                        {"ASAN_OPTIONS", "detect_leaks=0"}};
        Child game(argv, env, dir.path() / "out.txt", dir.path() / "err.txt");
        if (closed_by_player) {
            // Frame 20 in the trace proves the script's release on frame 6 has been played.
            // Closing earlier could end the run before there was a language to save.
            ASSERT_TRUE(eventually(
                [&] { return read_text(trace).find("\"frame\":20,") != std::string::npos; }));
            EXPECT_EQ(game.stop(), 0) << read_text(dir.path() / "err.txt");
        } else {
            EXPECT_EQ(game.wait(), 0) << read_text(dir.path() / "err.txt");
        }

        // The settings are read back through the program's own loader, from the same folder the
        // child was given.
        platform::IniFile settings_file(save.string());
        const platform::DesktopSettings settings = platform::load_desktop_settings(settings_file);
        EXPECT_TRUE(settings.window.known());
        // This is the flag picked by the script, as the save file stores it.
        EXPECT_NE(read_text(save / "data.ini").find("language = 1"), std::string::npos);
        EXPECT_GT(files_under(cache), 10) << "the sprites rasterised this run";
        // A leftover temporary file would mean that a store was cut off before it finished.
        for (const auto& entry : fs::directory_iterator(save))
            EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

}  // namespace
}  // namespace sumfall::test
