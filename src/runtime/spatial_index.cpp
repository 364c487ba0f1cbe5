// The grid behind the world's queries: cell size, alignment and the clamping of far positions.
#include "runtime/spatial_index.hpp"

#include <algorithm>
#include <cmath>

namespace sumfall::rt {

// Cells as wide as a block, on lines at multiples of the cell size: a block resting in its
// column and row then sits in exactly one cell. The grid grows its cells rather than its cell
// count, so a stray far-away entity never makes the grid huge.
void SpatialIndex::rebuild(const std::vector<std::unique_ptr<Entity>>& entities) {
    for (auto& c : cells_) c.clear();
    shapes_.clear();
    occupied_.clear();
    Box b;
    for (auto& e : entities)
        if (!e->removed() && e->bounds(b)) shapes_.push_back({e.get(), b, 0, 0});
    if (shapes_.empty()) {
        width_ = height_ = 0;
        return;
    }
    Box all = shapes_.front().box;
    for (const Slot& s : shapes_) {
        all.left = std::min(all.left, s.box.left);
        all.top = std::min(all.top, s.box.top);
        all.right = std::max(all.right, s.box.right);
        all.bottom = std::max(all.bottom, s.box.bottom);
    }
    constexpr int max_cells_per_axis = 64;
    const double extent = std::max(all.right - all.left, all.bottom - all.top);
    cell_ = std::isfinite(extent) ? std::max(60.0, extent / max_cells_per_axis) : 60.0;
    inv_cell_ = 1.0 / cell_;
    x0_ = std::isfinite(all.left) ? std::floor(all.left * inv_cell_) * cell_ : 0;
    y0_ = std::isfinite(all.top) ? std::floor(all.top * inv_cell_) * cell_ : 0;
    auto cells_over = [&](double from, double to) {
        const double n = std::ceil((to - from) * inv_cell_) + 1;
        return std::isfinite(n)
                   ? static_cast<int>(std::clamp(n, 1.0, double{max_cells_per_axis + 2}))
                   : max_cells_per_axis + 2;
    };
    width_ = cells_over(x0_, all.right);
    height_ = cells_over(y0_, all.bottom);
    last_column_ = width_ - 1;
    last_row_ = height_ - 1;
    cells_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    for (Slot& s : shapes_) {
        const Span sp = span(s.box);
        s.column = sp.c0;
        s.row = sp.r0;
        for (int r = sp.r0; r <= sp.r1; ++r)
            for (int c = sp.c0; c <= sp.c1; ++c) cells_[cell(c, r)].push_back(s);
    }
    for (std::size_t at = 0; at < cells_.size(); ++at)
        if (cells_[at].size() > 1) occupied_.push_back(at);
}

}  // namespace sumfall::rt
