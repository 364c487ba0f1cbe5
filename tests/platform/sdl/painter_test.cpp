// The SDL renderer through its offscreen screenshot: placement, colours, text centring, fonts.
#include "platform/sdl/painter.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "platform/raster_cache.hpp"
#include "platform/sdl/fonts.hpp"
#include "platform/sdl/sdl_platform.hpp"

namespace fs = std::filesystem;
using namespace sumfall;
using platform::sdl::save_screenshot;

namespace {

struct Rgb {
    int r, g, b;
};

// A scratch asset folder with two flat sprites of our own.
class SdlRender : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        dir_ = fs::temp_directory_path() / ("sumfall_sdl_render_" + std::to_string(getpid()));
        fs::create_directories(dir_ / "sprites");
        // A square of one colour, origin in its middle.
        write(
            "sprites/spr_square_0.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40" viewBox="0 0 40 40">)"
            R"(<rect width="40" height="40" fill="#ffffff"/></svg>)");
        // An arrow-like bar: red half at its origin (left middle), green half beyond.
        write(
            "sprites/spr_arrow_0.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">)"
            R"(<rect width="20" height="20" fill="#ff0000"/>)"
            R"(<rect x="20" width="20" height="20" fill="#00ff00"/></svg>)");
        sprites_.add({"spr_square", 1, 40, 40, 20, 20});
        sprites_.add({"spr_arrow", 1, 40, 20, 0, 10});
    }
    void TearDown() override { fs::remove_all(dir_); }

    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
    }

    // Renders `list` and reads the PNG back.
    SDL_Surface* shoot(const rt::DrawList& list, double scale = 1, double vx = 0, double vy = 0) {
        const std::string png = (dir_ / "shot.png").string();
        std::string error;
        EXPECT_TRUE(save_screenshot(list, vx, vy, sprites_, dir_.string(), png, scale, &error))
            << error;
        SDL_Surface* loaded = IMG_Load(png.c_str());
        EXPECT_NE(loaded, nullptr) << IMG_GetError();
        if (!loaded) return nullptr;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        surfaces_.emplace_back(rgba, SDL_FreeSurface);
        return rgba;
    }

    static Rgb at(SDL_Surface* s, int x, int y) {
        const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }

    fs::path dir_;
    rt::SpriteSet sprites_;
    std::vector<std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>> surfaces_;
};

#define EXPECT_RGB(s, x, y, R, G, B)                           \
    do {                                                       \
        const Rgb c_ = at(s, x, y);                            \
        EXPECT_NEAR(c_.r, R, 3) << "at " << (x) << "," << (y); \
        EXPECT_NEAR(c_.g, G, 3) << "at " << (x) << "," << (y); \
        EXPECT_NEAR(c_.b, B, 3) << "at " << (x) << "," << (y); \
    } while (0)

constexpr rt::FontDesc font_20{"fuente_20", "latin", "DejaVu Sans:style=Bold", 20};

}  // namespace

// Rectangles, bars, tinted and faded sprites, rotation and flips about the origin, the view
// offset, at several output scales.
TEST_F(SdlRender, ScreenshotPlacesEveryKindOfOpAtEveryScale) {
    rt::DrawList list;
    list.ops.push_back(rt::RectOp{10, 110, 110, 160, {200, 30, 30}, 1});
    list.ops.push_back(rt::RectOp{10, 170, 110, 220, {255, 255, 255}, 0.5});
    list.ops.push_back(rt::BarOp{10, 300, 210, 340, 150.0 / 2, {0, 0, 0}, {0, 200, 0}, 1});
    list.ops.push_back(rt::BarOp{10, 360, 210, 380, 250, {0, 0, 0}, {0, 0, 200}, 1});
    rt::SpriteOp square{"spr_square", 0, 300, 200};
    square.tint = {0, 0, 255};
    list.ops.push_back(square);
    rt::SpriteOp corner{"spr_square", 0, 400, 300};
    corner.from_corner = true;
    list.ops.push_back(corner);
    rt::SpriteOp up{"spr_arrow", 0, 100, 600};
    up.angle = 90;  // counterclockwise: the arrow points up the screen
    list.ops.push_back(up);
    rt::SpriteOp back{"spr_arrow", 0, 300, 600};
    back.xscale = -1;  // mirrored about its origin: it points left
    list.ops.push_back(back);

    for (double scale : {1.0, 2.0, 0.75}) {
        SCOPED_TRACE(scale);
        // Content is drawn 100 units down, and the view looks 100 units down too.
        rt::DrawList shifted = list;
        for (auto& op : shifted.ops) {
            std::visit(
                [](auto& o) {
                    if constexpr (requires { o.y1; }) {
                        o.y1 += 100;
                        o.y2 += 100;
                    } else {
                        o.y += 100;
                    }
                },
                op);
        }
        SDL_Surface* s = shoot(shifted, scale, 0, 100);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, static_cast<int>(480 * scale));
        EXPECT_EQ(s->h, static_cast<int>(800 * scale));
        auto px = [&](double v) { return static_cast<int>(v * scale); };

        EXPECT_RGB(s, px(5), px(5), 0x14, 0x1b, 0x33);  // background
        EXPECT_RGB(s, px(60), px(135), 200, 30, 30);    // rectangle
        EXPECT_RGB(s, px(60), px(195), (0x14 + 255) / 2, (0x1b + 255) / 2, (0x33 + 255) / 2);
        EXPECT_RGB(s, px(100), px(320), 0, 200, 0);  // bar fill, 75%
        EXPECT_RGB(s, px(155), px(320), 0, 200, 0);
        EXPECT_RGB(s, px(165), px(320), 0, 0, 0);    // bar background
        EXPECT_RGB(s, px(205), px(370), 0, 0, 200);  // clamped to 100%
        EXPECT_RGB(s, px(300), px(200), 0, 0, 255);  // tinted, centred
        EXPECT_RGB(s, px(283), px(183), 0, 0, 255);
        EXPECT_RGB(s, px(277), px(200), 0x14, 0x1b, 0x33);
        EXPECT_RGB(s, px(435), px(335), 255, 255, 255);  // from its corner
        EXPECT_RGB(s, px(395), px(320), 0x14, 0x1b, 0x33);
        EXPECT_RGB(s, px(100), px(590), 255, 0, 0);         // rotated: red at origin
        EXPECT_RGB(s, px(100), px(570), 0, 255, 0);         //   green above
        EXPECT_RGB(s, px(120), px(600), 0x14, 0x1b, 0x33);  //   nothing to the right
        EXPECT_RGB(s, px(290), px(600), 255, 0, 0);         // mirrored: red at origin
        EXPECT_RGB(s, px(270), px(600), 0, 255, 0);         //   green to the left
        EXPECT_RGB(s, px(310), px(600), 0x14, 0x1b, 0x33);
    }
}

// Text is centred on its point both ways and is crisp (fully lit pixels) at 2x as at 1x.
TEST_F(SdlRender, TextIsCentredOnItsPoint) {
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        rt::DrawList list;
        list.ops.push_back(rt::TextOp{"Level 12", &font_20, 240, 400, {255, 255, 0}, 1});
        SDL_Surface* s = shoot(list, scale);
        ASSERT_NE(s, nullptr);
        int left = s->w, right = -1, top = s->h, bottom = -1, lit = 0;
        for (int y = 0; y < s->h; ++y) {
            for (int x = 0; x < s->w; ++x) {
                const Rgb c = at(s, x, y);
                if (c.r == 0x14 && c.g == 0x1b && c.b == 0x33) continue;
                EXPECT_LE(c.b, 0x33 + 1) << "yellow text only";
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                lit += c.r > 250 && c.g > 250;
            }
        }
        ASSERT_GE(right, 0) << "no text drawn";
        EXPECT_NEAR((left + right) / 2.0, 240 * scale, 2 * scale);
        // The ink sits within the line box, which is what is centred: allow for descent.
        EXPECT_NEAR((top + bottom) / 2.0, 400 * scale, 5 * scale);
        EXPECT_GT(right - left, 60 * scale);
        EXPECT_LT(bottom - top, 30 * scale);
        EXPECT_GT(lit, 50 * scale * scale);
    }
}

// A missing sprite is said once, by name, and the rest of the picture is still drawn.
TEST_F(SdlRender, MissingSpriteFileIsToldOnceAndLeftOut) {
    sprites_.add({"spr_gone", 2, 10, 10, 0, 0});
    rt::DrawList list;
    list.ops.push_back(rt::SpriteOp{"spr_gone", 1, 10, 10});
    list.ops.push_back(rt::SpriteOp{"spr_gone", 1, 30, 10});
    list.ops.push_back(rt::SpriteOp{"spr_square", 0, 240, 400});
    testing::internal::CaptureStderr();
    SDL_Surface* s = shoot(list);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(s, nullptr);
    EXPECT_RGB(s, 240, 400, 255, 255, 255);
    EXPECT_NE(said.find("sprites/spr_gone_1.svg"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// A family without its package: one line naming the package, its fallback face draws the
// text. Without a fallback the error stands.
TEST_F(SdlRender, MissingFontFamilyFallsBackWithOneLine) {
    constexpr rt::FontDesc missing{"fuente_20_jp", "japanese", "M PLUS Imaginary:style=Bold", 20,
                                   "DejaVu Sans:style=Bold"};
    constexpr rt::FontDesc missing_for_good{"fuente_20", "latin", "DejaVu Imaginary", 20};
    rt::DrawList list;
    list.ops.push_back(rt::TextOp{"Level 1", &missing, 240, 400, rt::white, 1});
    list.ops.push_back(rt::TextOp{"Level 2", &missing, 240, 500, rt::white, 1});
    testing::internal::CaptureStderr();
    SDL_Surface* s = shoot(list);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(s, nullptr);
    int lit = 0;
    for (int y = 380; y < 420; ++y)
        for (int x = 180; x < 300; ++x) lit += at(s, x, y).r > 200;
    EXPECT_GT(lit, 50);
    EXPECT_NE(said.find("fonts-mplus"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    list.ops.push_back(rt::TextOp{"Level 3", &missing_for_good, 240, 600, rt::white, 1});
    EXPECT_THROW(save_screenshot(list, 0, 0, sprites_, dir_.string(), (dir_ / "x.png").string()),
                 std::runtime_error);
}

// The raster cache: a second painter loads what the first stored (a planted file shows it is
// read), and a corrupt file or a cache folder that cannot be made never spoils the picture.
TEST_F(SdlRender, SpriteCacheIsLoadedAndNeverTrusted) {
    const fs::path cache = dir_ / "cache";
    rt::DrawList list;
    list.ops.push_back(rt::SpriteOp{"spr_square", 0, 240, 400});
    auto paint = [&](const fs::path& folder) {
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, 480, 800, 32, SDL_PIXELFORMAT_RGBA32);
        surfaces_.emplace_back(surface, SDL_FreeSurface);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
        {
            platform::sdl::Painter painter(renderer, sprites_, dir_.string(), folder.string());
            painter.paint(list, 0, 0, platform::Geometry::fit(480, 800));
            SDL_RenderPresent(renderer);
        }
        SDL_DestroyRenderer(renderer);
        return surface;
    };
    EXPECT_RGB(paint(cache), 240, 400, 255, 255, 255);
    std::vector<fs::path> stored;
    for (const auto& entry : fs::directory_iterator(cache)) stored.push_back(entry.path());
    ASSERT_EQ(stored.size(), 1u);

    // Plant green pixels under the square's key: the next paint must show them.
    std::ifstream svg(dir_ / "sprites/spr_square_0.svg", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(svg)), {});
    const platform::RasterCache raster(cache.string());
    platform::RasterCache::Image green{40, 40, std::vector<std::uint32_t>(40 * 40, 0xff00ff00u)};
    raster.store(platform::content_hash(text), 40, 40, green);
    EXPECT_RGB(paint(cache), 240, 400, 0, 255, 0);

    // A file cut short, then one of garbage: both are rasterised afresh.
    fs::resize_file(stored[0], fs::file_size(stored[0]) - 7);
    EXPECT_RGB(paint(cache), 240, 400, 255, 255, 255);
    std::ofstream(stored[0], std::ios::binary | std::ios::trunc) << "not pixels at all";
    EXPECT_RGB(paint(cache), 240, 400, 255, 255, 255);
    EXPECT_TRUE(raster.load(platform::content_hash(text), 40, 40).has_value());  // restored

    // A cache "folder" that is a file: no cache, same picture.
    std::ofstream(dir_ / "plain_file") << "x";
    EXPECT_RGB(paint(dir_ / "plain_file"), 240, 400, 255, 255, 255);
}

// Sizes a window passes through while its edge is dragged are not written to the disk: only
// the one it settles on, when the painter goes.
TEST_F(SdlRender, SpriteCacheKeepsOnlyTheSizeSettledOn) {
    const fs::path cache = dir_ / "cache";
    rt::DrawList list;
    list.ops.push_back(rt::SpriteOp{"spr_square", 0, 240, 400});
    list.ops.push_back(rt::SpriteOp{"spr_arrow", 0, 100, 100});
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 960, 1600, 32, SDL_PIXELFORMAT_RGBA32);
    surfaces_.emplace_back(surface, SDL_FreeSurface);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        platform::sdl::Painter painter(renderer, sprites_, dir_.string(), cache.string());
        for (int width : {480, 500, 520, 540, 960})
            painter.paint(list, 0, 0, platform::Geometry::fit(width, width * 5 / 3));
        EXPECT_FALSE(fs::exists(cache));
    }
    SDL_DestroyRenderer(renderer);
    std::vector<std::string> sizes;  // the part of each name after the content hash
    for (const auto& entry : fs::directory_iterator(cache)) {
        const std::string name = entry.path().filename().string();
        sizes.push_back(name.substr(name.find('-')));
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<std::string>{"-80x40.px", "-80x80.px"}));
}

TEST_F(SdlRender, UnwritablePngIsReportedNotThrown) {
    const std::pair<std::string, std::string> cases[] = {
        {(dir_ / "no/such/folder/x.png").string(), "No such file or directory"},
        {"/dev/full", "No space left on device"},  // as a full disk
    };
    for (const auto& [path, reason] : cases) {
        std::string error;
        EXPECT_FALSE(save_screenshot({}, 0, 0, sprites_, dir_.string(), path, 1, &error));
        EXPECT_NE(error.find("cannot write '" + path + "': " + reason), std::string::npos) << error;
    }
}

// Our faces resolve to files; a missing family never falls back to some other face.
TEST(SdlFonts, ResolvesInstalledFacesAndNamesThePackageOfMissingOnes) {
    platform::sdl::FontFiles files;
    for (const char* pattern : {"DejaVu Sans:style=Bold", "DejaVu Sans", "M PLUS 1:style=Bold"}) {
        const std::string& file = files.resolve(pattern);
        EXPECT_TRUE(fs::exists(file)) << pattern << " -> " << file;
    }
    struct Case {
        const char* pattern;
        const char* package;
    };
    for (const Case& c :
         {Case{"Nonesuch Grotesk:style=Bold", ""}, Case{"DejaVu Imaginary", "fonts-dejavu-core"},
          Case{"M PLUS Imaginary", "fonts-mplus"}}) {
        try {
            files.resolve(c.pattern);
            ADD_FAILURE() << c.pattern << " resolved";
        } catch (const std::runtime_error& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find(c.pattern), std::string::npos) << msg;
            if (*c.package) {
                EXPECT_NE(msg.find(c.package), std::string::npos) << msg;
            }
        }
    }
}

// The cache's files damaged so that each header claims a 8192x8192 image: under a memory
// limit the window still starts, draws and goes (the sprites rasterised on helper threads
// read the files there), rather than dying of the memory the headers asked for.
TEST(SdlRenderCache, DamagedHeadersCostNoMemoryAtStart) {
    const fs::path dir = fs::temp_directory_path() / ("sumfall_cache_start_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string common = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_CACHE_HOME='" +
                               (dir / "cache").string() + "' '" SUMFALL_BINARY "' --save-dir '" +
                               (dir / "save").string() + "' --frames 20 --seed 1 2>'" +
                               (dir / "err.txt").string() + "'";
    ASSERT_EQ(std::system(common.c_str()), 0);
    int damaged = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "cache")) {
        if (entry.path().extension() != ".px") continue;
        std::string header(40, '\0');
        std::ifstream(entry.path(), std::ios::binary).read(header.data(), 40);
        const std::uint32_t big = 8192;
        std::memcpy(header.data() + 16, &big, 4);  // the image's width and height
        std::memcpy(header.data() + 20, &big, 4);
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << header << "xyz";
        ++damaged;
    }
    ASSERT_GE(damaged, 2) << "the title's sprites were not cached";
#if defined(__SANITIZE_ADDRESS__)
    const std::string limited = "ASAN_OPTIONS=detect_leaks=0:max_allocation_size_mb=64 " + common;
#else
    const std::string limited = "ulimit -v 300000; " + common;
#endif
    const int status = std::system(limited.c_str());
    std::ifstream err(dir / "err.txt");
    const std::string text((std::istreambuf_iterator<char>(err)), {});
    EXPECT_EQ(status, 0) << text;
    fs::remove_all(dir);
}
