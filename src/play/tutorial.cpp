// The tutorial card: blink and red-number timers, dismissal on the first release, its drawing.
#include "play/tutorial.hpp"

#include <string>

#include "lang/languages.hpp"
#include "outreach/ads.hpp"
#include "state/number_text.hpp"
#include "state/screen_rules.hpp"

namespace sumfall::play {

namespace {
constexpr int red_block_timer = 1;
}  // namespace

void tutorial::on_create() {
    use_no_shape();
    depth = -1000;  // above the level's background, HUD and blocks
    rand = 5;
    start_blink(*this, parpadeo, 1);
    set_timer(red_block_timer, frames_per_second);
}

void tutorial::on_timer(int i) {
    if (i == blink_timer) {
        blink(*this, parpadeo);
    } else if (i == red_block_timer) {
        rand = world().random().range(1, 10);
        set_timer(red_block_timer, frames_per_second);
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
    w.draw_sprite("spr_tutorial", 0, view_centre_x, view_centre_y);
    if (parpadeo == 1) {
        // Twice at the same point: the second pass over the first.
        w.draw_text(s.lang_tocar_para_empezar, s.fuente_20, view_centre_x, 680);
        w.draw_text(s.lang_tocar_para_empezar, s.fuente_20, view_centre_x, 680);
    }
    const rt::Font f =
        s.language == lang::id_of(lang::Language::russian) ? s.fuente_15 : s.fuente_8;

    w.draw_text(s.lang_tuto_00A, f, view_centre_x, 140);
    w.draw_text(s.lang_tuto_00B, f, view_centre_x, 170);

    w.draw_text(s.lang_tuto_01, f, view_centre_x, 220);
    w.draw_sprite("spr_pieza_numeros", 0, 140, 280);
    w.draw_text("1", f, 140, 280);
    w.draw_sprite("spr_pieza_numeros", 0, view_centre_x, 280);
    w.draw_text("2", f, view_centre_x, 280);
    w.draw_sprite("spr_pieza_numeros", 0, 340, 280);
    w.draw_text("3", f, 340, 280);
    w.draw_sprite("spr_mas_igual", 0, 190, 280);  // +
    w.draw_sprite("spr_mas_igual", 1, 290, 280);  // =

    w.draw_text(s.lang_tuto_02, f, view_centre_x, 330);
    w.draw_sprite("spr_pieza_solida", 0, view_centre_x, 380);

    w.draw_text(s.lang_tuto_03, f, view_centre_x, 420);
    w.draw_sprite("spr_pieza_rainbow", 0, view_centre_x, 470);
    w.draw_text(NumberText(rand), f, view_centre_x, 470);

    w.draw_text(s.lang_tuto_04, f, view_centre_x, 510);
    w.draw_sprite("spr_pieza_multiple", 0, view_centre_x, 560);
    w.draw_text("x2", f, view_centre_x, 560);
}

void tutorial::describe(rt::FieldSink& out) const {
    out("parpadeo", parpadeo);
    out("rand", rand);
}

}  // namespace sumfall::play
