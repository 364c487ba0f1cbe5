// Placeholder until the save file is built: nothing is stored yet.
#include "state/save.hpp"

#include "state/game.hpp"

namespace sumfall {

void script_guardar__datos(Game&) {}
void script_cargar_datos(Game&) {}
void script_guardar_idioma(Game&) {}

}  // namespace sumfall
