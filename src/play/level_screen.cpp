// Placeholder screens until their behaviour is built.
#include "play/level_screen.hpp"

#include "state/game.hpp"

namespace sumfall::play {

void register_level_screens(Game& game) {
    game.world.add_screen("nivel_100", [](rt::World&) {});
    game.world.add_screen("nivel_200", [](rt::World&) {});
    game.world.add_screen("nivel_300", [](rt::World&) {});
    game.world.add_screen("nivel_400", [](rt::World&) {});
    game.world.add_screen("nivel_500", [](rt::World&) {});
    game.world.add_screen("nivel_600", [](rt::World&) {});
    game.world.add_screen("nivel_700", [](rt::World&) {});
    game.world.add_screen("nivel_800", [](rt::World&) {});
    game.world.add_screen("nivel_900", [](rt::World&) {});
    game.world.add_screen("nivel_1000", [](rt::World&) {});
    game.world.add_screen("nivel_1100", [](rt::World&) {});
    game.world.add_screen("nivel_1200", [](rt::World&) {});
}

}  // namespace sumfall::play
