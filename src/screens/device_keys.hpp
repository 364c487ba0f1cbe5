// The device-key watcher, the exit and back-to-menu dialogs, and the exit button.
#pragma once

#include "state/game.hpp"

namespace sumfall::screens {

// Raises a dialog on the home, menu or back key, freezing the screen behind it.
class teclas_home_back_menu : public GameEntity {
public:
    static constexpr std::string_view kind = "teclas_home_back_menu";
    void on_update() override;
};

}  // namespace sumfall::screens
