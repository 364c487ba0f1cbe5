// Placeholder screens until their behaviour is built.
#include "screens/world_selection.hpp"

#include "state/game.hpp"

namespace sumfall::screens {

void register_world_selection(Game& game) {
    game.world.add_screen("seleccion_mundo", [](rt::World&) {});
}

}  // namespace sumfall::screens
