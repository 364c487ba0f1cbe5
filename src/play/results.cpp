// Placeholder screens until their behaviour is built.
#include "play/results.hpp"

#include "state/game.hpp"

namespace sumfall::play {

void register_result_screens(Game& game) {
    game.world.add_screen("victoria", [](rt::World&) {});
    game.world.add_screen("derrota", [](rt::World&) {});
}

}  // namespace sumfall::play
