// The three font families and their five text-size handles.
#pragma once

#include "runtime/draw_list.hpp"

namespace sumfall::lang {

enum class Family { latin, cyrillic, japanese };

struct FontFamily {
    rt::Font fuente_30, fuente_20, fuente_15, fuente_12, fuente_8;
};

const FontFamily& family_fonts(Family family);

}  // namespace sumfall::lang
