// Font handles: constant descriptions the renderer resolves through fontconfig.
#include "lang/fonts.hpp"

#include <string_view>

namespace sumfall::lang {

namespace {
// Sizes are text heights in view units; the renderer rasterises them at the output's scale.
constexpr std::string_view latin_bold = "DejaVu Sans:style=Bold";
constexpr std::string_view latin_book = "DejaVu Sans";

constexpr rt::FontDesc latin_30{"fuente_30", "latin", latin_bold, 30};
constexpr rt::FontDesc latin_20{"fuente_20", "latin", latin_bold, 20};
constexpr rt::FontDesc latin_15{"fuente_15", "latin", latin_bold, 15};
constexpr rt::FontDesc latin_12{"fuente_12", "latin", latin_bold, 12};
constexpr rt::FontDesc latin_8{"fuente_8", "latin", latin_book, 11};

// The tutorial card writes Russian in fuente_15, and its rows are the card's longest: at 12
// units the widest still fits the card, a size above the other languages' fuente_8 rows.
constexpr rt::FontDesc cyr_30{"fuente_30_cyr", "cyrillic", latin_bold, 30};
constexpr rt::FontDesc cyr_20{"fuente_20_cyr", "cyrillic", latin_bold, 20};
constexpr rt::FontDesc cyr_15{"fuente_15_cyr", "cyrillic", latin_bold, 12};
constexpr rt::FontDesc cyr_12{"fuente_12_cyr", "cyrillic", latin_bold, 12};
constexpr rt::FontDesc cyr_8{"fuente_8_cyr", "cyrillic", latin_book, 11};

// The Japanese family takes its middle sizes crosswise: behind fuente_15 stands the 12 face,
// behind fuente_12 the 15 one. Without its package the Latin faces stand in, so a saved
// language never keeps the game from starting.
constexpr rt::FontDesc jp_30{"fuente_30_jp", "japanese", "M PLUS 1:style=Bold", 30, latin_bold};
constexpr rt::FontDesc jp_20{"fuente_20_jp", "japanese", "M PLUS 1:style=Bold", 20, latin_bold};
constexpr rt::FontDesc jp_15{"fuente_15_jp", "japanese", "M PLUS 1:style=Bold", 12, latin_bold};
constexpr rt::FontDesc jp_12{"fuente_12_jp", "japanese", "M PLUS 1:style=Bold", 15, latin_bold};
constexpr rt::FontDesc jp_8{"fuente_8_jp", "japanese", "M PLUS 1:style=Medium", 11, latin_book};

constexpr FontFamily latin{&latin_30, &latin_20, &latin_15, &latin_12, &latin_8};
constexpr FontFamily cyrillic{&cyr_30, &cyr_20, &cyr_15, &cyr_12, &cyr_8};
constexpr FontFamily japanese{&jp_30, &jp_20, &jp_15, &jp_12, &jp_8};
}  // namespace

const FontFamily& family_fonts(Family family) {
    switch (family) {
        case Family::cyrillic:
            return cyrillic;
        case Family::japanese:
            return japanese;
        case Family::latin:
            break;
    }
    return latin;
}

}  // namespace sumfall::lang
