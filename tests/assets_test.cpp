// Sprite assets: the manifest, one flat SVG per frame at the manifest's size, all drawable.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "runtime/sprites.hpp"

namespace sumfall {
namespace {

namespace fs = std::filesystem;

const fs::path asset_dir{SUMFALL_ASSET_DIR};

// Reads the bytes unchanged; a file that cannot be opened gives an empty string.
std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

// Frames count from 0, so a sprite with 2 frames has files ending in _0.svg and _1.svg. The three
// tests that touch files share this rule.
std::string frame_file(const rt::SpriteInfo& s, int frame) {
    return s.name + "_" + std::to_string(frame) + ".svg";
}

rt::SpriteSet manifest() { return rt::SpriteSet::load((asset_dir / "sprites.txt").string()); }

TEST(AssetsTest, ManifestParsesAndHoldsTheBlockSprites) {
    const rt::SpriteSet set = manifest();
    // A lower bound, so sprites can be added without changing the test, while a manifest that
    // parses to almost nothing fails.
    EXPECT_GE(set.all().size(), 40u);
    // blocks are 60-unit cells centred on their position, with a normal and a pressed frame
    for (const char* name :
         {"spr_pieza_numeros", "spr_pieza_rainbow", "spr_pieza_multiple", "spr_pieza_solida"}) {
        const rt::SpriteInfo& s = set.get(name);
        EXPECT_EQ(s.frames, 2) << name;
        EXPECT_EQ(s.width, 60) << name;
        EXPECT_EQ(s.height, 60) << name;
        EXPECT_EQ(s.origin_x, 30) << name;
        EXPECT_EQ(s.origin_y, 30) << name;
    }
}

TEST(AssetsTest, EveryFrameIsAFlatSvgOfTheManifestSize) {
    // The closing quote must follow the digits, so a value with a unit, such as width="60px", is
    // not matched and counts as missing.
    const std::regex number_attr(R"re(\b(width|height)="([0-9.]+)")re");
    const std::regex view_box(R"re(viewBox="0 0 ([0-9.]+) ([0-9.]+)")re");
    // what the SVG rasteriser cannot draw
    const char* unsupported[] = {"<text",  "<use",    "gradient", "url(",
                                 "<image", "<filter", "<pattern", "<clippath"};
    const rt::SpriteSet set = manifest();
    for (const auto& [name, s] : set.all()) {
        for (int f = 0; f < s.frames; ++f) {
            const fs::path file = asset_dir / "sprites" / frame_file(s, f);
            SCOPED_TRACE(file.string());
            ASSERT_TRUE(fs::exists(file));
            const std::string text = read_text(file);
            const auto open = text.find("<svg");
            ASSERT_NE(open, std::string::npos);
            const auto close = text.find('>', open);
            ASSERT_NE(close, std::string::npos);
            // Only the opening svg tag is searched, so the width or height of a shape inside the
            // picture is not taken for the picture's own.
            const std::string head = text.substr(open, close - open + 1);
            // No sprite size equals -1, so an absent attribute fails the comparison below. The
            // loop accepts the two attributes in either order.
            double width = -1, height = -1;
            for (auto it = std::sregex_iterator(head.begin(), head.end(), number_attr);
                 it != std::sregex_iterator(); ++it) {
                ((*it)[1] == "width" ? width : height) = std::stod((*it)[2]);
            }
            EXPECT_EQ(width, s.width);
            EXPECT_EQ(height, s.height);
            std::smatch vb;
            ASSERT_TRUE(std::regex_search(head, vb, view_box));
            // With the view box equal to the size, one unit in the drawing is one unit of the
            // sprite, with no scaling.
            EXPECT_EQ(std::stod(vb[1]), s.width);
            EXPECT_EQ(std::stod(vb[2]), s.height);
            std::string lower = text;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            for (const char* word : unsupported)
                EXPECT_EQ(lower.find(word), std::string::npos) << word;
        }
    }
}

// The reverse of the test before: that one goes from manifest to files, this one from files to
// manifest, so a frame left behind after a sprite is renamed or shortened is found.
TEST(AssetsTest, EverySpriteFileBelongsToASpriteFrame) {
    std::set<std::string> expected;
    const rt::SpriteSet set = manifest();
    for (const auto& [name, s] : set.all()) {
        for (int f = 0; f < s.frames; ++f) expected.insert(frame_file(s, f));
    }
    for (const auto& entry : fs::directory_iterator(asset_dir / "sprites")) {
        EXPECT_TRUE(expected.count(entry.path().filename().string()))
            << entry.path() << " is not a frame of any sprite in the manifest";
    }
}

// Through the same rasteriser as the game: every frame loads and draws something.
TEST(AssetsTest, EveryFrameRasterisesToVisiblePixels) {
    const rt::SpriteSet set = manifest();
    for (const auto& [name, s] : set.all()) {
        for (int f = 0; f < s.frames; ++f) {
            const fs::path file = asset_dir / "sprites" / frame_file(s, f);
            SCOPED_TRACE(file.string());
            SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
            ASSERT_NE(rw, nullptr);
            SDL_Surface* raw =
                IMG_LoadSizedSVG_RW(rw, static_cast<int>(s.width), static_cast<int>(s.height));
            // The sized SVG loader leaves the stream open, so it is closed here, before the
            // assertion can leave the test.
            SDL_RWclose(rw);
            ASSERT_NE(raw, nullptr) << IMG_GetError();
            // RGBA32 puts the bytes in the order red, green, blue, alpha on any machine, so alpha
            // is at offset 3 below.
            SDL_Surface* img = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
            ASSERT_NE(img, nullptr);
            EXPECT_EQ(img->w, static_cast<int>(s.width));
            EXPECT_EQ(img->h, static_cast<int>(s.height));
            int visible = 0;
            for (int y = 0; y < img->h; ++y) {
                // Rows are stepped by pitch, their length in bytes, which may be more than 4 times
                // the width.
                const auto* row = static_cast<const Uint8*>(img->pixels) + y * img->pitch;
                // Adds 1 for each pixel with alpha above 24, so very faint ones do not count.
                for (int x = 0; x < img->w; ++x) visible += row[4 * x + 3] > 24;
            }
            SDL_FreeSurface(img);
            // More than one percent must show: a 60 by 60 frame has 3600 pixels, so at least 37 of
            // them.
            EXPECT_GT(visible, static_cast<int>(s.width * s.height) / 100)
                << "frame draws (almost) nothing";
        }
    }
}

}  // namespace
}  // namespace sumfall
