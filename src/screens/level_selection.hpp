// The level selection of each world, seleccion_nivel_01 .. _12: eighteen level buttons.
#pragma once

#include <array>
#include <string_view>

#include "state/game.hpp"

namespace sumfall::screens {

// Kind names of the next-level markers, world 1 .. 12.
inline constexpr std::array<std::string_view, 12> seleccion_nivel_aura_kinds = {
    "seleccion_nivel_aura_01", "seleccion_nivel_aura_02", "seleccion_nivel_aura_03",
    "seleccion_nivel_aura_04", "seleccion_nivel_aura_05", "seleccion_nivel_aura_06",
    "seleccion_nivel_aura_07", "seleccion_nivel_aura_08", "seleccion_nivel_aura_09",
    "seleccion_nivel_aura_10", "seleccion_nivel_aura_11", "seleccion_nivel_aura_12"};

// Button states, which are also the frames of spr_seleccion_nivel.
enum ButtonState : int {
    state_locked = 0,
    state_open = 1,
    state_chosen = 2,     // the level is being entered
    state_alternate = 3,  // open, alternate look
};

// Button k (1..18): its centre, and whether the pointer lies strictly inside its hit box.
double button_x(int k);
double button_y(int k);
bool button_hit(int k, double px, double py);

// The controller of world W's level selection: the buttons, F1 and F2, and the level choice.
class seleccion_nivel_nn : public GameEntity {
public:
    explicit seleccion_nivel_nn(int world_number) : world_(world_number) {}

    // The state an open button k takes in world W: 3 on the alternate-look buttons, else 1.
    static int open_state(int world_number, int k);

    void on_create() override;
    void on_update() override;
    void on_draw() override;
    void describe(rt::FieldSink& out) const override;

    int world_number() const { return world_; }
    bool is_open(int k) const;
    int& nvl(int k) { return nvl_.at(static_cast<std::size_t>(k - 1)); }
    int nvl(int k) const { return nvl_.at(static_cast<std::size_t>(k - 1)); }

private:
    void refresh_states();

    int world_;
    std::array<int, 18> nvl_{};  // nvl_01 .. nvl_18
};

// The marker on the newest open level of world W; off the screen when there is none.
class seleccion_nivel_aura_nn : public GameEntity {
public:
    explicit seleccion_nivel_aura_nn(int world_number) : world_(world_number) {}
    void on_create() override;
    void on_update() override;
    void on_draw() override;

private:
    int world_;
};

// The burst on a chosen button: clicks and enters the level.
class explosion_elegir_nivel : public GameEntity {
public:
    static constexpr std::string_view kind = "explosion_elegir_nivel";
    void on_create() override;
    void on_draw() override;
};

// Enters the level screen of `nivel`'s world; a `nivel` outside 101..1299 (or a whole
// hundred) enters nothing.
void script_ir_al_nivel(Game& game);

// Sets the level selection of world `world_number` (1..12) up.
void set_up_level_selection(rt::World& world, int world_number);

}  // namespace sumfall::screens
