// UTF-8 checking and the escaped error line.
#include "app/text.hpp"

#include <algorithm>
#include <cstdio>

#include "platform/json.hpp"

namespace sumfall::app {

std::string error_line(std::string_view message) {
    std::string out = "sumfall: ";
    auto escape = [&](unsigned char c) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", c);
        out += buf;
    };
    for (std::size_t i = 0; i < message.size();) {
        // The cast to unsigned char keeps bytes from 0x80 above 0x20; as a signed char they would
        // be negative and pass for controls.
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(message[k]); };
        const std::size_t n = platform::utf8_length(message, i);
        // The C1 controls U+0080..U+009F are valid UTF-8 too: 0xC2 0x80..0x9F.
        const bool control = n == 0 || byte(i) < 0x20 || byte(i) == 0x7F ||
                             (n == 2 && byte(i) == 0xC2 && byte(i + 1) < 0xA0);
        if (control) {
            // An invalid byte has n == 0, so max makes the loop take one byte and the scan moves
            // on. A C1 control is escaped whole: U+0085 shows as \xc2\x85.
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
