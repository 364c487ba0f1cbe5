// A uniform grid over the entities' shapes, for point and overlap queries and the contact search.
#pragma once

#include <memory>
#include <vector>

#include "runtime/entity.hpp"

namespace sumfall::rt {

// Half-open boxes: [left, right) x [top, bottom), as the shapes are.
inline bool overlaps(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
inline bool holds(const Box& b, double px, double py) {
    return px >= b.left && px < b.right && py >= b.top && py < b.bottom;
}

class SpatialIndex {
public:
    // An entity with its shape as it was when indexed.
    struct Slot {
        Entity* entity;
        Box box;
    };

    // Indexes every live entity that has a shape.
    void rebuild(const std::vector<std::unique_ptr<Entity>>& entities);

    // Every cell that a half-open box reaches, each once.
    template <class F>
    void visit_box(const Box& b, F&& f) const {
        if (width_ == 0) return;
        const int c0 = column(b.left), c1 = last_column(b.left, b.right);
        const int r0 = row(b.top), r1 = last_row(b.top, b.bottom);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) f(cells_[cell(c, r)]);
    }
    // The one cell that holds a point.
    template <class F>
    void visit_point(double px, double py, F&& f) const {
        if (width_ != 0) f(cells_[cell(column(px), row(py))]);
    }

private:
    std::size_t cell(int c, int r) const {
        return static_cast<std::size_t>(r) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(c);
    }
    static int clamp_index(double v, int count);
    int column(double x) const { return clamp_index((x - x0_) * inv_cell_, width_); }
    int row(double y) const { return clamp_index((y - y0_) * inv_cell_, height_); }
    // The last cell a box reaches: its far edge is open, so a box ending on a cell line
    // stays out of the next cell.
    int last_column(double left, double right) const;
    int last_row(double top, double bottom) const;

    double cell_ = 60, inv_cell_ = 1.0 / 60, x0_ = 0, y0_ = 0;
    int width_ = 0, height_ = 0;
    std::vector<std::vector<Slot>> cells_;
    std::vector<Slot> shapes_;
};

}  // namespace sumfall::rt
