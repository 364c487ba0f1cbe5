// Connectivity: offline means the offline screen, which tests the connection itself and
// restarts the game when it is back.
#include "screens/connectivity.hpp"

#include "screens/device_keys.hpp"
#include "state/screen_names.hpp"
#include "state/screen_rules.hpp"

namespace sumfall {

void script_conexion_internet(Game& game) {
    if (!game.online() && !game.offline_play) game.world.go_to(screen_names::error_internet);
}

}  // namespace sumfall

namespace sumfall::screens {

void error_internet::on_create() {
    use_no_shape();
    rt::World& w = world();
    // Its own background is layer 1, set behind the entities, so no layer lies over the texts.
    w.layers[background_layer] = {"spr_fondo_error", 0, 0, false};
    w.create<teclas_home_back_menu>(x(), y());
}

void error_internet::on_update() {
    // Frozen behind a dialog, this does not run: no restart while a dialog is up.
    if (game().online()) world().restart_game();
}

void error_internet::on_draw() {
    rt::World& w = world();
    const GameState& s = state();
    w.draw_text(s.lang_error_internet_1, s.fuente_15, w.view_x + view_centre_x, w.view_y + 400);
    w.draw_text(s.lang_error_internet_2, s.fuente_15, w.view_x + view_centre_x, w.view_y + 550);
}

void set_up_error_internet(rt::World& world) { world.create<error_internet>(0, 0); }

}  // namespace sumfall::screens
