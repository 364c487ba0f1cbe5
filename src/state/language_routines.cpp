// Language routines and the font choice.
#include "state/language_routines.hpp"

#include <cstddef>

#include "lang/languages.hpp"

namespace sumfall {

namespace {
// The language id must be stored first, because script_tipo_letra takes no id and picks the fonts
// from state.language. In the other order the new texts would be paired with the previous
// language's fonts.
void apply_language(GameState& state, lang::Language language) {
    state.language = lang::id_of(language);
    set_strings(state, state.language);
    script_tipo_letra(state);
}

using Routine = void (*)(GameState&);
// Indexed by language id, so each routine must stand at the position of the id it sets; id 7 has
// to find script_lang_ruso.
constexpr lang::PerLanguage<Routine> routines = lang::per_language<Routine>(
    {script_lang_ingles, script_lang_espanol, script_lang_frances, script_lang_aleman,
     script_lang_italiano, script_lang_portugues, script_lang_turco, script_lang_ruso,
     script_lang_malayo, script_lang_japan});
}  // namespace

void script_tipo_letra(GameState& state) {
    const auto family = lang::family_of(state.language);
    // Leaving before the first assignment keeps the five handles together as one family, never a
    // mix of two.
    if (!family) return;
    const lang::FontFamily& f = lang::family_fonts(*family);
    state.fuente_30 = f.fuente_30;
    state.fuente_20 = f.fuente_20;
    state.fuente_15 = f.fuente_15;
    state.fuente_12 = f.fuente_12;
    state.fuente_8 = f.fuente_8;
}

using lang::Language;
void script_lang_ingles(GameState& state) { apply_language(state, Language::english); }
void script_lang_espanol(GameState& state) { apply_language(state, Language::spanish); }
void script_lang_frances(GameState& state) { apply_language(state, Language::french); }
void script_lang_aleman(GameState& state) { apply_language(state, Language::german); }
void script_lang_italiano(GameState& state) { apply_language(state, Language::italian); }
void script_lang_portugues(GameState& state) { apply_language(state, Language::portuguese); }
void script_lang_turco(GameState& state) { apply_language(state, Language::turkish); }
void script_lang_ruso(GameState& state) { apply_language(state, Language::russian); }
void script_lang_malayo(GameState& state) { apply_language(state, Language::malay); }
// Japanese speaks the English texts (the string table gives them) in its own fonts.
void script_lang_japan(GameState& state) { apply_language(state, Language::japanese); }

// The range is tested before the cast, as -1 would otherwise become a huge index. On false,
// state.language still holds its old value, so a caller that needs texts must choose a fallback,
// as the save code does with English.
bool run_language_routine(GameState& state, int id) {
    if (id < 0 || id >= lang::language_count) return false;
    routines[static_cast<std::size_t>(id)](state);
    return true;
}

}  // namespace sumfall
