// A uniform grid over the entities' shapes, for point and overlap queries and the contact search.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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
    // An entity with its shape as it was when indexed, and the first cell it lies in.
    struct Slot {
        Entity* entity;
        Box box;
        int column, row;
    };

    // Indexes every live entity that has a shape.
    void rebuild(const std::vector<std::unique_ptr<Entity>>& entities);

    // Every cell that a half-open box reaches, each once.
    template <class F>
    void visit_box(const Box& b, F&& f) const {
        if (width_ == 0) return;
        const Span s = span(b);
        for (int r = s.r0; r <= s.r1; ++r)
            for (int c = s.c0; c <= s.c1; ++c) f(cells_[cell(c, r)]);
    }
    // The one cell that holds a point.
    template <class F>
    void visit_point(double px, double py, F&& f) const {
        if (width_ != 0) f(cells_[cell(column(px), row(py))]);
    }
    // Every overlapping pair of indexed entities that `take` accepts, each pair once, as
    // (first in a cell, second in it).
    template <class Take, class F>
    void each_overlapping_pair(Take&& take, F&& f) const {
        for (const std::size_t at : occupied_) {
            const auto& slots = cells_[at];
            const int c = static_cast<int>(at % static_cast<std::size_t>(width_));
            const int r = static_cast<int>(at / static_cast<std::size_t>(width_));
            for (std::size_t i = 0; i < slots.size(); ++i) {
                const Slot& a = slots[i];
                if (!take(*a.entity)) continue;
                for (std::size_t j = i + 1; j < slots.size(); ++j) {
                    const Slot& b = slots[j];
                    // A pair that shares several cells counts in the first of them only.
                    if (std::max(a.column, b.column) != c || std::max(a.row, b.row) != r ||
                        !overlaps(a.box, b.box) || !take(*b.entity))
                        continue;
                    f(*a.entity, *b.entity);
                }
            }
        }
    }

private:
    struct Span {
        int c0, c1, r0, r1;
    };
    std::size_t cell(int c, int r) const {
        return static_cast<std::size_t>(r) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(c);
    }
    // Any double, however far or not a number, lands in a cell without an out-of-range cast.
    // max(0, v) puts NaN on 0 as well, and the two compile to a test and a min instruction.
    static int clamp_index(double v, double last) {
        return static_cast<int>(std::min(std::max(0.0, v), last));
    }
    int column(double x) const { return clamp_index((x - x0_) * inv_cell_, last_column_); }
    int row(double y) const { return clamp_index((y - y0_) * inv_cell_, last_row_); }
    // The largest double below v: the last value that a half-open range ending at v holds.
    // One step down the bit pattern: a few instructions where std::nextafter is a library
    // call, and memcpy where std::bit_cast is missing from the web build's library.
    static double before(double v) {
        if (!std::isfinite(v)) return v;
        if (v == 0) return -std::numeric_limits<double>::denorm_min();
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        bits = v > 0 ? bits - 1 : bits + 1;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    // A box reaches from the cell of its first value to the cell of its last one. Cells are
    // found by one monotone function, so every point a shape holds falls within its span,
    // rounding included.
    Span span(const Box& b) const {
        const int c0 = column(b.left), r0 = row(b.top);
        return {c0, b.right > b.left ? column(before(b.right)) : c0, r0,
                b.bottom > b.top ? row(before(b.bottom)) : r0};
    }

    double cell_ = 60, inv_cell_ = 1.0 / 60, x0_ = 0, y0_ = 0;
    int width_ = 0, height_ = 0;
    double last_column_ = 0, last_row_ = 0;  // width_ - 1 and height_ - 1, kept for the queries
    std::vector<std::vector<Slot>> cells_;
    std::vector<Slot> shapes_;
    std::vector<std::size_t> occupied_;  // cells holding two shapes or more, in grid order
};

}  // namespace sumfall::rt
