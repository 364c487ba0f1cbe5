// The connectivity check: offline means the offline screen.
#include "screens/connection_check.hpp"

#include "state/game.hpp"

namespace sumfall {

void script_conexion_internet(Game& game) {
    if (!game.online()) game.world.go_to("error_internet");
}

}  // namespace sumfall
