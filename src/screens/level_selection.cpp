// Level selection: the buttons with their states, the marker, the level choice and F1/F2.
#include "screens/level_selection.hpp"

#include <string>
#include <utility>

#include "screens/connectivity.hpp"
#include "screens/device_keys.hpp"
#include "state/levels.hpp"
#include "state/number_text.hpp"
#include "state/save.hpp"
#include "state/screen_names.hpp"
#include "state/screen_rules.hpp"

namespace sumfall::screens {

namespace {

// Ordered by button number, so entry k - 1 names button k; describe() pairs names with states by
// that position alone.
constexpr std::array<std::string_view, 18> nvl_names = {
    "nvl_01", "nvl_02", "nvl_03", "nvl_04", "nvl_05", "nvl_06", "nvl_07", "nvl_08", "nvl_09",
    "nvl_10", "nvl_11", "nvl_12", "nvl_13", "nvl_14", "nvl_15", "nvl_16", "nvl_17", "nvl_18"};

// Where the burst of a chosen button appears, by column (every row alike).
constexpr std::array<double, 6> burst_x = {64, 160, 256, 352, 352, 352};
// Paired with burst_x and indexed by column, so buttons 2, 8 and 14 all burst at (160, 200),
// whichever row was tapped.
constexpr std::array<double, 6> burst_y = {200, 200, 222, 192, 192, 192};

// Buttons count from 1 but the grid from 0, six to a row: button 8 gives column 1, row 1, and
// button 18 gives column 5, row 2.
int column(int k) { return (k - 1) % 6; }
int row(int k) { return (k - 1) / 6; }

}  // namespace

double button_x(int k) { return 40 + 80 * column(k); }
double button_y(int k) { return 200 + 80 * row(k); }

// The box reaches 30 units each way from the centre, edges excluded: button 8, centred at (120,
// 280), takes 90 < px < 150 and 250 < py < 310. Centres are 80 apart, which leaves 20-unit gaps,
// so a point hits at most one button. Keep these numbers in step with button_x and button_y.
bool button_hit(int k, double px, double py) {
    const double c = column(k), r = row(k);
    return 10 + 80 * c < px && px < 70 + 80 * c && 170 + 80 * r < py && py < 230 + 80 * r;
}

// --- controller -------------------------------------------------------------------------------

int seleccion_nivel_nn::open_state(int world_number, int k) {
    // World 1 has its alternate looks on 8 and 14, every other world on 8 and 16.
    const bool alternate = k == 8 || (world_number == 1 ? k == 14 : k == 16);
    return alternate ? state_alternate : state_open;
}

// In whole numbers this means that progress has reached the button's own level id.
bool seleccion_nivel_nn::is_open(int k) const {
    return state().mundo(world_) > level_id(world_, k) - 1;
}

void seleccion_nivel_nn::on_create() {
    use_no_shape();
    rt::World& w = world();
    w.layers[background_layer] = {"spr_fondo_seleccion_nivel", 0, 0, false};
    // The marker waits outside the view until its first update finds a button to stand on.
    w.create_named<seleccion_nivel_aura_nn>(
        seleccion_nivel_aura_kinds.at(static_cast<std::size_t>(world_ - 1)), -400, -380, world_);
    w.create<teclas_home_back_menu>(x(), y());
    // Placeholder looks; refresh_states() replaces them at the end of each update.
    nvl_.fill(state_locked);
}

void seleccion_nivel_nn::on_update() {
    rt::World& w = world();
    const rt::InputFrame& in = w.input();
    GameState& s = state();

    // Test keys: no bound either way short of what the save file gives back, and every
    // change is saved at once.
    for (const auto& [key, by] : {std::pair{rt::Key::f1, 1}, std::pair{rt::Key::f2, -1}}) {
        if (!in.key_down(key)) continue;
        // A reference into the state, so the save below already sees the changed progress.
        int& progress = s.mundo(world_);
        // Tested before the step, so progress already at a limit stays there, though the save and
        // the restart still follow.
        if (by > 0 ? progress < saved_limit : progress > -saved_limit) progress += by;
        script_guardar__datos(game());
        w.restart_screen();
    }

    script_conexion_internet(game());

    if (in.released) {
        for (int k = 1; k <= levels_per_world; ++k) {
            // A release over a locked button does nothing.
            if (!button_hit(k, w.pointer_x(), w.pointer_y()) || !is_open(k)) continue;
            nvl(k) = state_chosen;
            // Must be set before the burst is created: its on_create reads `nivel` to pick the
            // screen to enter.
            s.nivel = level_id(world_, k);
            const auto c = static_cast<std::size_t>(column(k));
            w.create<explosion_elegir_nivel>(burst_x[c], burst_y[c]);
        }
    }

    // The looks follow the progress here rather than while drawing, which only reads state.
    refresh_states();
}

// A chosen button keeps its look while it stays open, so the mark set by a tap earlier in the same
// update survives. Locking overrides it.
void seleccion_nivel_nn::refresh_states() {
    for (int k = 1; k <= levels_per_world; ++k) {
        if (!is_open(k))
            nvl(k) = state_locked;
        else if (nvl(k) != state_chosen)
            nvl(k) = open_state(world_, k);
    }
}

void seleccion_nivel_nn::on_draw() {
    rt::World& w = world();
    const GameState& s = state();
    // These screens do not scroll; the title keeps to the view all the same.
    w.draw_text(s.lang_select_stage, s.fuente_20, view_centre_x, w.view_y + 140);
    for (int k = 1; k <= levels_per_world; ++k)
        w.draw_sprite("spr_seleccion_nivel", nvl(k), button_x(k), button_y(k));
    // A second pass, so the numbers lie over the sprites; locked and chosen buttons show none.
    for (int k = 1; k <= levels_per_world; ++k)
        if (is_open(k) && nvl(k) != state_chosen)
            w.draw_text(NumberText(k), s.fuente_20, button_x(k), button_y(k));
}

void seleccion_nivel_nn::describe(rt::FieldSink& out) const {
    for (int k = 1; k <= levels_per_world; ++k)
        out(nvl_names[static_cast<std::size_t>(k - 1)], nvl(k));
}

// --- marker -----------------------------------------------------------------------------------

void seleccion_nivel_aura_nn::on_create() {
    sprite = "spr_seleccion_nivel_aura";
    image_speed = 0.5;
    use_no_shape();
}

void seleccion_nivel_aura_nn::on_update() {
    // Widened: a progress far out of play must not overflow on the way to "no button".
    const long long nth = level_in_world(state().mundo(world_), world_);
    // With no button to mark, the marker stays where it is, which is its off-screen starting point
    // if it has never moved.
    if (nth < 1 || nth > levels_per_world) return;
    const int k = static_cast<int>(nth);
    set_position(button_x(k), button_y(k));
}

void seleccion_nivel_aura_nn::on_draw() {
    world().draw_sprite(sprite, static_cast<int>(image_index), x(), y());
}

// --- the choice -------------------------------------------------------------------------------

void explosion_elegir_nivel::on_create() {
    sprite = "spr_explosion_elegir_nivel";
    image_speed = 1;
    use_no_shape();
    // The choice takes effect on creation, so creating a burst is itself what enters the level.
    play_click(game());
    script_ir_al_nivel(game());
}

void explosion_elegir_nivel::on_draw() {
    world().draw_sprite(sprite, static_cast<int>(image_index), x(), y());
}

void script_ir_al_nivel(Game& game) {
    // No world for `nivel` means no screen change and no error.
    if (const auto world_number = world_of_level(game.state.nivel))
        game.world.go_to(screen_names::of_world(screen_names::nivel, *world_number));
}

void set_up_level_selection(rt::World& world, int world_number) {
    // The controller's on_create adds the background, marker and key watcher, so this is the only
    // object to create here. A world number outside 1..12 makes the marker's checked name lookup
    // throw.
    world.create_named<seleccion_nivel_nn>(
        screen_names::of_world(screen_names::seleccion_nivel, world_number), 0, 0, world_number);
}

}  // namespace sumfall::screens
