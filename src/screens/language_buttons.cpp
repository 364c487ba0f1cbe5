// The language buttons: a release over one chooses, saves and applies its language.
#include "screens/language_buttons.hpp"

#include <cstddef>

#include "lang/languages.hpp"
#include "state/save.hpp"
#include "state/screen_rules.hpp"

namespace sumfall::screens {

void LanguageButton::on_create() {
    sprite = "spr_language";
    own_kind_ = world().kinds({kind()});
}

void LanguageButton::on_update() {
    rt::World& w = world();
    // Only where the pointer is let go counts; the press may have been anywhere.
    if (!w.input().released || !w.point_in(w.pointer_x(), w.pointer_y(), own_kind_)) return;
    state().language = id_;
    play_click(game());
    script_guardar_idioma(game());
}

void LanguageButton::on_draw() {
    world().draw_sprite("spr_language", id_, x(), y(), state().language == id_ ? 0.5 : 1.0);
}

LanguageButton& create_language_button(rt::World& world, int id, double x, double y) {
    return world.create_named<LanguageButton>(
        lang::languages.at(static_cast<std::size_t>(id)).button_kind, x, y, id);
}

}  // namespace sumfall::screens
