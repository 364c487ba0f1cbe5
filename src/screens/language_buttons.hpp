// The ten language buttons of the title screen, lang_ingles .. lang_japan.
#pragma once

#include "state/game.hpp"

namespace sumfall::screens {

// One behaviour for the ten kinds, with the language id. A release over the button chooses,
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

// Creates the button of language `id` (0..9) at (x, y).
LanguageButton& create_language_button(rt::World& world, int id, double x, double y);

}  // namespace sumfall::screens
