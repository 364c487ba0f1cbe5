// The connectivity check that every screen but the offline one runs each frame.
#pragma once

namespace sumfall {
class Game;

// Asks for the offline screen `error_internet` while the device reports no connection.
void script_conexion_internet(Game& game);

}  // namespace sumfall
