// The view's size and where it lands on an output: the letterboxed fit, and a sprite's box.
// Both painters place everything through these, so the window and the page agree to the pixel.
#pragma once

#include <optional>

#include "runtime/draw_list.hpp"
#include "runtime/sprites.hpp"

namespace sumfall::platform {

// The view, in content units: portrait, the same on every output.
inline constexpr int view_width = 480;
inline constexpr int view_height = 800;

// Where the view lands on an output: `scale` output pixels per view unit, and the view's
// top-left corner at (left, top) in output pixels.
struct Geometry {
    double scale = 1;
    int left = 0, top = 0;
    int width = view_width, height = view_height;  // the view's size in output pixels

    // The letterboxed fit of the view into an output of w x h pixels, centred; an empty
    // output gets scale 1.
    static Geometry fit(int w, int h);

    // A content point in output pixels, with the view scrolled to (view_x, view_y).
    double x(double content_x, double view_x) const { return left + (content_x - view_x) * scale; }
    double y(double content_y, double view_y) const { return top + (content_y - view_y) * scale; }
};

// A sprite's picture on the output: the box it fills before turning (output pixels), and the
// pivot inside that box, which is the sprite's origin and stays on the op's point through
// flips and the turn. Drawn as: the picture flipped inside the box, then the box turned by
// `angle` degrees counterclockwise about the pivot.
struct SpritePlacement {
    double left = 0, top = 0, width = 0, height = 0;
    double pivot_x = 0, pivot_y = 0;  // from the box's top-left corner
    bool flip_x = false, flip_y = false;
    double angle = 0;
};

// Sprite scales other than 1 rasterise at the next step of 2^(1/4) up, so a growing or
// shrinking sprite reuses a few rasters; drawing then shrinks them a little, never blows up.
double scale_bucket(double scale);

// The pixels a raster of `units` view units takes at `scale` output pixels a unit: at least 1,
// at most the largest texture side a painter makes.
inline constexpr int max_raster_side = 4096;
int raster_side(double units, double scale);

// None for a sprite that draws nothing (a scale of 0 or no alpha).
std::optional<SpritePlacement> place_sprite(const rt::SpriteOp& op, const rt::SpriteInfo& info,
                                            const Geometry& geometry, double view_x, double view_y);

}  // namespace sumfall::platform
