// The world selection `seleccion_mundo`: a scrolling column of twelve world tiles.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "state/game.hpp"

namespace sumfall::screens {

// Kind names of the world tiles, world 1 .. 12.
inline constexpr std::array<std::string_view, 12> seleccion_mundo_kinds = {
    "seleccion_mundo_01", "seleccion_mundo_02", "seleccion_mundo_03", "seleccion_mundo_04",
    "seleccion_mundo_05", "seleccion_mundo_06", "seleccion_mundo_07", "seleccion_mundo_08",
    "seleccion_mundo_09", "seleccion_mundo_10", "seleccion_mundo_11", "seleccion_mundo_12"};

// The content is this much taller than the view: offsets 0 .. scroll_max.
inline constexpr double scroll_max = 300;

// The controller: places the tiles, scrolls the content by dragging and springs it back.
class seleccion_mundo : public GameEntity {
public:
    static constexpr std::string_view kind = "seleccion_mundo";

    // The vertical offset the screen opens at, by the level last chosen.
    static double starting_offset(int nivel);

    void on_create() override;
    void on_update() override;
    void on_draw() override;
    void describe(rt::FieldSink& out) const override;

    double ys = 0;  // window pointer's y at the previous frame of the drag (window units)
    double ye = 0;  // window pointer's y in this frame while held (window units)
};

// A world tile (world 1 .. 12): difficulty, block pictures and a completion bar; a tap that
// did not scroll opens the world's level selection.
class seleccion_mundo_nn : public GameEntity {
public:
    explicit seleccion_mundo_nn(int world_number);

    // The completion text: whole figures bare, others with two decimals, then " %".
    static std::string completion_text(int mundo, int numero);
    // 5.6 per won level, capped at 100 (no lower cap).
    static double completion(int mundo, int numero);

    void on_create() override;
    void on_update() override;
    void on_timer(int i) override;
    void on_draw() override;
    void describe(rt::FieldSink& out) const override;

    int world_number() const { return world_; }
    bool has_rand() const { return world_ >= 4; }

    int numero;
    int mundo = 0;
    std::string_view objeto_mundo;
    std::string_view ir_a_mundo;
    int index_mundo;
    double porcentaje = 0;
    double coory = 0;
    double alpha_games = 1;
    int rand = 0;  // tiles 04 .. 12: the number on the red block

private:
    int world_;
    rt::KindSet self_{};
};

// Sets the world selection up: the twelve tiles, then the controller.
void set_up_seleccion_mundo(rt::World& world);

}  // namespace sumfall::screens
