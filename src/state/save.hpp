// The save file "data.ini": the 23 saved fields and the language key.
#pragma once

namespace sumfall {
class Game;

// Writes all 23 saved keys from GameState.
void script_guardar__datos(Game& game);
// Reads the 23 saved keys back (a missing key keeps its field) and runs the loaded language's
// routine.
void script_cargar_datos(Game& game);
// Writes the language key alone (section "SEC7"), then runs the language routine.
void script_guardar_idioma(Game& game);

}  // namespace sumfall
