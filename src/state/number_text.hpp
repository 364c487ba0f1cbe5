// Whole numbers as text in a small buffer of their own: what screens draw every frame, written
// without a heap string.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <string_view>

namespace sumfall {

class NumberText {
public:
    // `prefix` (a sign such as "x", at most a few letters) stands before the number.
    explicit NumberText(long long value, std::string_view prefix = {}) {
        const std::size_t n = std::min(prefix.size(), max_prefix);
        char* p = std::copy_n(prefix.data(), n, buf_.data());
        size_ = static_cast<std::size_t>(std::to_chars(p, buf_.data() + buf_.size(), value).ptr -
                                         buf_.data());
    }
    std::string_view view() const { return {buf_.data(), size_}; }
    operator std::string_view() const { return view(); }

private:
    static constexpr std::size_t max_prefix = 8;
    std::array<char, max_prefix + 24> buf_{};  // a long long takes at most 20 characters
    std::size_t size_ = 0;
};

}  // namespace sumfall
