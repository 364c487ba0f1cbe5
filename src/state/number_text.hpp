// Whole numbers as text in a small buffer of their own: what screens draw every frame, written
// without a heap string.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <string_view>

namespace sumfall {

class NumberText {
public:
    // `sign` (such as 'x'), unless '\0', stands before the number.
    explicit NumberText(int value, char sign = '\0') {
        char* p = buf_.data();
        if (sign != '\0') *p++ = sign;
        size_ = static_cast<std::size_t>(std::to_chars(p, buf_.data() + buf_.size(), value).ptr -
                                         buf_.data());
    }
    std::string_view view() const { return {buf_.data(), size_}; }
    operator std::string_view() const { return view(); }

private:
    // Left uninitialised: only the written characters are read, and blocks draw every frame.
    std::array<char, 16> buf_;  // a sign and an int's at most 11 characters
    std::size_t size_ = 0;
};

}  // namespace sumfall
