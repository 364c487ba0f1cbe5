// The template screen: each duty of a screen in its place.
#include "screens/template_screen.hpp"

#include "screens/connectivity.hpp"
#include "screens/device_keys.hpp"
#include "state/screen_names.hpp"
#include "state/screen_rules.hpp"

namespace sumfall::screens {

void TemplateScreen::on_create() {
    use_no_shape();
    // The home, menu and back keys raise their dialogs on every screen.
    world().create<teclas_home_back_menu>(x(), y());
}

void TemplateScreen::on_update() {
    rt::World& w = world();
    if (w.input().released) {
        play_click(game());
        w.go_to(screen_names::menu);
    }
    // Last, so that going offline wins over a tap in the same frame.
    script_conexion_internet(game());
}

void TemplateScreen::on_draw() {
    const GameState& s = state();
    world().draw_text(s.lang_select_world, s.fuente_20, view_centre_x, 140);
}

void set_up_template_screen(rt::World& world) {
    world.layers[background_layer] = {"spr_fondo_menu", 0, 0, false};
    world.create<TemplateScreen>(0, 0);
}

}  // namespace sumfall::screens
