// Pictures drawn straight into a surface: turned where SDL's own turned copy puts them, smooth
// edges, tint and fade, the clip, every size and angle inside the picture's bounds, and the
// unturned blend agreeing with the turned one.
#include "platform/sdl/turn.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace sumfall::platform::sdl {
namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

// Builds without SSE2 leave turning to SDL.
bool turns_here() {
    const std::uint32_t px = 0;
    return TurnSource{}.make(&px, 1, 1, SDL_PIXELFORMAT_RGB888);
}
#define SKIP_WITHOUT_TURNING() \
    if (!turns_here()) GTEST_SKIP() << "this build draws no turned pictures itself"

SurfacePtr surface(int w, int h, Uint32 format) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format), SDL_FreeSurface);
    SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, 0x14, 0x1b, 0x33, 255));
    return s;
}

SDL_Color at(SDL_Surface* s, int x, int y) {
    std::uint32_t p = 0;
    std::memcpy(&p, static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
    SDL_Color c{};
    SDL_GetRGBA(p, s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

// A picture with its own shape: a red bar, a green block at its right end, clear elsewhere,
// soft along one edge, so a wrong turn, flip or centre shows.
std::vector<std::uint32_t> arrow(int w, int h) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w * h), 0);
    for (int y = h / 4; y < h * 3 / 4; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t a = y == h / 4 ? 0x80 : 0xff;
            px[static_cast<std::size_t>(y * w + x)] =
                a << 24 | (x < w * 3 / 4 ? 0xff0000u : 0x00ff00u);
        }
    return px;
}

struct Case {
    int w, h;          // the picture
    SDL_Rect rect;     // where it is stretched to
    double degrees;    // clockwise
    SDL_Point center;  // relative to the rectangle
    SDL_RendererFlip flip;
};

// Drawn by SDL's software renderer from a texture and by turn_into, the pictures agree but for
// the odd pixel of an edge: the same place, direction, flip and centre.
TEST(Turn, LandsWhereSdlsTurnedCopyDoes) {
    SKIP_WITHOUT_TURNING();
    const std::vector<Case> cases = {
        {40, 20, {60, 60, 40, 20}, 90, {0, 10}, SDL_FLIP_NONE},
        {40, 20, {60, 60, 40, 20}, 30, {20, 10}, SDL_FLIP_HORIZONTAL},
        {40, 20, {50, 70, 40, 20}, -135, {5, 3}, SDL_FLIP_VERTICAL},
        {57, 33, {30, 40, 48, 28}, 17.5, {24, 14}, SDL_FLIP_NONE},  // shrunk a little
        {64,
         64,
         {40, 40, 64, 64},
         200,
         {32, 32},
         static_cast<SDL_RendererFlip>(SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const auto px = arrow(c.w, c.h);
        SurfacePtr ours = surface(160, 160, SDL_PIXELFORMAT_RGB888);
        SurfacePtr theirs = surface(160, 160, SDL_PIXELFORMAT_RGB888);
        TurnSource source;
        ASSERT_TRUE(source.make(px.data(), c.w, c.h, ours->format->format));
        turn_into(ours.get(), {0, 0, 160, 160}, source, c.rect, c.degrees, c.center, c.flip,
                  {255, 255, 255, 255});

        SDL_Renderer* r = SDL_CreateSoftwareRenderer(theirs.get());
        SDL_Texture* t =
            SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, c.w, c.h);
        SDL_UpdateTexture(t, nullptr, px.data(), c.w * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        SDL_RenderCopyEx(r, t, nullptr, &c.rect, c.degrees, &c.center, c.flip);
        SDL_RenderPresent(r);
        SDL_DestroyTexture(t);
        SDL_DestroyRenderer(r);

        // Red and green each in the same place, as much of each: the same turn, flip and
        // centre. SDL rounds its turned copy's corner to whole pixels, so it may stand up to a
        // pixel and a half off the exact place, which turn_into keeps.
        struct Mass {
            double x = 0, y = 0, total = 0;
        };
        Mass ours_red, theirs_red, ours_green, theirs_green;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 160; ++x) {
                const SDL_Color a = at(ours.get(), x, y), b = at(theirs.get(), x, y);
                for (auto [m, v] : {std::pair{&ours_red, a.r},
                                    {&theirs_red, b.r},
                                    {&ours_green, a.g},
                                    {&theirs_green, b.g}}) {
                    const double w = std::max(0, v - 0x33);
                    m->x += w * x, m->y += w * y, m->total += w;
                }
            }
        for (auto [o, t] : {std::pair{ours_red, theirs_red}, {ours_green, theirs_green}}) {
            ASSERT_GT(t.total, 0);
            EXPECT_NEAR(o.total / t.total, 1, 0.1);
            EXPECT_NEAR(o.x / o.total, t.x / t.total, 1.5);
            EXPECT_NEAR(o.y / o.total, t.y / t.total, 1.5);
        }
    }
}

// A white square turned 45 degrees: solid inside, its edges shaded rather than stepped, and
// tint and fade applied as the renderer applies them.
TEST(Turn, EdgesAreSmoothAndTintAndFadeApply) {
    SKIP_WITHOUT_TURNING();
    const std::vector<std::uint32_t> white(40 * 40, 0xffffffffu);
    for (Uint32 format : {Uint32{SDL_PIXELFORMAT_RGB888}, Uint32{SDL_PIXELFORMAT_RGBA32}}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        SurfacePtr s = surface(100, 100, format);
        SurfacePtr faded = surface(100, 100, format);
        TurnSource source;
        ASSERT_TRUE(source.make(white.data(), 40, 40, format));
        turn_into(s.get(), {0, 0, 100, 100}, source, {30, 30, 40, 40}, 45, {20, 20}, SDL_FLIP_NONE,
                  {255, 255, 255, 255});
        turn_into(faded.get(), {0, 0, 100, 100}, source, {30, 30, 40, 40}, 45, {20, 20},
                  SDL_FLIP_NONE, {0, 0, 255, 128});
        const SDL_Color centre = at(s.get(), 50, 50);
        EXPECT_EQ(centre.r + centre.g + centre.b, 3 * 255);
        const SDL_Color tinted = at(faded.get(), 50, 50);  // half blue over the background
        EXPECT_NEAR(tinted.r, 0x14 / 2, 2);
        EXPECT_NEAR(tinted.b, (0x33 + 255) / 2, 2);
        // Along the row through the centre, from the background to white and back, the
        // crossings pass through shades in between.
        int shades = 0;
        for (int y = 25; y < 75; ++y)
            for (int x = 0; x < 100; ++x) {
                const int r = at(s.get(), x, y).r;
                shades += r > 0x14 + 20 && r < 235;
            }
        EXPECT_GT(shades, 50);
        EXPECT_EQ(at(s.get(), 50, 24).r, 255);   // the top corner reaches 28 px up
        EXPECT_EQ(at(s.get(), 30, 30).r, 0x14);  // the old corner is now background
    }
}

// Pictures of any size, stretched any way, turned by any angle, partly or wholly off the
// surface: only pixels inside the clip change (and no read strays, which the sanitiser sees).
TEST(Turn, StaysInsideTheClipAtEveryAngleAndSize) {
    SKIP_WITHOUT_TURNING();
    std::mt19937 random(7);
    auto uniform = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    SurfacePtr s = surface(64, 48, SDL_PIXELFORMAT_RGB888);
    const SDL_Rect clip{8, 6, 40, 30};
    for (int i = 0; i < 400; ++i) {
        const int w = uniform(1, 30), h = uniform(1, 30);
        std::vector<std::uint32_t> px(static_cast<std::size_t>(w * h));
        for (auto& p : px) p = 0xff000000u | static_cast<std::uint32_t>(random());
        TurnSource source;
        ASSERT_TRUE(source.make(px.data(), w, h, s->format->format));
        const SDL_Rect rect{uniform(-40, 60), uniform(-40, 50), uniform(1, 70), uniform(1, 70)};
        const SDL_Point center{uniform(-10, rect.w + 10), uniform(-10, rect.h + 10)};
        const double degrees = std::uniform_real_distribution<double>(-720, 720)(random);
        turn_into(s.get(), clip, source, rect, degrees, center,
                  static_cast<SDL_RendererFlip>(uniform(0, 3)), {255, 255, 255, 255});
    }
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool inside =
                x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
            if (inside) continue;
            const SDL_Color c = at(s.get(), x, y);
            ASSERT_EQ(c.r, 0x14) << x << "," << y;
            ASSERT_EQ(c.b, 0x33) << x << "," << y;
        }
}

// Unturned pictures blended four pixels at a time give what the turning path gives at 0
// degrees, for every width (the runs of four and what is left), clear, opaque and partial
// pixels, and rectangles cut by the clip.
TEST(Turn, UnturnedBlendMatchesTheTurningPath) {
    SKIP_WITHOUT_TURNING();
    std::mt19937 random(11);
    auto uniform = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    for (int i = 0; i < 60; ++i) {
        const int w = uniform(1, 13), h = uniform(1, 6);
        std::vector<std::uint32_t> px(static_cast<std::size_t>(w * h));
        for (auto& p : px) {
            const int kind = uniform(0, 2);
            const std::uint32_t a = kind == 0   ? 0
                                    : kind == 1 ? 255
                                                : static_cast<std::uint32_t>(uniform(1, 254));
            p = a << 24 | (static_cast<std::uint32_t>(random()) & 0xffffffu);
        }
        SurfacePtr blended = surface(24, 16, SDL_PIXELFORMAT_RGB888);
        SurfacePtr turned = surface(24, 16, SDL_PIXELFORMAT_RGB888);
        TurnSource source;
        ASSERT_TRUE(source.make(px.data(), w, h, blended->format->format));
        const SDL_Rect clip{2, 2, 18, 12};
        const int x = uniform(-6, 20), y = uniform(-4, 14);
        blend_into(blended.get(), clip, source, x, y, {255, 255, 255, 255});
        turn_into(turned.get(), clip, source, {x, y, w, h}, 0, {0, 0}, SDL_FLIP_NONE,
                  {255, 255, 255, 255});
        for (int py = 0; py < 16; ++py)
            for (int px_ = 0; px_ < 24; ++px_) {
                const SDL_Color a = at(blended.get(), px_, py), b = at(turned.get(), px_, py);
                ASSERT_LE(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 3)
                    << px_ << "," << py << " of a " << w << "x" << h << " picture at " << x << ","
                    << y;
            }
    }
}

TEST(Turn, RefusesFormatsItCannotBlendInto) {
    SKIP_WITHOUT_TURNING();
    const std::uint32_t px = 0xffffffffu;
    TurnSource source;
    EXPECT_FALSE(source.make(&px, 1, 1, SDL_PIXELFORMAT_RGB565));
    EXPECT_FALSE(source.make(&px, 1, 1, SDL_PIXELFORMAT_RGB24));
    EXPECT_TRUE(source.make(&px, 1, 1, SDL_PIXELFORMAT_BGRA8888));
}

}  // namespace
}  // namespace sumfall::platform::sdl
