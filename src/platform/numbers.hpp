// Numbers as text, the same bytes on every target: the save file, the trace and the script.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sumfall::platform {

// Whole values (below 9e15 in size) as integers, "-0" as "0"; others in their shortest form
// that reads back exactly ("0.5", "0.3333333333333333", "1e+300"). Not-finite values give "".
std::string number_text(double value);

// The whole of `text` as a finite number ("12", "-0.25", "1e3"); nothing otherwise.
std::optional<double> number_value(std::string_view text);

}  // namespace sumfall::platform
