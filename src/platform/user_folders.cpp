// XDG base folders, read from the environment with the rule that only absolute paths count.
#include "platform/user_folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace sumfall::platform {

namespace {

// Finds the game's own folder under an XDG base, which is the environment variable when it is
// absolute and otherwise the home folder plus a fixed tail. An empty string stands for "no folder"
// and passes through each step, so a caller has one value to test. The data folder is created on
// the way, the cache folder is only named.
constexpr std::string_view game_folder = "sumfall";

const char* home_folder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // The password entry is in static storage that a later lookup may overwrite, so the pointer
    // must be used at once; xdg_base copies it.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return nullptr;
}

std::string game_folder_in(const std::string& base) {
    if (base.empty()) return "";
    std::string folder = base;
    if (folder.back() != '/') folder += '/';
    folder += game_folder;
    return folder + '/';
}

}  // namespace

std::string xdg_base(const char* variable_value, const char* home, std::string_view fallback) {
    if (variable_value && variable_value[0] == '/') return variable_value;
    if (!home || home[0] != '/') return "";
    std::string base = home;
    if (base.back() != '/') base += '/';
    return base + std::string(fallback);
}

std::string user_data_folder() {
    const std::string folder =
        game_folder_in(xdg_base(std::getenv("XDG_DATA_HOME"), home_folder(), ".local/share"));
    if (folder.empty()) return "";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // This test alone decides the result, so a failed creation needs no check of its own.
    return std::filesystem::is_directory(folder, ec) ? folder : "";
}

std::string user_cache_folder() {
    return game_folder_in(xdg_base(std::getenv("XDG_CACHE_HOME"), home_folder(), ".cache"));
}

}  // namespace sumfall::platform
