// The title screen's button of every language, lang_ingles .. lang_japan.
#pragma once

#include "state/game.hpp"

namespace sumfall::screens {

// One behaviour for every language's kind, with the language id. A release over the button chooses,
// saves and applies its language; the chosen language's button is drawn dimmed.
class LanguageButton : public GameEntity {
public:
    explicit LanguageButton(int id) : id_(id) {}
    int id() const { return id_; }

    void on_create() override;
    void on_update() override;
    void on_draw() override;

private:
    int id_;
    rt::KindSet own_kind_;
};

// Creates the button of language `id` at (x, y).
LanguageButton& create_language_button(rt::World& world, int id, double x, double y);

}  // namespace sumfall::screens
