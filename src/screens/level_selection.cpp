// Placeholder screens until their behaviour is built.
#include "screens/level_selection.hpp"

#include "state/game.hpp"

namespace sumfall::screens {

void register_level_selection(Game& game) {
    game.world.add_screen("seleccion_nivel_01", [](rt::World&) {});
    game.world.add_screen("seleccion_nivel_02", [](rt::World&) {});
    game.world.add_screen("seleccion_nivel_03", [](rt::World&) {});
    game.world.add_screen("seleccion_nivel_04", [](rt::World&) {});
    game.world.add_screen("seleccion_nivel_05", [](rt::World&) {});
    game.world.add_screen("seleccion_nivel_06", [](rt::World&) {});
    game.world.add_screen("seleccion_nivel_07", [](rt::World&) {});
    game.world.add_screen("seleccion_nivel_08", [](rt::World&) {});
    game.world.add_screen("seleccion_nivel_09", [](rt::World&) {});
    game.world.add_screen("seleccion_nivel_10", [](rt::World&) {});
    game.world.add_screen("seleccion_nivel_11", [](rt::World&) {});
    game.world.add_screen("seleccion_nivel_12", [](rt::World&) {});
}

}  // namespace sumfall::screens
