// Reads the sprite manifest.
#include "runtime/sprites.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sumfall::rt {

SpriteSet SpriteSet::load(const std::string& manifest_path) {
    std::ifstream in(manifest_path);
    if (!in) throw std::runtime_error("cannot read sprite manifest " + manifest_path);
    std::stringstream buf;
    buf << in.rdbuf();
    return parse(buf.str(), manifest_path);
}

SpriteSet SpriteSet::parse(std::string_view text, std::string_view origin) {
    SpriteSet set;
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream fields(line);
        SpriteInfo info;
        if (!(fields >> info.name)) continue;
        if (!(fields >> info.frames >> info.width >> info.height >> info.origin_x >>
              info.origin_y) ||
            info.frames < 1) {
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
