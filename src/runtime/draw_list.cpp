// The draw list's text storage: chunks reused frame after frame.
#include "runtime/draw_list.hpp"

#include <algorithm>

namespace sumfall::rt {

DrawList::DrawList(const DrawList& other) { *this = other; }

DrawList& DrawList::operator=(const DrawList& other) {
    if (this == &other) return *this;
    clear();
    ops = other.ops;
    view_x = other.view_x;
    view_y = other.view_y;
    // The copy's texts live in its own chunks, not in the list it was copied from.
    for (auto& op : ops)
        if (auto* t = std::get_if<TextOp>(&op)) t->text = keep(t->text);
    return *this;
}

// The current chunk is full: the next one with room, or a new one.
std::string_view DrawList::keep_in_new_chunk(std::string_view text) {
    constexpr std::size_t chunk_size = 4096;
    while (current_ < chunks_.size() &&
           chunks_[current_].size - chunks_[current_].used < text.size())
        ++current_;
    if (current_ == chunks_.size()) {
        const std::size_t size = std::max(chunk_size, text.size());
        chunks_.push_back({std::make_unique<char[]>(size), size, 0});
    }
    return keep(text);
}

void DrawList::clear() {
    ops.clear();
    for (auto& c : chunks_) c.used = 0;
    current_ = 0;
}

}  // namespace sumfall::rt
