// The tutorial card: blink and red-number timers, dismissal on the first release, its drawing.
#include "play/tutorial.hpp"

#include <string>

#include "outreach/ads.hpp"

namespace sumfall::play {

namespace {
constexpr int medio_segundo = 30;  // frames
constexpr int un_segundo = 60;
constexpr int ruso = 7;  // language id
}  // namespace

void tutorial::on_create() {
    use_no_shape();
    depth = -1000;  // above the level's background, HUD and blocks
    parpadeo = 1;
    rand = 5;
    set_timer(0, medio_segundo);
    set_timer(1, un_segundo);
}

void tutorial::on_timer(int i) {
    if (i == 0) {
        parpadeo = parpadeo == 1 ? 0 : 1;
        set_timer(0, medio_segundo);
    } else if (i == 1) {
        rand = world().random().range(1, 10);
        set_timer(1, un_segundo);
    }
}

// Only a release counts, wherever it lies; a press or a hold leaves the card up.
void tutorial::on_update() {
    if (!world().input().released) return;
    world().create<outreach::LoadInterstitial>(x(), y());
    state().bloqueo = 1;
    remove();
}

void tutorial::on_draw() {
    auto& w = world();
    const auto& s = state();
    w.draw_sprite("spr_tutorial", 0, 240, 400);
    if (parpadeo == 1) {
        // Twice at the same point: the second pass over the first.
        w.draw_text(s.lang_tocar_para_empezar, s.fuente_20, 240, 680);
        w.draw_text(s.lang_tocar_para_empezar, s.fuente_20, 240, 680);
    }
    const rt::Font f = s.language == ruso ? s.fuente_15 : s.fuente_8;

    w.draw_text(s.lang_tuto_00A, f, 240, 140);
    w.draw_text(s.lang_tuto_00B, f, 240, 170);

    w.draw_text(s.lang_tuto_01, f, 240, 220);
    w.draw_sprite("spr_pieza_numeros", 0, 140, 280);
    w.draw_text("1", f, 140, 280);
    w.draw_sprite("spr_pieza_numeros", 0, 240, 280);
    w.draw_text("2", f, 240, 280);
    w.draw_sprite("spr_pieza_numeros", 0, 340, 280);
    w.draw_text("3", f, 340, 280);
    w.draw_sprite("spr_mas_igual", 0, 190, 280);  // +
    w.draw_sprite("spr_mas_igual", 1, 290, 280);  // =

    w.draw_text(s.lang_tuto_02, f, 240, 330);
    w.draw_sprite("spr_pieza_solida", 0, 240, 380);

    w.draw_text(s.lang_tuto_03, f, 240, 420);
    w.draw_sprite("spr_pieza_rainbow", 0, 240, 470);
    w.draw_text(std::to_string(rand), f, 240, 470);

    w.draw_text(s.lang_tuto_04, f, 240, 510);
    w.draw_sprite("spr_pieza_multiple", 0, 240, 560);
    w.draw_text("x2", f, 240, 560);
}

void tutorial::describe(rt::FieldSink& out) const {
    out("parpadeo", parpadeo);
    out("rand", rand);
}

}  // namespace sumfall::play
