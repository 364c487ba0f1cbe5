// Language routines, the font choice and the language buttons.
#include "lang/languages.hpp"

#include <cstddef>

#include "lang/strings.hpp"
#include "state/save.hpp"

namespace sumfall {

namespace {
// Stores the id, then loads the texts and fonts that belong to it. The id has to be written first,
// because script_tipo_letra takes no id and reads state.language.
void apply_language(GameState& state, int id) {
    state.language = id;
    lang::set_strings(state, id);
    script_tipo_letra(state);
}

using Routine = void (*)(GameState&);
// Position is the language id, so entry 7 has to be the routine that passes 7. A reordered list
// would still compile but would pick the wrong language.
constexpr std::array<Routine, 10> routines{
    script_lang_ingles,   script_lang_espanol,   script_lang_frances, script_lang_aleman,
    script_lang_italiano, script_lang_portugues, script_lang_turco,   script_lang_ruso,
    script_lang_malayo,   script_lang_japan};
}  // namespace

void script_tipo_letra(GameState& state) {
    const auto family = lang::family_of(state.language);
    // An id without a family leaves the five font handles as they were.
    if (!family) return;
    const lang::FontFamily& f = lang::family_fonts(*family);
    state.fuente_30 = f.fuente_30;
    state.fuente_20 = f.fuente_20;
    state.fuente_15 = f.fuente_15;
    state.fuente_12 = f.fuente_12;
    state.fuente_8 = f.fuente_8;
}

void script_lang_ingles(GameState& state) { apply_language(state, 0); }
void script_lang_espanol(GameState& state) { apply_language(state, 1); }
void script_lang_frances(GameState& state) { apply_language(state, 2); }
void script_lang_aleman(GameState& state) { apply_language(state, 3); }
void script_lang_italiano(GameState& state) { apply_language(state, 4); }
void script_lang_portugues(GameState& state) { apply_language(state, 5); }
void script_lang_turco(GameState& state) { apply_language(state, 6); }
void script_lang_ruso(GameState& state) { apply_language(state, 7); }
void script_lang_malayo(GameState& state) { apply_language(state, 8); }
// Japanese speaks the English texts (the string table gives them) in its own fonts.
void script_lang_japan(GameState& state) { apply_language(state, 9); }

bool run_language_routine(GameState& state, int id) {
    // Checked before the cast, which would turn -1 into a huge index. With ten routines, 9 runs
    // and 10 returns false.
    if (id < 0 || id >= static_cast<int>(routines.size())) return false;
    routines[static_cast<std::size_t>(id)](state);
    return true;
}

}  // namespace sumfall

namespace sumfall::lang {

std::optional<Family> family_of(int id) {
    if (id == 7) return Family::cyrillic;
    if (id == 9) return Family::japanese;
    // 7 also lies in this range, so its own test has to come earlier.
    if (id >= 0 && id <= 8) return Family::latin;
    return std::nullopt;
}

void language_button::on_create() {
    sprite = "spr_language";
    // Kept for the pointer test that on_update makes each time the pointer is released.
    own_kind_ = world().kinds({kind()});
}

void language_button::on_update() {
    rt::World& w = world();
    // Only where the pointer is let go counts; the press may have been anywhere.
    if (!w.input().released || !w.point_in(w.pointer_x(), w.pointer_y(), own_kind_)) return;
    // Set before script_guardar_idioma, which receives only the game and no id.
    state().language = id_;
    game().play_sound("sound_click", 50, false);
    script_guardar_idioma(game());
}

void language_button::on_draw() {
    // The id doubles as the sprite frame, and the chosen language is drawn at half opacity.
    world().draw_sprite("spr_language", id_, x(), y(), state().language == id_ ? 0.5 : 1.0);
}

language_button& create_language_button(rt::World& world, int id, double x, double y) {
    return world.create_named<language_button>(
        language_button_kinds.at(static_cast<std::size_t>(id)), x, y, id);
}

}  // namespace sumfall::lang
