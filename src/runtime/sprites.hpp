// Sprite metadata from the manifest: frames, size and origin, so shapes are known without images.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace sumfall::rt {

struct SpriteInfo {
    std::string name;
    int frames = 1;
    double width = 0, height = 0;
    double origin_x = 0, origin_y = 0;
};

// Manifest format, one sprite a line: `name frames width height origin_x origin_y`;
// `#` starts a comment. Frame f of sprite s is the file `s_f.svg` beside the manifest.
class SpriteSet {
public:
    // Throws std::runtime_error naming the file and line on a bad manifest.
    static SpriteSet load(const std::string& manifest_path);
    static SpriteSet parse(std::string_view text, std::string_view origin = "manifest");

    const SpriteInfo* find(std::string_view name) const;
    const SpriteInfo& get(std::string_view name) const;  // throws when unknown
    const std::map<std::string, SpriteInfo, std::less<>>& all() const { return sprites_; }
    void add(SpriteInfo info) { sprites_[info.name] = std::move(info); }

private:
    std::map<std::string, SpriteInfo, std::less<>> sprites_;
};

}  // namespace sumfall::rt
