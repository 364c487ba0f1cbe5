// The images the blocks are drawn with: one list for the board, its previews and the lab.
#pragma once

#include <string_view>

namespace sumfall::looks {

inline constexpr std::string_view spr_pieza_numeros = "spr_pieza_numeros";    // plain
inline constexpr std::string_view spr_pieza_rainbow = "spr_pieza_rainbow";    // red
inline constexpr std::string_view spr_pieza_multiple = "spr_pieza_multiple";  // multiplier
inline constexpr std::string_view spr_pieza_solida = "spr_pieza_solida";      // solid

}  // namespace sumfall::looks
