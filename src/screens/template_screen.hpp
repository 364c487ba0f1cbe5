// A template screen: the smallest screen that keeps every duty a screen has. Copy it to start a
// new one; tests/screens/template_screen_test.cpp runs it, so the recipe cannot rot.
#pragma once

#include <string_view>

#include "state/game.hpp"

namespace sumfall::screens {

// The controller: a title, the key watcher, the connectivity check, and a tap that clicks
// and leads to the title screen.
class TemplateScreen : public GameEntity {
public:
    static constexpr std::string_view kind = "template_screen";
    void on_create() override;
    void on_update() override;
    void on_draw() override;
};

// What a screen table line would call: layer 0, then the controller.
void set_up_template_screen(rt::World& world);

}  // namespace sumfall::screens
