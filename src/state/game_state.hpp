// GameState: the one record of game-wide state, read and written by field name.
#pragma once

#include <string>
#include <string_view>

#include "lang/strings.hpp"
#include "runtime/draw_list.hpp"
#include "runtime/events.hpp"

namespace sumfall {

struct GameState {
    // Progress and settings, kept in the save file.
    int mundo_01 = 101, mundo_02 = 201, mundo_03 = 301, mundo_04 = 401, mundo_05 = 501,
        mundo_06 = 601, mundo_07 = 701, mundo_08 = 801, mundo_09 = 901, mundo_10 = 1001,
        mundo_11 = 1101, mundo_12 = 1201, mundo_13 = 1301, mundo_14 = 1401, mundo_15 = 1501,
        mundo_16 = 1601, mundo_17 = 1701, mundo_18 = 1801, mundo_19 = 1901, mundo_20 = 2001;
    int language = 0;
    int intersticial = 0;
    int stage = 1;

    // Level choice: 1 until a level is chosen.
    int nivel = 1;

    // The level in play: order slots 1..5 (target, count), moves left and the drag lock.
    int numero_final_01 = 0, numero_final_02 = 0, numero_final_03 = 0, numero_final_04 = 0,
        numero_final_05 = 0;
    int numero_veces_01 = 0, numero_veces_02 = 0, numero_veces_03 = 0, numero_veces_04 = 0,
        numero_veces_05 = 0;
    int contadores = 0;
    int bloqueo = 0;

    // Font handles of the chosen family (the Latin family until a language routine runs).
    rt::Font fuente_30 = nullptr, fuente_20 = nullptr, fuente_15 = nullptr, fuente_12 = nullptr,
             fuente_8 = nullptr;

    // The nineteen texts of the chosen language.
    std::string lang_movimientos, lang_nivel, lang_pedidos, lang_tocar_para_empezar,
        lang_select_stage, lang_nivel_muerto, lang_finish_stage, lang_tuto_00A, lang_tuto_00B,
        lang_tuto_01, lang_tuto_02, lang_tuto_03, lang_tuto_04, lang_select_world,
        lang_dificultad_facil, lang_dificultad_normal, lang_dificultad_dificil,
        lang_error_internet_1, lang_error_internet_2;

    // The banner ad unit id of the latest ad-service initialisation.
    std::string bannerId;

    // A fresh record: the defaults above, the Latin fonts and the English texts, so that a
    // screen entered directly (tests, --start) already speaks.
    GameState();

    // The title screen's defaults: Latin fonts, nivel 1, stage 1, language 0, intersticial 0
    // and every world at its first level. Strings, the level in play and bannerId stay.
    void write_defaults();

    // Numbered fields: world progress nn = 1..20, order slot k = 1..5.
    int& mundo(int nn);
    int& numero_final(int k);
    int& numero_veces(int k);

    // The numeric fields and bannerId, by name, for the trace.
    void describe(rt::FieldSink& out) const;
    // Sets a numeric field (or bannerId) by name; false for an unknown field or a bad value.
    bool set_field(std::string_view name, std::string_view value);
};

// The `lang_` field name of a text key, e.g. "lang_tuto_00A".
std::string_view lang_field_name(lang::Text key);

// Puts all nineteen texts of language `id` into the `lang_` fields; an id of no language
// reads English.
void set_strings(GameState& state, int id);

}  // namespace sumfall
