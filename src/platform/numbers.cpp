// Number text through {fmt}'s shortest round-trip writer and fast_float's reader, since the
// web build's standard library has no floating-point to_chars or from_chars.
#include "platform/numbers.hpp"

#include <fast_float/fast_float.h>
#include <fmt/format.h>

#include <cmath>

namespace sumfall::platform {

std::string number_text(double value) {
    if (!std::isfinite(value)) return "";
    if (value == std::floor(value) && std::fabs(value) < 9.0e15)
        return std::to_string(static_cast<long long>(value));
    return fmt::format("{}", value);
}

std::optional<double> number_value(std::string_view text) {
    double v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = fast_float::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc{} || ptr != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace sumfall::platform
