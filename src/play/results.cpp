// The result screens: what a win or a loss records the moment its screen opens, and the tap on.
#include "play/results.hpp"

#include <limits>
#include <string>

#include "outreach/ads.hpp"
#include "screens/connectivity.hpp"
#include "screens/device_keys.hpp"
#include "state/save.hpp"
#include "state/screen_rules.hpp"

namespace sumfall::play {

void ResultScreen::on_timer(int i) {
    if (i == blink_timer) blink(*this, parpadeo);
}

void ResultScreen::on_update() {
    rt::World& w = world();
    const rt::InputFrame& in = w.input();
    // The drag that ended the level may still be held: only a press seen here arms the tap.
    if (in.pressed) pulsar = 1;
    const double px = w.pointer_x(), py = w.pointer_y();
    if (in.released && px > 0 && px < view_width && py > 0 && py < 650 && pulsar == 1)
        w.go_to(leads_to());
    script_conexion_internet(game());
}

void ResultScreen::on_draw() {
    const GameState& s = state();
    world().draw_text(title(), s.fuente_30, view_centre_x, 370);
    if (parpadeo == 1)
        world().draw_text(s.lang_tocar_para_empezar, s.fuente_30, view_centre_x, 430);
}

void ResultScreen::describe(rt::FieldSink& out) const {
    out("pulsar", pulsar);
    out("parpadeo", parpadeo);
}

void victoria::on_create() {
    use_no_shape();
    game().play_sound("sound_final_stage", 50, false);
    world().create<screens::teclas_home_back_menu>(x(), y());
    world().create<outreach::AddBanner>(x(), y());
    world().create<outreach::ShowInterstitial>(x(), y());

    // Every progress field is compared at its own turn, so two fields holding the same id
    // are both raised, each with its event.
    GameState& s = state();
    for (int nn = 1; nn <= 20; ++nn) {
        int& progress = s.mundo(nn);
        if (s.nivel != progress) continue;
        if (progress < std::numeric_limits<int>::max()) progress += 1;  // no wrap to the least
        game().send_event("NIVEL PASADO " + std::to_string(s.nivel));
    }

    pulsar = 0;
    start_blink(*this, parpadeo, 0);
    script_guardar__datos(game());
}

void derrota::on_create() {
    use_no_shape();
    world().create<screens::teclas_home_back_menu>(x(), y());
    game().play_sound("sound_derrota", 50, false);
    pulsar = 0;
    game().send_event("DERROTAS");
    world().create<outreach::AddBanner>(x(), y());

    // One interstitial every third defeat, counted across runs through the save file.
    GameState& s = state();
    // "Raised past 2" is asked before the raise, so a counter at the int edge cannot overflow.
    if (s.intersticial >= 2) {
        s.intersticial = 0;
        world().create<outreach::ShowInterstitial>(x(), y());
    } else {
        s.intersticial += 1;
    }

    script_guardar__datos(game());
    start_blink(*this, parpadeo, 0);
}

void set_up_victoria(rt::World& w) {
    w.layers[background_layer] = {"spr_fondo_victoria", 0, 0, false};
    w.create<victoria>(0, 0);
}

void set_up_derrota(rt::World& w) {
    w.layers[background_layer] = {"spr_fondo_derrota", 0, 0, false};
    w.create<derrota>(0, 0);
}

}  // namespace sumfall::play
