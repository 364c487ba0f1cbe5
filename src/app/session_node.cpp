// The session's window side in the web build's command line: under Node there is no window,
// so only --headless runs, and the picture of --screenshot is the desktop build's.
#include <cstdlib>

#include "app/session.hpp"

namespace sumfall::app {

struct Session::WindowSide {};

void Session::WindowSideDeleter::operator()(WindowSide* side) const { delete side; }

std::string default_save_folder() {
    // As the desktop on Linux: $XDG_DATA_HOME/sumfall/, else ~/.local/share/sumfall/.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::string(data) + "/sumfall/";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/sumfall/";
    return "";
}

void Session::open_window(std::unique_ptr<platform::AdService>,
                          std::unique_ptr<platform::IniStorage>) {
    throw OptionError("the web build has no window under Node: add --headless");
}

void Session::run_window() {}

void Session::screenshot() {
    throw OptionError("--screenshot: not available in the web build; use the desktop build");
}

}  // namespace sumfall::app
