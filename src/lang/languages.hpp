// The ten interface languages: their routines, the font choice and the language buttons.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "lang/fonts.hpp"
#include "state/game.hpp"

namespace sumfall {

// Sets the five font handles to the family of `language`: Latin for 0..6 and 8, Cyrillic for
// 7, Japanese for 9; any other id leaves them as they are.
void script_tipo_letra(GameState& state);

// Each sets `language` to its id, all nineteen texts of that language, then the font family.
void script_lang_ingles(GameState& state);
void script_lang_espanol(GameState& state);
void script_lang_frances(GameState& state);
void script_lang_aleman(GameState& state);
void script_lang_italiano(GameState& state);
void script_lang_portugues(GameState& state);
void script_lang_turco(GameState& state);
void script_lang_ruso(GameState& state);
void script_lang_malayo(GameState& state);
void script_lang_japan(GameState& state);

// Runs the routine of language `id`; false (and nothing run) for an id outside 0..9.
bool run_language_routine(GameState& state, int id);

}  // namespace sumfall

namespace sumfall::lang {

// The family a language draws in; nothing for an id outside 0..9.
std::optional<Family> family_of(int id);

inline constexpr std::array<std::string_view, 10> language_button_kinds{
    "lang_ingles",    "lang_espanol", "lang_frances", "lang_aleman", "lang_italiano",
    "lang_portugues", "lang_turco",   "lang_ruso",    "lang_malayo", "lang_japan"};

// The ten language buttons lang_ingles .. lang_japan, one behaviour with the language id.
// A release over the button chooses, saves and applies its language; the chosen language's
// button is drawn dimmed.
class language_button : public GameEntity {
public:
    explicit language_button(int id) : id_(id) {}
    int id() const { return id_; }

    void on_create() override;
    void on_update() override;
    void on_draw() override;

private:
    int id_;
    rt::KindSet own_kind_;
};

// Creates the button of language `id` (0..9) at (x, y).
language_button& create_language_button(rt::World& world, int id, double x, double y);

}  // namespace sumfall::lang
