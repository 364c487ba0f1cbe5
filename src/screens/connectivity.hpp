// Registers the screens of this module.
#pragma once

namespace sumfall {
class Game;
}

namespace sumfall::screens {

void register_offline(Game& game);

}  // namespace sumfall::screens
