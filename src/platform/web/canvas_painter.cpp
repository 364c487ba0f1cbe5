// The canvas painter: draw-list ops turned into device-pixel calls on the page's 2D canvas.
#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "platform/web/js.hpp"
#include "platform/web/web_platform.hpp"

namespace sumfall::platform::web {

namespace {

// "DejaVu Sans:style=Bold" -> the CSS family and weight of the face the page loaded.
struct Face {
    // Turns a draw list into calls on the page's canvas, skipping the work when nothing has
    // changed. Painting first fixes the fit and the scroll in members, then visits the ops in list
    // order, so later ops cover earlier ones. The draw overloads read those members to turn view
    // units into device pixels. A sprite whose image is not ready marks the picture as incomplete,
    // which makes the next call paint again.
    std::string family;
    int weight = 400;
};

Face face_of(std::string_view pattern) {
    Face f;
    const auto colon = pattern.find(':');
    // Without a colon the position is npos, and the whole pattern is the family.
    f.family = std::string(pattern.substr(0, colon));
    const std::string_view style = colon == std::string_view::npos ? "" : pattern.substr(colon);
    if (style.find("Bold") != std::string_view::npos)
        f.weight = 700;
    else if (style.find("Medium") != std::string_view::npos)
        f.weight = 500;
    return f;
}

}  // namespace

bool CanvasPainter::present(const rt::DrawList& list, int canvas_w, int canvas_h) {
    // The cheap tests come first; the ops are compared only when the size and the scroll match.
    const bool same = !must_paint_ && !missing_image_ && canvas_w == shown_w_ &&
                      canvas_h == shown_h_ && list.view_x == shown_.view_x &&
                      list.view_y == shown_.view_y && list.ops == shown_.ops;
    if (same) return false;
    geo_ = Geometry::fit(canvas_w, canvas_h);
    view_x_ = list.view_x;
    view_y_ = list.view_y;
    // Cleared before the ops run, since a sprite draw may set it again for this very picture.
    missing_image_ = false;
    sumfall_js_begin(canvas_w, canvas_h, geo_.left, geo_.top, geo_.width, geo_.height);
    for (const auto& op : list.ops) std::visit([this](const auto& o) { draw(o); }, op);
    sumfall_js_end();
    shown_ = list;  // a copy with texts of its own: the game's list reuses its text memory
    shown_w_ = canvas_w;
    shown_h_ = canvas_h;
    must_paint_ = false;
    return true;
}

void CanvasPainter::draw(const rt::SpriteOp& op) {
    const rt::SpriteInfo* info = sprites_.find(op.name);
    if (!info) return;
    const auto place = platform::place_sprite(op, *info, geo_, view_x_, view_y_);
    if (!place) return;
    // The second modulo brings negative frames into range: with 4 frames, -1 gives -1 + 4 = 3, and
    // 5 gives 1.
    const int frame = ((op.frame % info->frames) + info->frames) % info->frames;
    const std::string name(op.name);
    // Packed as 0xRRGGBB, so (255, 128, 0) becomes 0xFF8000.
    const int tint = (op.tint.r << 16) | (op.tint.g << 8) | op.tint.b;
    // Rasterised once at this size, as the desktop's painter does, then only copied.
    const int raster_w = raster_side(info->width, geo_.scale * scale_bucket(std::abs(op.xscale)));
    // The raster takes the bucketed scale while the box takes the exact one. At a view scale of
    // 1.5 and a sprite scale of 1.1, a side of 100 units is rasterised at 179 pixels and drawn at
    // 165.
    const int raster_h = raster_side(info->height, geo_.scale * scale_bucket(std::abs(op.yscale)));
    if (!sumfall_js_sprite(name.c_str(), frame, raster_w, raster_h, place->left, place->top,
                           place->width, place->height, place->angle, place->pivot_x,
                           place->pivot_y, place->flip_x, place->flip_y,
                           std::clamp(op.alpha, 0.0, 1.0), tint))
        missing_image_ = true;
}

void CanvasPainter::draw(const rt::TextOp& op) {
    if (op.text.empty() || !op.font || op.alpha <= 0) return;
    const Face face = face_of(op.font->pattern);
    // Whole pixels, at least 1: a size of 13 at scale 1.5 is 19.5 and becomes 20.
    const double size = std::max(1.0, std::round(op.font->size * geo_.scale));
    const std::string text(op.text);
    sumfall_js_text(text.c_str(), face.family.c_str(), face.weight, size, px(op.x), py(op.y),
                    op.color.r, op.color.g, op.color.b, std::clamp(op.alpha, 0.0, 1.0));
}

void CanvasPainter::fill(double x1, double y1, double x2, double y2, rt::Color c, double alpha) {
    if (alpha <= 0) return;
    // The corners may come in either order; sorting them keeps the width and height from being
    // negative.
    const double l = px(std::min(x1, x2)), r = px(std::max(x1, x2));
    const double t = py(std::min(y1, y2)), b = py(std::max(y1, y2));
    sumfall_js_rect(l, t, r - l, b - t, c.r, c.g, c.b, std::clamp(alpha, 0.0, 1.0));
}

void CanvasPainter::draw(const rt::RectOp& op) {
    fill(op.x1, op.y1, op.x2, op.y2, op.color, op.alpha);
}

void CanvasPainter::draw(const rt::BarOp& op) {
    fill(op.x1, op.y1, op.x2, op.y2, op.back, op.alpha);
    // The filled part goes over the background, so it must be painted second; an empty result
    // leaves the background alone.
    if (const auto part = rt::filled_part(op))
        fill(part->x1, part->y1, part->x2, part->y2, op.fill, op.alpha);
}

}  // namespace sumfall::platform::web
