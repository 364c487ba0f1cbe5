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

// Ends the game half a second after a tap, showing an interstitial on the way out.
class boton_exit : public GameEntity {
public:
    static constexpr std::string_view kind = "boton_exit";
    void on_create() override;
    void on_update() override;
    void on_timer(int i) override;
    void on_draw() override;
    void describe(rt::FieldSink& out) const override;
    double alpha_games = 1;
};

}  // namespace sumfall::screens
