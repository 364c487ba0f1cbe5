// The shared screen rules: click, blink and press feedback.
#include "state/screen_rules.hpp"

namespace sumfall {

// Shared button and prompt behaviour: the click sound, a prompt that flips on a timer, and a
// button that dims under a held pointer.
void play_click(Game& game) { game.play_sound("sound_click", 50, false); }

void start_blink(rt::Entity& entity, int& parpadeo, int first) {
    entity.set_timer(blink_timer, half_second);
    parpadeo = first;
}

void blink(rt::Entity& entity, int& parpadeo) {
    // A value other than 1 turns to 1, so a `first` of 0 shows after 30 frames.
    parpadeo = parpadeo == 1 ? 0 : 1;
    entity.set_timer(blink_timer, half_second);
}

bool press_feedback(rt::Entity& button, double& alpha) {
    rt::World& w = button.world();
    const rt::InputFrame& in = w.input();
    const bool over = button.contains(w.pointer_x(), w.pointer_y());
    alpha = in.held && over ? 0.5 : 1;
    return in.released && over;
}

}  // namespace sumfall
