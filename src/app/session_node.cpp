// The session's window side in the web build's command line: under Node there is no window,
// so only --headless runs, and the picture of --screenshot is the desktop build's.
#include <cstdlib>

#include "app/session.hpp"

namespace sumfall::app {

// Node runs the wasm from the build: its data are the build's asset folder.
std::string asset_folder() {
    if (const char* env = std::getenv("SUMFALL_ASSETS"); env && *env) return env;
    return SUMFALL_ASSET_DIR;
}

struct Session::WindowSide {};

void Session::WindowSideDeleter::operator()(WindowSide* side) const { delete side; }

void Session::open_window(std::unique_ptr<platform::IniStorage>) {
    throw OptionError("the web build has no window under Node: add --headless");
}

void Session::run_window() {}

void show_fatal_error(const std::string&) {}

void Session::screenshot() {
    throw OptionError("--screenshot: not available in the web build; use the desktop build");
}

}  // namespace sumfall::app
