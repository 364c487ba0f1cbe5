// The device-key watcher, the exit and back-to-menu dialogs, and the exit button.
#pragma once

#include <string_view>

#include "state/game.hpp"

namespace sumfall::screens {

// The texts of the dialogs and the exit button in language `id`; an id of no language
// reads English.
std::string_view exit_question(int id);
std::string_view menu_question(int id);
std::string_view yes_label(int id);
std::string_view no_label(int id);
std::string_view exit_button_label(int id);

// Raises a dialog on the home, menu or back key, freezing the screen behind it.
class teclas_home_back_menu : public GameEntity {
public:
    static constexpr std::string_view kind = "teclas_home_back_menu";
    void on_create() override;
    void on_update() override;

private:
    template <class Kind>
    void raise();
};

// What both dialogs share: the banner on opening, layer 1 kept behind while up, the close.
class Dialog : public GameEntity {
public:
    void on_create() override;
    void describe(rt::FieldSink& out) const override;

    // 1: layer 1 was behind the entities when the dialog opened; 0: it was in front.
    int foreg = 1;

protected:
    // Wakes the screen, puts layer 1 back in front if it was, and goes.
    void close(bool remove_banner);
    void draw_texts(std::string_view question) const;
    // Pointer released in the yes / no half of the view (open bounds).
    bool released_yes() const;
    bool released_no() const;
};

// "Exit game?": yes ends the game half a second later, after asking for an interstitial.
class exit_game : public Dialog {
public:
    static constexpr std::string_view kind = "exit_game";
    void on_update() override;
    void on_timer(int i) override;
    void on_draw() override;
};

// "Return to the menu?": yes goes to the title screen.
class goto_menu : public Dialog {
public:
    static constexpr std::string_view kind = "goto_menu";
    void on_update() override;
    void on_draw() override;
};

// Ends the game half a second after a tap, showing an interstitial on the way out.
class boton_exit : public GameEntity {
public:
    static constexpr std::string_view kind = "boton_exit";
    void on_create() override;
    void on_update() override;
    void on_timer(int i) override;
    void on_draw() override;
    void describe(rt::FieldSink& out) const override;
    double alpha_games = 1;
};

}  // namespace sumfall::screens
