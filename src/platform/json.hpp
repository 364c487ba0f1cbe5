// JSON text shared by the trace and the analytics file: strings always valid UTF-8, numbers in
// one form on every compiler.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sumfall::platform {

// Length of the valid UTF-8 sequence at s[i], or 0 when none starts there.
std::size_t utf8_length(std::string_view s, std::size_t i);

// Appends `text` quoted and escaped; bytes that are not UTF-8 become U+FFFD, so a line stays
// valid JSON whatever it quotes.
void json_string(std::string& out, std::string_view text);
// Appends a number: whole values without a point, others in their shortest exact form, and
// null for what JSON cannot hold.
void json_number(std::string& out, double v);

}  // namespace sumfall::platform
