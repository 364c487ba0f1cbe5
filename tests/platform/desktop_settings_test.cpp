// The desktop settings file: what is stored reads back, what is out of range reads as default,
// and a store that fails is told with the file and the reason.
#include "platform/desktop_settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ini_file.hpp"
#include "scratch_folder.hpp"

namespace sumfall {
namespace {

// What is stored is read back; values out of range read as defaults; data.ini is not touched.
TEST(DesktopSettings, RoundTripAndBadValues) {
    test::ScratchFolder dir("sumfall-settings");
    platform::IniFile file(dir.path().string());
    EXPECT_EQ(platform::load_desktop_settings(file).volume, 100);  // no file: defaults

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

    std::ofstream(dir.path() / "settings.ini")
        << "[window]\nwidth = 0\nheight = 99999999\nx = 1.5\nfullscreen = 7\n"
           "[sound]\nmuted = yes\nvolume = 250\n";
    const platform::DesktopSettings bad = platform::load_desktop_settings(file);
    EXPECT_FALSE(bad.window.known());
    EXPECT_FALSE(bad.window.fullscreen);
    EXPECT_FALSE(bad.muted);
    EXPECT_EQ(bad.volume, 100);
}

// As a failed save is told: the file's path and why, here a plain file where the folder goes.
TEST(DesktopSettings, AFailedStoreIsToldWithTheFileAndTheReason) {
    test::ScratchFolder dir("sumfall-settings");
    const std::filesystem::path folder = dir.path() / "save";
    std::ofstream(folder) << "not a folder";
    platform::IniFile file(folder.string());
    ASSERT_FALSE(platform::store_desktop_settings(file, platform::DesktopSettings{}));
    EXPECT_EQ(platform::desktop_settings_failure(folder.string(), file),
              "cannot store the window's settings in '" + (folder / "settings.ini").string() +
                  "': " + file.error());
    EXPECT_EQ(file.error().rfind("cannot make the folder: ", 0), 0u) << file.error();
    EXPECT_EQ(test::read_text(folder), "not a folder");
}

}  // namespace
}  // namespace sumfall
