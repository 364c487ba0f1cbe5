// The blocks of the board, the spawner above each column, and the sparkles a push leaves.
//
// Sections: looks and the world's mix · the spawner · the three block kinds · sparkles.
// A block is resting when both its speeds are 0; a moving block that touches a resting one
// merges into it, two moving blocks that touch are both removed.
#pragma once

#include <string_view>

#include "play/block_kinds.hpp"
#include "state/game.hpp"

namespace sumfall::play {

// --- looks and the world's mix -----------------------------------------------------------------

// The looks (`spr_pieza_*`) and what each kind in each look does: play/block_kinds.hpp.

// What a new block of the spawner becomes.
enum class Outcome { plain, multiplier, red, solid };
struct MixResult {
    Outcome outcome = Outcome::plain;
    int value = 0;  // the value of a plain block; 2 for the multiplier
};

// The world's mix: the outcome of the draw r = 1..100 in world w = 1..12.
MixResult world_mix(int w, int r);
// The red value draw: 1..10, each with the chance 1/10.
int red_value(rt::Random& random);
// The value of the red value draw r = 1..100.
constexpr int red_value_of(int r) { return (r - 1) / 10 + 1; }

// --- the spawner -----------------------------------------------------------------------------

// Makes a new block whenever its spot at the top of the column is clear.
class crear_piezas : public GameEntity {
public:
    static constexpr std::string_view kind = "crear_piezas";
    void on_create() override;
    void on_update() override;

private:
    rt::KindSet blocks_;
};

// --- the three block kinds -----------------------------------------------------------------------

// What every block shares: the 60-unit half-open box and the fall rule.
class Block : public GameEntity {
public:
    void on_create() override;

protected:
    // Falls at 10 units a frame until the point 30 below lies in a block or y passes 745.
    void script_gravedad_crearpieza();

    rt::KindSet blocks_;
};

// A block with a value: the drag and the merge, shared by the blue/yellow and the red kind.
class ValueBlock : public Block {
public:
    int numero = 1;
    std::string_view spr = spr_pieza_numeros;
    int spr_index = 0;
    double alpha = 1;
    int variable_seleccion = 0;

    ValueBlock() { takes_contacts = true; }
    void on_create() override;
    void on_contact(rt::Entity& other) override;
    void on_draw() override;
    void describe(rt::FieldSink& out) const override;

    bool resting() const { return hspeed == 0 && vspeed == 0; }

protected:
    // Slid off the board at the side: wholly outside the view, no longer dragged and not
    // heading back, so it can never return. Such a block is removed, or a player could pile
    // up blocks sliding on without end.
    bool lost_off_side() const;
    // Select, hold with the four pushes, release, for a block of its kind and look that may
    // be dragged.
    void drag();
    // This block's row of the table of block kinds, by its kind and look.
    const BlockKind& kind_row() const;
    // Whether the value is written with a leading "x".
    virtual bool shows_times_sign() const { return false; }

private:
    // The value and look the block held when this frame's contacts began: what the other block
    // of a touching pair absorbs, even once this one has absorbed too.
    struct Look {
        int numero;
        std::string_view spr;
    };
    Look look_at_contact() const;

    rt::KindSet solid_blocks_;
    unsigned long absorbed_at_ = 0;  // the frame of this block's latest merge; frames start at 1
    Look before_{};
};

// Blue number block (plain look) or yellow multiplier block (multiplier look).
class pieza_numeros : public ValueBlock {
public:
    static constexpr std::string_view kind = "pieza_numeros";

    // A block of the spawner: its value and look come from the world's mix.
    pieza_numeros() = default;
    // A block with a given value and look, skipping the mix (hand-built boards).
    pieza_numeros(int value, std::string_view look) : from_mix_(false) {
        numero = value;
        spr = look;
    }

    void on_create() override;
    void on_update() override;

    // Draws r and applies the world's mix: stays plain or multiplier, or hands over to a red
    // or solid block in its place.
    void script_porcentaje_piezas();

protected:
    bool shows_times_sign() const override;

private:
    bool from_mix_ = true;
};

// Red block: draws a new value after every merge while in the red look.
class pieza_rainbow : public ValueBlock {
public:
    static constexpr std::string_view kind = "pieza_rainbow";
    int variable_turno = 0;

    void on_create() override;
    void on_update() override;
    void describe(rt::FieldSink& out) const override;
};

// White block: never moves by a drag and never merges; others rest on it.
class pieza_solida : public Block {
public:
    static constexpr std::string_view kind = "pieza_solida";
    void on_update() override;
    void on_draw() override;
};

// --- sparkles --------------------------------------------------------------------------------

// Left along a pushed block's way: plays its animation once, one image a frame.
class estrellas : public GameEntity {
public:
    static constexpr std::string_view kind = "estrellas";
    void on_create() override;
    void on_draw() override;
    void on_animation_end() override;
};

}  // namespace sumfall::play
