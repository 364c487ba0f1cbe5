// The desktop's own settings: the window's place and size, fullscreen, mute and volume. They
// live in a small file of their own beside the save, so the save keeps only the game's keys.
#pragma once

#include <string>
#include <string_view>

#include "platform/services.hpp"

namespace sumfall::platform {

inline constexpr std::string_view desktop_settings_file = "settings.ini";

struct WindowPlacement {
    int x = 0, y = 0;
    int width = 0, height = 0;  // 0: none remembered
    bool fullscreen = false;

    bool known() const { return width > 0 && height > 0; }
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

struct DesktopSettings {
    WindowPlacement window;
    bool muted = false;
    int volume = 100;  // percent

    // A size no display can hold, or a volume out of 0..100, reads as the default.
    static constexpr int largest_side = 16384;
    friend bool operator==(const DesktopSettings&, const DesktopSettings&) = default;
};

// Reads `desktop_settings_file` through `ini`; what is missing or out of range stays default.
DesktopSettings load_desktop_settings(IniStorage& ini);

// Writes every setting to `desktop_settings_file`. Returns false when storing failed.
bool store_desktop_settings(IniStorage& ini, const DesktopSettings& settings);

// What a failed store_desktop_settings() is told with: the file in `folder` and the reason.
std::string desktop_settings_failure(std::string_view folder, const IniStorage& ini);

}  // namespace sumfall::platform
