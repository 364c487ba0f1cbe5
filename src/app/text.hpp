// The program's error lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sumfall::app {

// "sumfall: MESSAGE\n" for standard error. Control bytes (a newline too) and bytes that are no
// valid UTF-8 show as \xNN, so a name from the command line or a file can neither break the
// line nor drive the terminal.
std::string error_line(std::string_view message);

}  // namespace sumfall::app
