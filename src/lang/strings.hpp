// The string table: the nineteen localised texts of every language, keyed by an enum.
#pragma once

#include <cstddef>
#include <string_view>

#include "lang/languages.hpp"

namespace sumfall::lang {

enum class Text : std::size_t {
    movimientos,
    nivel,
    pedidos,
    tocar_para_empezar,
    select_stage,
    nivel_muerto,
    finish_stage,
    tuto_00A,
    tuto_00B,
    tuto_01,
    tuto_02,
    tuto_03,
    tuto_04,
    select_world,
    dificultad_facil,
    dificultad_normal,
    dificultad_dificil,
    error_internet_1,
    error_internet_2,
    count
};

inline constexpr std::size_t text_count = static_cast<std::size_t>(Text::count);
// The text of `key` in language `id`; Japanese and an id of no language give the English text.
std::string_view text(int id, Text key);

}  // namespace sumfall::lang
