// Reading and writing the desktop settings file, each value checked on the way in.
#include "platform/desktop_settings.hpp"

#include <cmath>
#include <filesystem>
#include <string>

namespace sumfall::platform {

namespace {

// A whole number within [low, high], else `fallback`.
int read_int(IniStorage& ini, std::string_view section, std::string_view key, int low, int high,
             int fallback) {
    const double v = ini.read_real(section, key, fallback);
    // Written as a negated range test so that NaN falls back too. It comes before the cast because
    // converting an out-of-range double to int is undefined. A volume of 40.5 or 101 gives the
    // fallback, 100.
    if (!(v >= low && v <= high) || v != std::floor(v)) return fallback;
    return static_cast<int>(v);
}

}  // namespace

DesktopSettings load_desktop_settings(IniStorage& ini) {
    DesktopSettings s;
    ini.open(desktop_settings_file);
    constexpr int side = DesktopSettings::largest_side;
    WindowPlacement w;
    // The fallback 0 lies outside 1..side, so it marks a size that is missing or invalid.
    w.width = read_int(ini, "window", "width", 1, side, 0);
    w.height = read_int(ini, "window", "height", 1, side, 0);
    // Negative positions are accepted, as a window can lie left of or above the origin.
    w.x = read_int(ini, "window", "x", -side, side, 0);
    w.y = read_int(ini, "window", "y", -side, side, 0);
    w.fullscreen = read_int(ini, "window", "fullscreen", 0, 1, 0) == 1;
    // Position and size count only together: a width of 800 without a valid height drops x and y
    // as well, but fullscreen is still kept.
    if (w.width > 0 && w.height > 0) {
        s.window = w;
    } else {
        s.window.fullscreen = w.fullscreen;
    }
    s.muted = read_int(ini, "sound", "muted", 0, 1, 0) == 1;
    s.volume = read_int(ini, "sound", "volume", 0, 100, 100);
    ini.close();
    return s;
}

bool store_desktop_settings(IniStorage& ini, const DesktopSettings& s) {
    ini.open(desktop_settings_file);
    // Without a known size no placement is written; fullscreen is stored either way, as the load
    // reads it on its own.
    if (s.window.known()) {
        ini.write_real("window", "x", s.window.x);
        ini.write_real("window", "y", s.window.y);
        ini.write_real("window", "width", s.window.width);
        ini.write_real("window", "height", s.window.height);
    }
    ini.write_real("window", "fullscreen", s.window.fullscreen ? 1 : 0);
    ini.write_real("sound", "muted", s.muted ? 1 : 0);
    ini.write_real("sound", "volume", s.volume);
    // Success is judged by close() alone; the writes above are not checked one by one.
    return ini.close();
}

// Pass the storage whose store failed, since the reason is read from it here. An empty folder is
// shown as ".", the current directory.
std::string desktop_settings_failure(std::string_view folder, const IniStorage& ini) {
    const std::filesystem::path file =
        std::filesystem::path(folder.empty() ? "." : std::string(folder)) / desktop_settings_file;
    return "cannot store the window's settings in '" + file.string() + "': " + ini.error();
}

}  // namespace sumfall::platform
