// The command line: every option of `sumfall [options]`, parsed into one plain record.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sumfall::app {

// A bad option, script or option value. The message is one line naming what is wrong; the
// program prints it and exits with status 2.
class OptionError : public std::runtime_error {
public:
    explicit OptionError(const std::string& message)
        : std::runtime_error(message), message_(message) {}
    // The whole message: what() ends at the first NUL byte of a quoted file's text.
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

struct Options {
    bool headless = false;
    std::optional<unsigned long> frames;  // stop after this many frames
    std::optional<std::uint64_t> seed;    // none: from the clock
    std::string save_dir;                 // empty: the platform's per-user folder
    std::string script;                   // input script file
    std::string trace;                    // trace file (JSON Lines)
    bool trace_draw = false;
    std::string screenshot;                                 // PNG written after the last frame
    std::string start;                                      // empty: launch on "menu" as usual
    std::vector<std::pair<std::string, std::string>> sets;  // --set FIELD=VALUE, in order
    bool help = false;
    bool version = false;
};

// Parses the arguments after the program name; `--opt VALUE` and `--opt=VALUE` both work.
// Throws OptionError for an unknown option, a missing or malformed value, or a --set field
// that GameState does not have. Screens are checked when the game is built.
Options parse_options(const std::vector<std::string>& args);

// The usage text printed by --help: the options of the README.
const char* usage_text();

}  // namespace sumfall::app
