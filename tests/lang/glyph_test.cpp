// Every text the game can draw has its glyphs in the faces of its language's font family: the
// string table, the dialogs and exit button, the more-games, title and rating labels, and the
// signs every family must hold.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lang/fonts.hpp"
#include "lang/languages.hpp"
#include "lang/strings.hpp"
#include "outreach/links.hpp"
#include "outreach/settings.hpp"
#include "platform/sdl/fonts.hpp"
#include "screens/device_keys.hpp"
#include "state/game_state.hpp"

namespace sumfall {
namespace {

using lang::Family;

// Code points of UTF-8 text; an ill-formed sequence fails the test.
std::vector<char32_t> code_points(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int n = b < 0x80           ? 1
                      : (b >> 5) == 0x6  ? 2
                      : (b >> 4) == 0xE  ? 3
                      : (b >> 3) == 0x1E ? 4
                                         : 0;
        if (n == 0 || i + n > s.size()) {
            ADD_FAILURE() << "ill-formed UTF-8 in \"" << s << "\"";
            return out;
        }
        char32_t cp = n == 1 ? b : b & (0x7F >> n);
        for (int k = 1; k < n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c >> 6) != 0x2) {
                ADD_FAILURE() << "ill-formed UTF-8 in \"" << s << "\"";
                return out;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(n);
    }
    return out;
}

std::string hex(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

// Short texts that entities choose by language themselves, read from their own tables.
using ShortText = std::string_view (*)(int language);
const std::map<std::string_view, ShortText> short_texts{
    {"exit dialog question", screens::exit_question},
    {"back-to-menu question", screens::menu_question},
    {"yes", screens::yes_label},
    {"no", screens::no_label},
    {"exit button", screens::exit_button_label},
    {"more-games button", [](int id) { return outreach::texts_for(id).more_games_label; }},
    {"more-games title", [](int id) { return outreach::texts_for(id).more_games_title; }},
    {"rating button", [](int id) { return outreach::texts_for(id).rating_label; }},
};

// Signs and letters each family must hold beyond the texts: numbers, "x" counts, the
// completion figures ("12.5%", "-3").
constexpr std::string_view every_family = "0123456789 x%.-";
const std::map<Family, std::string> family_glyphs{
    {Family::latin,
     std::string(every_family) +
         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!',?ßàáãäçéêìíîóöüğış"},
    {Family::cyrillic, std::string(every_family) + "ВЖКСабвгдежзийклмнопрстухцчшыьюя!,?"},
    {Family::japanese, std::string(every_family) + "!?"},
};

class Glyphs : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    static void TearDownTestSuite() { TTF_Quit(); }

    // Each distinct face of a family (the five handles may share one).
    std::vector<std::pair<std::string, TTF_Font*>> faces(Family family) {
        const lang::FontFamily& f = lang::family_fonts(family);
        std::vector<std::pair<std::string, TTF_Font*>> out;
        std::set<std::string> seen;
        for (rt::Font handle : {f.fuente_30, f.fuente_20, f.fuente_15, f.fuente_12, f.fuente_8}) {
            const std::string file = files_.resolve(handle->pattern);
            if (!seen.insert(file).second) continue;
            TTF_Font* font = TTF_OpenFont(file.c_str(), 20);
            EXPECT_NE(font, nullptr) << file << ": " << TTF_GetError();
            if (font) {
                opened_.push_back(font);
                out.emplace_back(std::string(handle->pattern) + " (" + file + ")", font);
            }
        }
        return out;
    }

    void TearDown() override {
        for (TTF_Font* f : opened_) TTF_CloseFont(f);
    }

    // Fails once per missing glyph, naming the text, the character and the face.
    void expect_drawable(Family family, std::string_view what, std::string_view text) {
        if (cache_.find(family) == cache_.end()) cache_[family] = faces(family);
        for (auto& [name, font] : cache_[family])
            for (char32_t cp : code_points(text))
                EXPECT_TRUE(TTF_GlyphIsProvided32(font, static_cast<Uint32>(cp)))
                    << what << " \"" << text << "\": " << hex(cp) << " missing in " << name;
    }

    platform::sdl::FontFiles files_;
    std::vector<TTF_Font*> opened_;
    std::map<Family, std::vector<std::pair<std::string, TTF_Font*>>> cache_;
};

TEST_F(Glyphs, EveryStringOfEveryLanguageInItsFamily) {
    for (int id = 0; id < lang::language_count; ++id) {
        const Family family = *lang::family_of(id);
        for (std::size_t k = 0; k < lang::text_count; ++k) {
            const auto key = static_cast<lang::Text>(k);
            expect_drawable(
                family, std::string(lang_field_name(key)) + " of language " + std::to_string(id),
                lang::text(id, key));
        }
    }
}

TEST_F(Glyphs, ShortTextsOfDialogsButtonsAndLabels) {
    for (auto& [what, text_of] : short_texts)
        for (int id = 0; id < lang::language_count; ++id)
            expect_drawable(*lang::family_of(id),
                            std::string(what) + " of language " + std::to_string(id), text_of(id));
}

TEST_F(Glyphs, SignsAndLettersEachFamilyMustHold) {
    for (auto& [family, glyphs] : family_glyphs) {
        expect_drawable(family, "family glyphs", glyphs);
        // The more-games caption is drawn in whatever family the language chose.
        expect_drawable(family, "more-games caption", outreach::settings::caption);
    }
    // Japanese shows the English texts: every letter they use.
    std::string english;
    for (std::size_t k = 0; k < lang::text_count; ++k)
        english += lang::text(0, static_cast<lang::Text>(k));
    expect_drawable(Family::japanese, "English letters", english);
}

TEST_F(Glyphs, TheCheckSeesAMissingGlyph) {
    // A kana is in no Latin face: the check above would report it.
    for (auto& [name, font] : faces(Family::latin))
        EXPECT_FALSE(TTF_GlyphIsProvided32(font, 0x3042)) << name;
}

TEST(GlyphsCheck, CodePointsDecodeUtf8) {
    EXPECT_EQ(code_points("aß"), (std::vector<char32_t>{U'a', U'ß'}));
    EXPECT_EQ(code_points("ğя"), (std::vector<char32_t>{0x11F, 0x44F}));
    EXPECT_EQ(code_points("\xE2\x82\xAC"), (std::vector<char32_t>{0x20AC}));
}

}  // namespace
}  // namespace sumfall
