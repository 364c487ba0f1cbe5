// Placeholder screens until their behaviour is built.
#include "screens/connectivity.hpp"

#include "state/game.hpp"

namespace sumfall::screens {

void register_offline(Game& game) {
    game.world.add_screen("error_internet", [](rt::World&) {});
}

}  // namespace sumfall::screens
