// Every screen of the game, registered with the world by the module that owns it.
#include "outreach/more_games.hpp"
#include "play/level_screen.hpp"
#include "play/results.hpp"
#include "screens/connectivity.hpp"
#include "screens/level_selection.hpp"
#include "screens/title.hpp"
#include "screens/world_selection.hpp"
#include "state/game.hpp"

namespace sumfall {

void register_all_screens(Game& game) {
    screens::register_title(game);
    screens::register_world_selection(game);
    screens::register_level_selection(game);
    screens::register_offline(game);
    play::register_level_screens(game);
    play::register_result_screens(game);
    outreach::register_more_games(game);
}

}  // namespace sumfall
