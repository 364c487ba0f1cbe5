// Registers the screens of this module.
#pragma once

namespace sumfall {
class Game;
}

namespace sumfall::outreach {

void register_more_games(Game& game);

}  // namespace sumfall::outreach
