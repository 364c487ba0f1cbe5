// Placeholder screens until their behaviour is built.
#include "outreach/more_games.hpp"

#include "state/game.hpp"

namespace sumfall::outreach {

void register_more_games(Game& game) {
    game.world.add_screen("more_games", [](rt::World&) {});
}

}  // namespace sumfall::outreach
