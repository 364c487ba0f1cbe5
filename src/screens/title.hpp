// The title screen `menu`: start-up of GameState, the turning logo, the prompt, the way on.
#pragma once

#include "state/game.hpp"

namespace sumfall::screens {

// The title controller. Every opening writes the defaults and loads the save file; once per
// game start it also asks for a banner and preloads an interstitial.
class menu : public GameEntity {
public:
    static constexpr std::string_view kind = "menu";
    void on_create() override;
    void on_game_start() override;
    void on_update() override;
    void on_timer(int i) override;
    void on_draw() override;
    void describe(rt::FieldSink& out) const override;

    double angle1 = 0;  // the larger logo copy, degrees counterclockwise
    double angle2 = 0;  // the smaller one, turning the other way
    int parpadeo = 1;   // 1 while the prompt shows
};

// Where the title screen's buttons stand: all outside the start band 250 < y < 620, so
// choosing a language or following a link never starts the game.
struct TitlePlace {
    double x, y;
};
inline constexpr TitlePlace language_button_place(int id) {
    return {80.0 + 80.0 * (id % 5), 100.0 + 55.0 * (id / 5)};
}
inline constexpr TitlePlace more_games_place{120, 680};
inline constexpr TitlePlace valorar_place{380, 690};
inline constexpr TitlePlace twiter_place{60, 760};
inline constexpr TitlePlace youtube_place{140, 760};
inline constexpr TitlePlace exit_place{380, 766};

// Sets the title screen up: its background, controller and buttons.
void set_up_menu(rt::World& world);

}  // namespace sumfall::screens
