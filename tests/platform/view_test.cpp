// The view's fit into an output and a sprite's placement on it, which both painters use.
#include "platform/view.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace sumfall {
namespace {

using platform::Geometry;
using platform::place_sprite;

TEST(ViewGeometry, FitsTheViewCentredWithBandsOnTheLongSide) {
    struct Case {
        int w, h;
        double scale;
        int left, top, width, height;
    } const cases[] = {
        {480, 800, 1, 0, 0, 480, 800},    // the view's own size
        {960, 800, 1, 240, 0, 480, 800},  // a wide window: bands left and right
        {480, 1600, 1, 0, 400, 480, 800},
        {1000, 800, 1, 260, 0, 480, 800},
        {960, 2000, 2, 0, 200, 960, 1600},          // a tall one: bands above and below
        {1170, 2532, 2.4375, 0, 291, 1170, 1950},   // a phone at three device pixels a point
        {481, 1000, 481.0 / 480, 0, 99, 481, 802},  // width decides; the height rounds
        {240, 401, 0.5, 0, 0, 240, 400},            // smaller than the view; the odd row stays low
        {0, 0, 1, -240, -400, 480, 800},            // no output yet: scale 1, never 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const Geometry g = Geometry::fit(c.w, c.h);
        EXPECT_DOUBLE_EQ(g.scale, c.scale);
        EXPECT_EQ(g.left, c.left);
        EXPECT_EQ(g.top, c.top);
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.height, c.height);
    }
}

TEST(ViewGeometry, PlacesASpriteSoItsOriginStaysOnThePointThroughFlipsAndTurns) {
    // 100 x 40, its origin off-centre, so a flip that forgot to mirror the origin shows.
    rt::SpriteInfo info;
    info.name = "spr";
    info.width = 100;
    info.height = 40;
    info.origin_x = 10;
    info.origin_y = 30;
    const Geometry unit = Geometry::fit(480, 800);
    const Geometry doubled = Geometry::fit(1060, 1600);  // scale 2, view 50 pixels in
    auto op = [](double x, double y, double xs, double ys, double angle = 0, bool corner = false) {
        rt::SpriteOp o;
        o.name = "spr";
        o.x = x;
        o.y = y;
        o.xscale = xs;
        o.yscale = ys;
        o.angle = angle;
        o.from_corner = corner;
        return o;
    };
    struct Case {
        const char* what;
        rt::SpriteOp op;
        Geometry geometry;
        double view_x, view_y;
        platform::SpritePlacement want;
    } const cases[] = {
        {"plain", op(200, 300, 1, 1), unit, 0, 0, {190, 270, 100, 40, 10, 30, false, false, 0}},
        {"from its corner",
         op(200, 300, 1, 1, 0, true),
         unit,
         0,
         0,
         {200, 300, 100, 40, 0, 0, false, false, 0}},
        {"mirrored", op(200, 300, -1, 1), unit, 0, 0, {110, 270, 100, 40, 90, 30, true, false, 0}},
        {"upside down, half size",
         op(200, 300, 0.5, -0.5),
         unit,
         0,
         0,
         {195, 295, 50, 20, 5, 5, false, true, 0}},
        {"turned",
         op(200, 300, 1, 1, 90),
         unit,
         0,
         0,
         {190, 270, 100, 40, 10, 30, false, false, 90}},
        {"scaled output, scrolled view",
         op(200, 300, 1, 1),
         doubled,
         100,
         50,
         {50 + 200 - 20, 0 + 500 - 60, 200, 80, 20, 60, false, false, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto p = place_sprite(c.op, info, c.geometry, c.view_x, c.view_y);
        ASSERT_TRUE(p.has_value());
        EXPECT_DOUBLE_EQ(p->left, c.want.left);
        EXPECT_DOUBLE_EQ(p->top, c.want.top);
        EXPECT_DOUBLE_EQ(p->width, c.want.width);
        EXPECT_DOUBLE_EQ(p->height, c.want.height);
        EXPECT_DOUBLE_EQ(p->pivot_x, c.want.pivot_x);
        EXPECT_DOUBLE_EQ(p->pivot_y, c.want.pivot_y);
        EXPECT_EQ(p->flip_x, c.want.flip_x);
        EXPECT_EQ(p->flip_y, c.want.flip_y);
        EXPECT_DOUBLE_EQ(p->angle, c.want.angle);
    }
    rt::SpriteOp gone = op(200, 300, 0, 1);
    EXPECT_FALSE(place_sprite(gone, info, unit, 0, 0)) << "no width";
    gone = op(200, 300, 1, 1);
    gone.alpha = 0;
    EXPECT_FALSE(place_sprite(gone, info, unit, 0, 0)) << "no alpha";
}

}  // namespace
}  // namespace sumfall
