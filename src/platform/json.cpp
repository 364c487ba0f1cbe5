// The JSON writer's strings and numbers.
#include "platform/json.hpp"

#include <cmath>
#include <cstdio>

#include "platform/numbers.hpp"

namespace sumfall::platform {

// Appends JSON tokens to a caller's string, leaving what is already there. Strings are walked one
// UTF-8 sequence at a time, with this check deciding whether bytes are copied or replaced; numbers
// take their text from number_text. The check reads s[i] at once, so i must be below s.size().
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
    // Comes before the loop so that a sequence cut off by the end of the text is never read past
    // it.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past Unicode's end: C0 AF decodes to 0x2F,
    // below the two-byte minimum of 0x80, so it gives 0.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

void json_string(std::string& out, std::string_view text) {
    out += '"';
    // The header has no increment, so each branch must advance i itself.
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"':
                out += "\\\"";
                ++i;
                continue;
            case '\\':
                out += "\\\\";
                ++i;
                continue;
            case '\n':
                out += "\\n";
                ++i;
                continue;
            case '\r':
                out += "\\r";
                ++i;
                continue;
            case '\t':
                out += "\\t";
                ++i;
                continue;
            case '\b':
                out += "\\b";
                ++i;
                continue;
            case '\f':
                out += "\\f";
                ++i;
                continue;
            default:
                break;
        }
        if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
            continue;
        }
        const std::size_t n = utf8_length(text, i);
        if (n == 0) {
            out += "\\ufffd";  // a stray byte would make the line invalid JSON
            // Skips one byte only, so valid text right after is kept: E2 82 41 gives two
            // replacements, then "A".
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    out += '"';
}

void json_number(std::string& out, double v) {
    // number_text gives an empty string for these, which would leave a key without a value.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    out += number_text(v);  // also turns -0 into 0
}

}  // namespace sumfall::platform
