// The painter's repaint of only what changed: frame after frame of the real game, the pixels
// of a window-like surface painted so are those of a whole paint.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/session.hpp"
#include "game_sprites.hpp"
#include "platform/sdl/painter.hpp"
#include "scenario.hpp"

namespace sumfall {
namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;
using RendererPtr = std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)>;

// A surface in an X11 window's format, a software renderer into it and a painter that draws
// there directly, as the window does without a GPU.
struct Output {
    SurfacePtr surface{SDL_CreateRGBSurfaceWithFormat(0, 480, 800, 32, SDL_PIXELFORMAT_RGB888),
                       SDL_FreeSurface};
    RendererPtr renderer{SDL_CreateSoftwareRenderer(surface.get()), SDL_DestroyRenderer};
    platform::sdl::Painter painter{renderer.get(), test::game_sprites(), app::asset_folder(), "",
                                   [s = surface.get()] { return s; }};

    void paint(const rt::DrawList& list) {
        painter.paint(list, list.view_x, list.view_y, platform::Geometry::fit(480, 800));
        SDL_RenderPresent(renderer.get());
    }
    std::uint32_t& pixel(int x, int y) const {
        return reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(surface->pixels) +
                                                y * surface->pitch)[x];
    }
};

// The colours of two surfaces (the padding byte left aside), as the first differing pixel.
std::string first_difference(const Output& a, const Output& b) {
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 480; ++x)
            if ((a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff))
                return std::to_string(x) + "," + std::to_string(y);
    return "";
}

// The title's logos turn every frame and its prompt blinks; a tap then leaves for the world
// list. A pixel far from all of it is marked before each paint: kept, it shows the paint was
// a partial one.
TEST(PartialPaint, GivesThePixelsOfAWholePaint) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    test::Scenario s{1, "70 press 240 400\n71 release 240 400\n"};
    Output partial, whole;
    ASSERT_TRUE(partial.renderer && whole.renderer) << SDL_GetError();
    int kept = 0;
    for (int frame = 1; frame <= 100; ++frame) {
        ASSERT_TRUE(s.step());
        const std::uint32_t under = partial.pixel(3, 3);
        partial.pixel(3, 3) = under ^ 0x00ff00ffu;
        partial.paint(s.draw());
        if (partial.pixel(3, 3) == (under ^ 0x00ff00ffu)) {
            ++kept;
            partial.pixel(3, 3) = under;
        }
        whole.painter.repaint_all();
        whole.paint(s.draw());
        ASSERT_EQ(first_difference(partial, whole), "") << "frame " << frame;
    }
    EXPECT_GT(kept, 50);  // the title's frames, but for the first
}

constexpr rt::FontDesc font_20{"fuente_20", "latin", "DejaVu Sans:style=Bold", 20};

rt::SpriteOp sprite(std::string_view name, double x, double y, double angle = 0, double scale = 1) {
    rt::SpriteOp op;
    op.name = name;
    op.x = x;
    op.y = y;
    op.angle = angle;
    op.xscale = op.yscale = scale;
    return op;
}

// Ops that move, turn a little, go, come and fade, over a backdrop and over the bare view.
TEST(PartialPaint, OldAndNewPlacesOfEveryKindOfOpAreRepainted) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    const auto backdrop = sprite("spr_fondo_menu", 0, 0);
    const rt::TextOp text{"Sumfall", &font_20, 240, 700, rt::white, 1};
    const rt::RectOp rect{10, 10, 60, 40, {200, 40, 40}, 0.5};
    const rt::BarOp bar{300, 60, 460, 80, 40, rt::black, {40, 200, 40}, 1};
    using Ops = std::vector<rt::DrawOp>;
    const std::vector<Ops> frames{
        {backdrop, sprite("spr_logo", 100, 150, 10, 0.5), text, rect},
        {backdrop, sprite("spr_logo", 300, 250, 200, 0.5), text, rect},  // moved and turned
        {backdrop, sprite("spr_logo", 300, 250, 200.5, 0.5), text, rect},
        {backdrop, sprite("spr_logo", 300, 250, 200.5, 0.5)},  // the text and rectangle gone
        {backdrop, sprite("spr_logo", 300, 250, 200.5, 0.5)},  // nothing changed
        {backdrop, sprite("spr_logo_menu", 240, 400), bar, text},
        {backdrop, sprite("spr_logo_menu", 241, 400), bar, text},  // a pixel aside
        {sprite("spr_logo", 240, 400, 45, 0.6)},                   // no backdrop
        {sprite("spr_logo", 240, 400, 46, 0.6), rect},
        {sprite("spr_logo", 150, 300, 46, 0.6)},
    };
    Output partial, whole;
    ASSERT_TRUE(partial.renderer && whole.renderer) << SDL_GetError();
    int kept = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        rt::DrawList list;
        list.ops = frames[i];
        const std::uint32_t under = partial.pixel(470, 790);
        partial.pixel(470, 790) = under ^ 0x00ff00ffu;
        partial.paint(list);
        if (partial.pixel(470, 790) == (under ^ 0x00ff00ffu)) {
            ++kept;
            partial.pixel(470, 790) = under;
        }
        whole.painter.repaint_all();
        whole.paint(list);
        ASSERT_EQ(first_difference(partial, whole), "") << "list " << i;
    }
    EXPECT_GE(kept, 6);
}

}  // namespace
}  // namespace sumfall
