// The draw list's text storage: chunks reused frame after frame.
#include "runtime/draw_list.hpp"

#include <algorithm>
#include <utility>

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

// The chunks move with the list; the list left behind keeps none and so no room in them.
DrawList::DrawList(DrawList&& other) noexcept { *this = std::move(other); }

DrawList& DrawList::operator=(DrawList&& other) noexcept {
    if (this == &other) return *this;
    ops = std::move(other.ops);
    view_x = other.view_x;
    view_y = other.view_y;
    chunks_ = std::move(other.chunks_);
    chunks_begun_ = std::exchange(other.chunks_begun_, 0);
    room_ = std::exchange(other.room_, nullptr);
    room_end_ = std::exchange(other.room_end_, nullptr);
    other.ops.clear();
    other.chunks_.clear();
    return *this;
}

// The latest chunk is full: the next one with room, or a new one.
std::string_view DrawList::keep_in_new_chunk(std::string_view text) {
    constexpr std::size_t chunk_size = 4096;
    std::size_t next = chunks_begun_;
    while (next < chunks_.size() && chunks_[next].size < text.size()) ++next;
    if (next == chunks_.size()) {
        const std::size_t size = std::max(chunk_size, text.size());
        chunks_.push_back({std::make_unique<char[]>(size), size});
    }
    room_ = chunks_[next].chars.get();
    room_end_ = room_ + chunks_[next].size;
    chunks_begun_ = next + 1;
    return keep(text);
}

void DrawList::clear() {
    ops.clear();
    chunks_begun_ = 0;
    room_ = room_end_ = nullptr;
}

}  // namespace sumfall::rt
