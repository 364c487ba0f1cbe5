// The save file "data.ini": the 23 saved fields and the language key.
#pragma once

#include <array>
#include <string_view>

#include "state/game_state.hpp"

namespace sumfall {
class Game;

// One saved field: its one-key section, its key and the GameState field.
struct SavedKey {
    std::string_view section;
    std::string_view key;
    int GameState::*field;
};

// The 23 saved keys in the order they are written and read.
extern const std::array<SavedKey, 23> saved_keys;

inline constexpr std::string_view save_file_name = "data.ini";

// The largest magnitude a saved field may hold: the load takes a value beyond it for damage,
// so nothing beyond it is saved either.
inline constexpr int saved_limit = 1'000'000'000;

// Writes all 23 saved keys from GameState, each within saved_limit; other keys in the file
// stay as they are.
void script_guardar__datos(Game& game);
// Reads the 23 saved keys back (a key that is missing or not a whole number within range
// keeps its field), then runs the loaded language's routine; an id of no language shows English.
void script_cargar_datos(Game& game);
// Writes the language key alone (section "SEC7"), then runs the language routine.
void script_guardar_idioma(Game& game);

}  // namespace sumfall
