// UTF-8 checking and the escaped error line.
#include "app/text.hpp"

#include <algorithm>
#include <cstdio>

namespace sumfall::app {

std::size_t utf8_length(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    std::size_t n;
    unsigned min;
    unsigned cp;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0)
        n = 2, cp = c & 0x1F, min = 0x80;
    else if ((c & 0xF0) == 0xE0)
        n = 3, cp = c & 0x0F, min = 0x800;
    else if ((c & 0xF8) == 0xF0)
        n = 4, cp = c & 0x07, min = 0x10000;
    else
        return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

std::string error_line(std::string_view message) {
    std::string out = "sumfall: ";
    auto escape = [&](unsigned char c) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", c);
        out += buf;
    };
    for (std::size_t i = 0; i < message.size();) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(message[k]); };
        const std::size_t n = utf8_length(message, i);
        // The C1 controls U+0080..U+009F are valid UTF-8 too: 0xC2 0x80..0x9F.
        const bool control = n == 0 || byte(i) < 0x20 || byte(i) == 0x7F ||
                             (n == 2 && byte(i) == 0xC2 && byte(i + 1) < 0xA0);
        if (control) {
            for (const std::size_t end = i + std::max<std::size_t>(n, 1); i < end; ++i)
                escape(byte(i));
        } else {
            out.append(message.substr(i, n));
            i += n;
        }
    }
    out += '\n';
    return out;
}

}  // namespace sumfall::app
