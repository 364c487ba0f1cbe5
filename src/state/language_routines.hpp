// The language routines: each puts one language's texts and font family into GameState.
#pragma once

#include "state/game_state.hpp"

namespace sumfall {

// Sets the five font handles to the family of `language`: Latin for 0..6 and 8, Cyrillic for
// 7, Japanese for 9; any other id leaves them as they are.
void script_tipo_letra(GameState& state);

// Each sets `language` to its id, all nineteen texts of that language, then the font family.
void script_lang_ingles(GameState& state);
void script_lang_espanol(GameState& state);
void script_lang_frances(GameState& state);
void script_lang_aleman(GameState& state);
void script_lang_italiano(GameState& state);
void script_lang_portugues(GameState& state);
void script_lang_turco(GameState& state);
void script_lang_ruso(GameState& state);
void script_lang_malayo(GameState& state);
void script_lang_japan(GameState& state);

// Runs the routine of language `id`; false (and nothing run) for an id of no language.
bool run_language_routine(GameState& state, int id);

}  // namespace sumfall
