// Buttons that lead out of the game: more games, rating and the two social links, with the
// base and the texts they share with the more-games screen.
#pragma once

#include <string_view>

#include "lang/languages.hpp"
#include "state/game.hpp"

namespace sumfall::outreach {

// Animated outreach images step one frame every 100 frames.
inline constexpr double animation_speed = 0.01;

// The outreach texts of one language.
struct OutreachTexts {
    std::string_view more_games_label;  // on boton_ir_more_games
    std::string_view more_games_title;  // over the more_games screen
    std::string_view rating_label;      // over valorar
};

// Any language id; Japanese and an id of no language give the English texts.
const OutreachTexts& texts_for(int language);
// The more-games label's size: fuente_12 for Turkish and Japanese, fuente_8 for Malay,
// fuente_15 otherwise.
rt::Font more_games_label_font(const GameState& state);

// Every button and tile here: `alpha_games` is 0.5 while the pointer is held down over it,
// else 1, and its action runs when the pointer is released over it.
class OutreachButton : public GameEntity {
public:
    double alpha_games = 1;
    void describe(rt::FieldSink& out) const override;

protected:
    // Press feedback for this frame; true when the pointer was released over the button.
    bool tapped();
    // The button's image at its position, unscaled, at opacity alpha_games; `animated`
    // images show the frame their animation has reached, the others their first frame.
    void draw_image(bool animated);
};

// Opens the more_games screen.
class boton_ir_more_games : public OutreachButton {
public:
    static constexpr std::string_view kind = "boton_ir_more_games";
    void on_create() override;
    void on_update() override;
    void on_draw() override;
};

// Opens this game's store page for a rating; no click.
class valorar : public OutreachButton {
public:
    static constexpr std::string_view kind = "valorar";
    void on_create() override;
    void on_update() override;
    void on_draw() override;
};

// Opens the maker's Twitter page; sends no event.
class batalla_twiter : public OutreachButton {
public:
    static constexpr std::string_view kind = "batalla_twiter";
    void on_create() override;
    void on_update() override;
    void on_draw() override;
};

// Opens the maker's YouTube channel; sends no event.
class batalla_youtube : public OutreachButton {
public:
    static constexpr std::string_view kind = "batalla_youtube";
    void on_create() override;
    void on_update() override;
    void on_draw() override;
};

}  // namespace sumfall::outreach
