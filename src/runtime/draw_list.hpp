// The frame's draw list: what game code asked to draw, in order, in content units.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace sumfall::rt {

struct Color {
    std::uint8_t r = 255, g = 255, b = 255;
    // Never read: four bytes make a colour one 32-bit word, which a draw call passes and
    // stores in one move where three bytes take a load, shift and store each.
    std::uint8_t unused = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color white{255, 255, 255};
inline constexpr Color black{0, 0, 0};

// A font handle: a family found through fontconfig and a size in view units.
// Handles are constant tables owned by game code; the renderer only reads them.
struct FontDesc {
    std::string_view name;           // stable name for the trace, e.g. "fuente_20"
    std::string_view family;         // our family id: "latin", "cyrillic", "japanese"
    std::string_view pattern;        // fontconfig pattern, e.g. "DejaVu Sans:style=Bold"
    double size;                     // text height in view units
    std::string_view fallback = {};  // the pattern that stands in when this one is missing
};
using Font = const FontDesc*;

struct SpriteOp {
    std::string_view name;  // names live as long as the program (literals or the manifest)
    int frame = 0;
    double x = 0, y = 0;
    double xscale = 1, yscale = 1;
    double angle = 0;  // degrees, counterclockwise
    Color tint = white;
    double alpha = 1;
    bool from_corner = false;  // (x, y) is the image's top-left corner, not its origin
    friend bool operator==(const SpriteOp&, const SpriteOp&) = default;
};

// Text centred horizontally and vertically on (x, y). The characters belong to the draw list
// that holds the op (DrawList::keep) or live as long as the program.
struct TextOp {
    std::string_view text;
    Font font = nullptr;
    double x = 0, y = 0;
    Color color = white;
    double alpha = 1;
    friend bool operator==(const TextOp&, const TextOp&) = default;
};

struct RectOp {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Color color = black;
    double alpha = 1;
    friend bool operator==(const RectOp&, const RectOp&) = default;
};

// A progress bar: background over the whole rectangle, fill from the left edge.
struct BarOp {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double percent = 0;  // clamped to 0..100 when drawn
    Color back = black;
    Color fill = white;
    double alpha = 1;
    friend bool operator==(const BarOp&, const BarOp&) = default;
};

// The part of a bar that is filled: from its left edge across `percent` of its width, the
// percent clamped to 0..100; nothing at 0 (or for a percent that is no number). Every painter
// draws the background over the whole bar, then this.
struct BarFill {
    double x1, y1, x2, y2;
};
inline std::optional<BarFill> filled_part(const BarOp& bar) {
    const double percent = std::clamp(bar.percent, 0.0, 100.0);
    if (!(percent > 0)) return std::nullopt;
    const double left = std::min(bar.x1, bar.x2), right = std::max(bar.x1, bar.x2);
    return BarFill{left, bar.y1, left + (right - left) * percent / 100, bar.y2};
}

using DrawOp = std::variant<SpriteOp, TextOp, RectOp, BarOp>;

// Every op is plain data, so a frame's list is cleared and filled again without freeing or
// allocating anything once it has grown to the size of a frame.
class DrawList {
public:
    std::vector<DrawOp> ops;
    // The view offset when the list was drawn; a screen change later in the frame resets the
    // world's view but not the picture of this frame.
    double view_x = 0, view_y = 0;

    DrawList() = default;
    DrawList(const DrawList& other);
    DrawList& operator=(const DrawList& other);
    DrawList(DrawList&& other) noexcept;
    DrawList& operator=(DrawList&& other) noexcept;

    // A copy of `text` that stays valid until the list is cleared.
    std::string_view keep(std::string_view text) {
        if (static_cast<std::size_t>(room_end_ - room_) < text.size())
            return keep_in_new_chunk(text);
        char* const at = room_;
        // An empty view may hold a null pointer, which memcpy must not be given.
        if (!text.empty()) std::memcpy(at, text.data(), text.size());
        room_ += text.size();
        return {at, text.size()};
    }
    void clear();

private:
    // Characters in chunks that never move, so the views handed out stay valid as more come.
    struct Chunk {
        std::unique_ptr<char[]> chars;
        std::size_t size = 0;
    };
    std::string_view keep_in_new_chunk(std::string_view text);

    std::vector<Chunk> chunks_;
    std::size_t chunks_begun_ = 0;  // chunks written into since the last clear
    // What is left of the latest chunk begun: keep() touches nothing else.
    char* room_ = nullptr;
    char* room_end_ = nullptr;
};

}  // namespace sumfall::rt
