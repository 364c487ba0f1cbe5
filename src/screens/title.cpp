// Placeholder screens until their behaviour is built.
#include "screens/title.hpp"

#include "state/game.hpp"

namespace sumfall::screens {

void register_title(Game& game) {
    game.world.add_screen("menu", [](rt::World&) {});
}

}  // namespace sumfall::screens
