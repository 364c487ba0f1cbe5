// The letterboxed fit of the view and the placement of a sprite on the output.
#include "platform/view.hpp"

#include <algorithm>
#include <cmath>

namespace sumfall::platform {

// Works out in output pixels where the view lands and where a sprite's box and pivot lie on it.
// The fit takes the smaller of the two axis ratios, so the whole view shows: 1080 x 1920 gives
// min(2.25, 2.4) = 2.25, a view of 1080 x 1800 and a top of 60. Sprite placement builds on that
// scale, and the two raster helpers choose the pixel size to rasterise at.
Geometry Geometry::fit(int w, int h) {
    Geometry g;
    g.scale = std::min(static_cast<double>(w) / view_width, static_cast<double>(h) / view_height);
    if (!(g.scale > 0)) g.scale = 1;
    g.width = std::max(1, static_cast<int>(std::lround(view_width * g.scale)));
    g.height = std::max(1, static_cast<int>(std::lround(view_height * g.scale)));
    g.left = (w - g.width) / 2;
    g.top = (h - g.height) / 2;
    return g;
}

double scale_bucket(double s) {
    if (std::abs(s - 1) < 1e-9) return 1;
    // A scale of 1.1 has log2 * 4 of about 0.55, which rounds up to 1 and gives 2^(1/4), about
    // 1.19. The small subtraction keeps a scale already on a step from moving to the next.
    return std::exp2(std::ceil(std::log2(s) * 4 - 1e-6) / 4);
}

int raster_side(double units, double scale) {
    return std::clamp(static_cast<int>(std::ceil(units * scale - 1e-6)), 1, max_raster_side);
}

std::optional<SpritePlacement> place_sprite(const rt::SpriteOp& op, const rt::SpriteInfo& info,
                                            const Geometry& geometry, double view_x,
                                            double view_y) {
    const double sx = std::abs(op.xscale), sy = std::abs(op.yscale);
    if (sx == 0 || sy == 0 || !(op.alpha > 0)) return std::nullopt;
    const double s = geometry.scale;
    // A flip mirrors the picture inside its box, so the origin moves to the mirrored side.
    const double ox = op.from_corner ? 0 : info.origin_x;
    const double oy = op.from_corner ? 0 : info.origin_y;
    SpritePlacement p;
    p.flip_x = op.xscale < 0;
    p.flip_y = op.yscale < 0;
    // An origin at 30 in a picture 100 wide becomes 70 when flipped, before scaling.
    p.pivot_x = (p.flip_x ? info.width - ox : ox) * sx * s;
    p.pivot_y = (p.flip_y ? info.height - oy : oy) * sy * s;
    p.left = geometry.x(op.x, view_x) - p.pivot_x;
    p.top = geometry.y(op.y, view_y) - p.pivot_y;
    p.width = info.width * sx * s;
    p.height = info.height * sy * s;
    p.angle = op.angle;
    return p;
}

}  // namespace sumfall::platform
