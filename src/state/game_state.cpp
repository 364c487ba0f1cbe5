// GameState: defaults, numbered-field access and access by name for the trace and --set.
#include "state/game_state.hpp"

#include <array>
#include <charconv>
#include <stdexcept>
#include <utility>

#include "lang/fonts.hpp"
#include "state/levels.hpp"

namespace sumfall {

namespace {
using IntField = int GameState::*;

// Every numeric field in trace order.
constexpr std::array<std::pair<std::string_view, IntField>, 36> int_fields{{
    {"nivel", &GameState::nivel},
    {"language", &GameState::language},
    {"stage", &GameState::stage},
    {"intersticial", &GameState::intersticial},
    {"bloqueo", &GameState::bloqueo},
    {"contadores", &GameState::contadores},
    {"mundo_01", &GameState::mundo_01},
    {"mundo_02", &GameState::mundo_02},
    {"mundo_03", &GameState::mundo_03},
    {"mundo_04", &GameState::mundo_04},
    {"mundo_05", &GameState::mundo_05},
    {"mundo_06", &GameState::mundo_06},
    {"mundo_07", &GameState::mundo_07},
    {"mundo_08", &GameState::mundo_08},
    {"mundo_09", &GameState::mundo_09},
    {"mundo_10", &GameState::mundo_10},
    {"mundo_11", &GameState::mundo_11},
    {"mundo_12", &GameState::mundo_12},
    {"mundo_13", &GameState::mundo_13},
    {"mundo_14", &GameState::mundo_14},
    {"mundo_15", &GameState::mundo_15},
    {"mundo_16", &GameState::mundo_16},
    {"mundo_17", &GameState::mundo_17},
    {"mundo_18", &GameState::mundo_18},
    {"mundo_19", &GameState::mundo_19},
    {"mundo_20", &GameState::mundo_20},
    {"numero_final_01", &GameState::numero_final_01},
    {"numero_final_02", &GameState::numero_final_02},
    {"numero_final_03", &GameState::numero_final_03},
    {"numero_final_04", &GameState::numero_final_04},
    {"numero_final_05", &GameState::numero_final_05},
    {"numero_veces_01", &GameState::numero_veces_01},
    {"numero_veces_02", &GameState::numero_veces_02},
    {"numero_veces_03", &GameState::numero_veces_03},
    {"numero_veces_04", &GameState::numero_veces_04},
    {"numero_veces_05", &GameState::numero_veces_05},
}};
// Positions in int_fields where the numbered runs begin: six single fields take 0..5, the twenty
// worlds 6..25, the five targets 26..30 and the five counts 31..35. Adding or moving a table row
// shifts these, and the accessors below would then reach the wrong field without any error.
constexpr std::size_t first_mundo = 6, first_final = 26, first_veces = 31;

// Ties a text's name to the member that stores it. A row's position in text_fields is the numeric
// value of its lang::Text key.
struct TextField {
    std::string_view name;
    std::string GameState::*member;
};

// The field each text key fills, in key order.
constexpr std::array<TextField, lang::text_count> text_fields{{
    {"lang_movimientos", &GameState::lang_movimientos},
    {"lang_nivel", &GameState::lang_nivel},
    {"lang_pedidos", &GameState::lang_pedidos},
    {"lang_tocar_para_empezar", &GameState::lang_tocar_para_empezar},
    {"lang_select_stage", &GameState::lang_select_stage},
    {"lang_nivel_muerto", &GameState::lang_nivel_muerto},
    {"lang_finish_stage", &GameState::lang_finish_stage},
    {"lang_tuto_00A", &GameState::lang_tuto_00A},
    {"lang_tuto_00B", &GameState::lang_tuto_00B},
    {"lang_tuto_01", &GameState::lang_tuto_01},
    {"lang_tuto_02", &GameState::lang_tuto_02},
    {"lang_tuto_03", &GameState::lang_tuto_03},
    {"lang_tuto_04", &GameState::lang_tuto_04},
    {"lang_select_world", &GameState::lang_select_world},
    {"lang_dificultad_facil", &GameState::lang_dificultad_facil},
    {"lang_dificultad_normal", &GameState::lang_dificultad_normal},
    {"lang_dificultad_dificil", &GameState::lang_dificultad_dificil},
    {"lang_error_internet_1", &GameState::lang_error_internet_1},
    {"lang_error_internet_2", &GameState::lang_error_internet_2},
}};

// An array with too few rows fills the rest with an empty name and a null member, which this finds
// at compile time. It can't notice two rows in the wrong order, so that order has to be kept by
// hand.
consteval bool every_text_field_listed() {
    for (const TextField& f : text_fields) {
        if (f.name.empty() || f.member == nullptr) return false;
    }
    return true;
}
static_assert(every_text_field_listed(), "every text key needs its lang_ field");
}  // namespace

// The cast to an unsigned type lets one comparison reject values on both sides of the range, as a
// negative one turns into a huge index. Such a key gives an empty view.
std::string_view lang_field_name(lang::Text key) {
    const auto k = static_cast<std::size_t>(key);
    return k < lang::text_count ? text_fields[k].name : std::string_view{};
}

// Changes the texts alone: neither state.language nor the fonts follow, so a full change of
// language goes through the language routines.
void set_strings(GameState& state, int id) {
    for (std::size_t k = 0; k < lang::text_count; ++k)
        state.*text_fields[k].member = lang::text(id, static_cast<lang::Text>(k));
}

// write_defaults leaves the strings alone, so the English texts have to be filled in separately
// here.
GameState::GameState() {
    write_defaults();
    set_strings(*this, lang::id_of(lang::Language::english));
}

void GameState::write_defaults() {
    const auto& latin = lang::family_fonts(lang::Family::latin);
    fuente_30 = latin.fuente_30;
    fuente_20 = latin.fuente_20;
    fuente_15 = latin.fuente_15;
    fuente_12 = latin.fuente_12;
    fuente_8 = latin.fuente_8;
    nivel = 1;
    stage = 1;
    language = 0;
    intersticial = 0;
    // Runs over all twenty stored worlds, not just the twelve of world_count, since the record and
    // the save file hold twenty. World 3 gets 301 and world 20 gets 2001.
    for (int nn = 1; nn <= 20; ++nn) mundo(nn) = first_level(nn);
}

// Returns a reference into this record, so callers can assign through it. World 1 maps to row 6
// and world 20 to row 25. The range check must stay ahead of the lookup, because 21 would land on
// row 26, which is numero_final_01.
int& GameState::mundo(int nn) {
    if (nn < 1 || nn > 20) throw std::out_of_range("mundo_" + std::to_string(nn));
    return this->*int_fields[first_mundo + static_cast<std::size_t>(nn - 1)].second;
}

// Slot 1 is row 26 and slot 5 is row 30; without the check, slot 6 would alias numero_veces_01.
int& GameState::numero_final(int k) {
    if (k < 1 || k > 5) throw std::out_of_range("numero_final slot");
    return this->*int_fields[first_final + static_cast<std::size_t>(k - 1)].second;
}

// Slot 5 is row 35, the last of the table, so a larger slot would read past its end.
int& GameState::numero_veces(int k) {
    if (k < 1 || k > 5) throw std::out_of_range("numero_veces slot");
    return this->*int_fields[first_veces + static_cast<std::size_t>(k - 1)].second;
}

// Fields go out in table order with bannerId last; texts and fonts are left out.
void GameState::describe(rt::FieldSink& out) const {
    for (auto& [name, field] : int_fields) out(name, this->*field);
    out("bannerId", bannerId);
}

// bannerId is handled first because it is text and has no row in the integer table; any value is
// accepted for it, even an empty one.
bool GameState::set_field(std::string_view name, std::string_view value) {
    if (name == "bannerId") {
        bannerId = std::string(value);
        return true;
    }
    for (auto& [n, field] : int_fields) {
        if (n != name) continue;
        int v = 0;
        auto [end, err] = std::from_chars(value.data(), value.data() + value.size(), v);
        // The whole value must be one int. "12x" stops early at the x, an empty value or a leading
        // space or plus sign doesn't parse, and a number too large for int gives an error. As v is
        // local, the field keeps its old value in these cases. No range is checked beyond that of
        // int.
        if (err != std::errc{} || end != value.data() + value.size()) return false;
        this->*field = v;
        return true;
    }
    return false;
}

}  // namespace sumfall
