// Connectivity: the check every screen but the offline one runs each frame, and the offline
// screen `error_internet`, two lines of text until the device is online again.
#pragma once

#include <string_view>

#include "state/game.hpp"

namespace sumfall {

// Asks for the offline screen `error_internet` while the device reports no connection, unless
// the build lets the game be played offline.
void script_conexion_internet(Game& game);

}  // namespace sumfall

namespace sumfall::screens {

// Restarts the whole game, as at launch, once the device reports a connection.
class error_internet : public GameEntity {
public:
    static constexpr std::string_view kind = "error_internet";
    void on_create() override;
    void on_update() override;
    void on_draw() override;
};

void set_up_error_internet(rt::World& world);

}  // namespace sumfall::screens
