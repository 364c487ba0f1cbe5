// The title screen: start-up sequence, turning logo, blinking prompt and the start band.
#include "screens/title.hpp"

#include "lang/languages.hpp"
#include "outreach/ads.hpp"
#include "outreach/links.hpp"
#include "screens/connectivity.hpp"
#include "screens/device_keys.hpp"
#include "screens/language_buttons.hpp"
#include "state/save.hpp"
#include "state/screen_names.hpp"
#include "state/screen_rules.hpp"

namespace sumfall::screens {

namespace {
constexpr double logo_x = view_centre_x, logo_y = 450;
}  // namespace

void menu::on_create() {
    use_no_shape();
    world().create<teclas_home_back_menu>(x(), y());
    angle1 = 0;
    angle2 = 0;
    // Every opening starts from the defaults and the save file, so the strings and fonts of
    // the saved language are ready before the first draw.
    state().write_defaults();
    script_cargar_datos(game());
    start_blink(*this, parpadeo, 1);
}

void menu::on_game_start() {
    world().create<outreach::AddBanner>(x(), y());
    world().create<outreach::LoadInterstitial>(x(), y());
}

void menu::on_timer(int i) {
    if (i == blink_timer) blink(*this, parpadeo);
}

void menu::on_update() {
    angle1 += 0.5;
    angle2 -= 0.5;
    rt::World& w = world();
    // Any release in the band starts, wherever the press was and whatever lies under it.
    const double px = w.pointer_x(), py = w.pointer_y();
    if (w.input().released && px > 0 && px < view_width && py > 250 && py < 620) {
        play_click(game());
        w.go_to(screen_names::seleccion_mundo);
    }
    // Offline wins over a start in the same frame: the later request stands.
    script_conexion_internet(game());
}

void menu::on_draw() {
    rt::World& w = world();
    w.draw_sprite("spr_logo", 0, logo_x, logo_y, 1, 1.2, 1.2, angle1);
    w.draw_sprite("spr_logo", 0, logo_x, logo_y, 1, 0.6, 0.6, angle2);
    w.draw_sprite("spr_logo_menu", 0, logo_x, logo_y);
    if (parpadeo == 1)
        w.draw_text(state().lang_tocar_para_empezar, state().fuente_20, view_centre_x, 550);
}

void menu::describe(rt::FieldSink& out) const {
    out("angle1", angle1);
    out("angle2", angle2);
    out("parpadeo", parpadeo);
}

void set_up_menu(rt::World& w) {
    w.layers[background_layer] = {"spr_fondo_menu", 0, 0, false};
    w.create<menu>(0, 0);
    for (int id = 0; id < lang::language_count; ++id) {
        const TitlePlace p = language_button_place(id);
        create_language_button(w, id, p.x, p.y);
    }
    w.create<outreach::boton_ir_more_games>(more_games_place.x, more_games_place.y);
    w.create<outreach::valorar>(valorar_place.x, valorar_place.y);
    w.create<outreach::batalla_twiter>(twiter_place.x, twiter_place.y);
    w.create<outreach::batalla_youtube>(youtube_place.x, youtube_place.y);
    w.create<boton_exit>(exit_place.x, exit_place.y);
}

}  // namespace sumfall::screens
