// Registers the screens of this module.
#pragma once

namespace sumfall {
class Game;
}

namespace sumfall::play {

void register_result_screens(Game& game);

}  // namespace sumfall::play
