// The level controller: set-up from the level table, the win and loss tests, and the HUD.
#include "play/level_screen.hpp"

#include <string>

#include "play/blocks.hpp"
#include "play/board.hpp"
#include "play/level_table.hpp"
#include "play/tutorial.hpp"
#include "screens/connectivity.hpp"
#include "screens/device_keys.hpp"
#include "state/levels.hpp"
#include "state/number_text.hpp"
#include "state/screen_names.hpp"
#include "state/screen_rules.hpp"

namespace sumfall::play {

// Order matters: the slots are cleared before the table is read, because the state outlives a
// screen and a level without a record would otherwise keep the previous level's orders and moves.
void nivel::on_create() {
    depth = hud_depth;
    use_no_shape();

    world().create<screens::teclas_home_back_menu>(x(), y());
    world().create<tutorial>(x(), y());
    // Blocks fall while the card is up, but none can be dragged until it goes.
    state().bloqueo = 0;
    // With the controller at x 0, the spawners stand at x 30, 90 and so on up to 450.
    for (int i = 0; i < column_count; ++i)
        world().create<crear_piezas>(x() + column_x(i), y() + spawner_y);

    GameState& s = state();
    for (int k = 1; k <= 5; ++k) {
        s.numero_final(k) = 0;
        s.numero_veces(k) = 0;
    }
    s.contadores = 0;

    // Only this world's records count: an id of another world leaves every slot empty.
    const long long n = level_number();
    // The range is tested on the wide number before the cast, so a huge id cannot narrow into a
    // valid level.
    const auto record =
        n >= 1 && n <= levels_per_world ? find_level(mundo_, static_cast<int>(n)) : std::nullopt;
    if (record) {
        for (int k = 1; k <= 5; ++k) {
            s.numero_final(k) = record->orders[static_cast<std::size_t>(k - 1)].target;
            s.numero_veces(k) = record->orders[static_cast<std::size_t>(k - 1)].count;
        }
        s.contadores = record->moves;
    }
}

// Reads the counters that ValueBlock::on_contact lowers. Winning takes precedence: if the last
// move also fills the last order, both counters reach 0, any_open is false and only victoria is
// entered.
void nivel::on_update() {
    GameState& s = state();
    bool any_open = false;
    for (int k = 1; k <= 5; ++k) any_open = any_open || s.numero_veces(k) > 0;

    if (!any_open) world().go_to(screen_names::victoria);
    // Tested with <= because each merge takes a move with no floor at 0, so two merges between
    // tests can turn 1 into -1.
    if (s.contadores <= 0 && any_open) world().go_to(screen_names::derrota);
    script_conexion_internet(game());
}

void nivel::on_draw() {
    GameState& s = state();
    rt::World& w = world();
    w.draw_sprite("spr_fondo_nivel", 0, view_centre_x, view_centre_y);

    for (int k = 1; k <= 5; ++k) {
        if (s.numero_veces(k) <= 0) continue;
        const double sx = slot_x[static_cast<std::size_t>(k - 1)];
        w.draw_sprite("spr_pieza_numeros", 0, sx, 195, 1, 0.9, 0.9);
        // y grows downward, so the count stands at the top, the "x" below it and the target on its
        // tile at the bottom.
        w.draw_text(NumberText(s.numero_final(k)), s.fuente_20, sx, 195, rt::black);
        w.draw_text("x", s.fuente_20, sx, 150);
        w.draw_text(NumberText(s.numero_veces(k)), s.fuente_20, sx, 130);
    }

    w.draw_text(s.lang_movimientos, s.fuente_15, 75, 155);
    w.draw_text(s.lang_pedidos, s.fuente_15, 300, 105);
    w.draw_text(s.lang_nivel + "  " + std::to_string(level_number()), s.fuente_15, 75, 105);
    w.draw_text(NumberText(s.contadores), s.fuente_20, 75, 195);
}

long long nivel::level_number() const { return level_in_world(state().nivel, mundo_); }

// Created at the origin, so the offsets in on_create are board coordinates.
void set_up_level(rt::World& world, int mundo) {
    world.create_named<nivel>(screen_names::of_world(screen_names::nivel, mundo), 0, 0, mundo);
}

}  // namespace sumfall::play
