// The rules every screen shares: the view's size, the frame rate, the click, the blinking
// prompt and the press feedback of buttons.
#pragma once

#include "platform/view.hpp"
#include "state/game.hpp"

namespace sumfall {

// The view, in content units (its size is the painters' too): portrait, its centre where
// centred texts and backgrounds stand.
inline constexpr double view_width = platform::view_width;
inline constexpr double view_height = platform::view_height;
inline constexpr double view_centre_x = view_width / 2;
inline constexpr double view_centre_y = view_height / 2;

// The background layer of a screen's own image: layer 1, behind the entities and over layer 0,
// where the key watcher's backdrop stays once a dialog has closed.
inline constexpr std::size_t background_layer = 1;

// The fixed step: game code counts frames.
inline constexpr int frames_per_second = 60;
inline constexpr int half_second = frames_per_second / 2;

// The click of a button or a tap.
void play_click(Game& game);

// A prompt that shows and hides by turns each half second, on timer 0 of its entity:
// `parpadeo` is 1 while it shows. start_blink begins with `first`; blink is the timer's turn.
inline constexpr int blink_timer = 0;
void start_blink(rt::Entity& entity, int& parpadeo, int first);
void blink(rt::Entity& entity, int& parpadeo);

// A button's press feedback for this frame: `alpha` is 0.5 while the pointer is held over it,
// else 1. True when the pointer was released over it.
bool press_feedback(rt::Entity& button, double& alpha);

}  // namespace sumfall
