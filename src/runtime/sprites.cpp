// Reads the sprite manifest.
#include "runtime/sprites.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace sumfall::rt {

SpriteSet SpriteSet::load(const std::string& manifest_path) {
    std::ifstream in(manifest_path);
    if (!in) throw std::runtime_error("cannot read sprite manifest " + manifest_path);
    std::stringstream buf;
    buf << in.rdbuf();
    return parse(buf.str(), manifest_path);
}

namespace {

// The next field of `line` (split on spaces and tabs), or an empty view at its end.
std::string_view next_field(std::string_view& line) {
    const auto start = line.find_first_not_of(" \t\r");
    if (start == std::string_view::npos) {
        line = {};
        return {};
    }
    line.remove_prefix(start);
    const auto end = std::min(line.find_first_of(" \t\r"), line.size());
    const std::string_view field = line.substr(0, end);
    line.remove_prefix(end);
    return field;
}

bool read_int(std::string_view field, int& out) {
    const auto [end, err] = std::from_chars(field.data(), field.data() + field.size(), out);
    return err == std::errc() && end == field.data() + field.size();
}

// strtod in the "C" locale the program never leaves: the web build's library has no
// floating-point from_chars.
bool read_number(std::string_view field, double& out) {
    if (field.empty()) return false;
    const std::string text(field);
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(out);
}

}  // namespace

// Read by hand rather than through streams: the page parses the manifest as it starts, and
// the streams' set-up alone cost it milliseconds.
SpriteSet SpriteSet::parse(std::string_view text, std::string_view origin) {
    SpriteSet set;
    int number = 0;
    while (!text.empty()) {
        ++number;
        const auto newline = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(std::min(newline + 1, text.size()));
        line = line.substr(0, std::min(line.find('#'), line.size()));
        const std::string_view name = next_field(line);
        if (name.empty()) continue;
        SpriteInfo info;
        info.name = std::string(name);
        const bool read = read_int(next_field(line), info.frames) &&
                          read_number(next_field(line), info.width) &&
                          read_number(next_field(line), info.height) &&
                          read_number(next_field(line), info.origin_x) &&
                          read_number(next_field(line), info.origin_y);
        if (!read || info.frames < 1 || !next_field(line).empty()) {
            throw std::runtime_error(std::string(origin) + ":" + std::to_string(number) +
                                     ": expected `name frames width height origin_x origin_y`");
        }
        set.add(std::move(info));
    }
    return set;
}

const SpriteInfo* SpriteSet::find(std::string_view name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
}

const SpriteInfo& SpriteSet::get(std::string_view name) const {
    if (auto* s = find(name)) return *s;
    throw std::runtime_error("unknown sprite " + std::string(name));
}

}  // namespace sumfall::rt
