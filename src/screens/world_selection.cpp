// The world selection: the controller's drag and spring, and the twelve world tiles.
//
// The content is 1100 units tall: the title at y 140 and four rows of three tiles, one row per
// group of three worlds, so the starting offset advances 120 units a group.
#include "screens/world_selection.hpp"

#include <algorithm>
#include <cstdlib>

#include "screens/connectivity.hpp"
#include "screens/device_keys.hpp"
#include "state/block_looks.hpp"
#include "state/levels.hpp"
#include "state/number_text.hpp"
#include "state/screen_names.hpp"
#include "state/screen_rules.hpp"

namespace sumfall::screens {

namespace {

constexpr std::array<double, 3> tile_x = {90, view_centre_x, 390};
constexpr std::array<double, 4> tile_y = {290, 510, 730, 950};

// The red block's number at creation, tiles 04 .. 12.
constexpr std::array<int, 12> first_rand = {0, 0, 0, 1, 5, 6, 9, 1, 4, 6, 3, 7};
// The number on the blue block, where there is one.
constexpr std::array<std::string_view, 12> blue_number = {"1", "2", "3", "",  "",  "",
                                                          "7", "8", "9", "7", "7", "7"};
constexpr std::array<std::string GameState::*, 3> difficulty = {
    &GameState::lang_dificultad_facil, &GameState::lang_dificultad_normal,
    &GameState::lang_dificultad_dificil};

constexpr rt::Color dark_green{0, 128, 0};
constexpr int red_block_period = frames_per_second;

// Levels won past the first, widened so that no progress an int can hold overflows.
long long levels_won(int mundo, int numero) { return static_cast<long long>(mundo) - numero; }

}  // namespace

// --- controller -------------------------------------------------------------------------------

double seleccion_mundo::starting_offset(int nivel) {
    if (nivel > 100 && nivel < 400) return 0;
    if (nivel > 400 && nivel < 700) return 120;
    if (nivel > 700 && nivel < 1000) return 240;
    if (nivel > 1000 && nivel < 1300) return 360;
    return 0;
}

void seleccion_mundo::on_create() {
    use_no_shape();
    rt::World& w = world();
    w.view_x = 0;
    w.view_y = 0;
    w.layers[background_layer] = {"spr_fondo_seleccion_mundo", 0, 0, false};
    w.create<teclas_home_back_menu>(x(), y());
    w.view_y = starting_offset(state().nivel);

    // A hold that began before the screen opened drags from where the pointer stands now.
    ys = ye = w.input().window_y;
}

void seleccion_mundo::on_update() {
    script_conexion_internet(game());
    rt::World& w = world();
    const rt::InputFrame& in = w.input();
    if (in.pressed) ys = in.window_y;
    if (in.held) {
        ye = in.window_y;
        // Window units to view units, so the content follows the finger at any window size.
        const double scale = in.window_scale > 0 ? in.window_scale : 1;
        w.view_y += (ys - ye) / scale;
        ys = ye;
    }
    // The mouse wheel pulls the content as a drag of that length would.
    w.view_y -= in.wheel;
    if (w.view_y > scroll_max) w.view_y -= 10;
    if (w.view_y < 0) w.view_y += 10;
    script_conexion_internet(game());
}

void seleccion_mundo::on_draw() {
    world().draw_text(state().lang_select_world, state().fuente_20, view_centre_x, 140);
}

void seleccion_mundo::describe(rt::FieldSink& out) const {
    out("ys", ys);
    out("ye", ye);
}

// --- world tiles ------------------------------------------------------------------------------

seleccion_mundo_nn::seleccion_mundo_nn(int world_number)
    : numero(first_level(world_number)),
      objeto_mundo(seleccion_mundo_kinds.at(static_cast<std::size_t>(world_number - 1))),
      ir_a_mundo(screen_names::of_world(screen_names::seleccion_nivel, world_number)),
      index_mundo((world_number - 1) % 3),
      world_(world_number) {}

double seleccion_mundo_nn::completion(int mundo, int numero) {
    // In tenths, so that five won levels make exactly 28.
    return std::min(56.0 * static_cast<double>(levels_won(mundo, numero)) / 10.0, 100.0);
}

std::string seleccion_mundo_nn::completion_text(int mundo, int numero) {
    // In hundredths, as whole numbers: no rounding error can turn 28 into 27.99.
    const long long hundredths = std::min(560 * levels_won(mundo, numero), 10000LL);
    const long long whole = std::llabs(hundredths) / 100;
    const long long cents = std::llabs(hundredths) % 100;
    std::string text = hundredths < 0 ? "-" : "";
    text += std::to_string(whole);
    if (cents != 0) text += (cents < 10 ? ".0" : ".") + std::to_string(cents);
    return text + " %";
}

void seleccion_mundo_nn::on_create() {
    sprite = "spr_seleccion_mundo";
    image_index = index_mundo;
    self_ = world().kinds({objeto_mundo});
    mundo = state().mundo(world_);
    porcentaje = completion(mundo, numero);
    if (has_rand()) {
        rand = first_rand[static_cast<std::size_t>(world_ - 1)];
        set_timer(1, red_block_period);
    }
}

void seleccion_mundo_nn::on_update() {
    rt::World& w = world();
    const rt::InputFrame& in = w.input();
    porcentaje = completion(mundo, numero);
    if (in.pressed) coory = w.view_y;
    // A drag that moved the content, by even one unit, is no tap.
    if (in.released && w.point_in(w.pointer_x(), w.pointer_y(), self_) && w.view_y == coory) {
        play_click(game());
        w.go_to(ir_a_mundo);
    }
}

void seleccion_mundo_nn::on_timer(int i) {
    if (i != 1) return;
    rand = world().random().range(1, 10);
    set_timer(1, red_block_period);
}

void seleccion_mundo_nn::on_draw() {
    rt::World& w = world();
    const GameState& s = state();
    const rt::Font f = s.fuente_15;
    const double a = alpha_games;
    const double px = x(), py = y();

    w.draw_bar(px - 70, py, px + 70, py + 105, std::clamp(porcentaje, 0.0, 100.0), rt::black,
               dark_green, a);
    w.draw_sprite("spr_seleccion_mundo", index_mundo, px, py, a);
    w.draw_text(s.*difficulty[static_cast<std::size_t>(index_mundo)], f, px, py - 91, rt::white, a);
    w.draw_text(completion_text(mundo, numero), f, px, py + 85, rt::white, a);

    const std::string_view blue = blue_number[static_cast<std::size_t>(world_ - 1)];
    const NumberText red(rand);
    auto block = [&](std::string_view spr, double bx, double by, std::string_view label) {
        w.draw_sprite(spr, 0, bx, by, a);
        if (!label.empty()) w.draw_text(label, f, bx, by, rt::white, a);
    };
    switch ((world_ - 1) / 3) {
        case 0:  // A
            block(looks::spr_pieza_numeros, px - 35, py, blue);
            block(looks::spr_pieza_solida, px + 35, py, "");
            break;
        case 1:  // B
            block(looks::spr_pieza_rainbow, px - 35, py, red);
            block(looks::spr_pieza_solida, px + 35, py, "");
            break;
        case 2:  // C
            block(looks::spr_pieza_rainbow, px - 35, py - 15, red);
            block(looks::spr_pieza_solida, px + 35, py - 15, "");
            block(looks::spr_pieza_numeros, px, py + 20, blue);
            break;
        default:  // D
            block(looks::spr_pieza_rainbow, px - 35, py - 26, red);
            block(looks::spr_pieza_solida, px + 35, py - 26, "");
            block(looks::spr_pieza_numeros, px - 35, py + 35, blue);
            block(looks::spr_pieza_multiple, px + 35, py + 35, "x2");
            break;
    }
}

void seleccion_mundo_nn::describe(rt::FieldSink& out) const {
    out("numero", numero);
    out("mundo", mundo);
    out("objeto_mundo", objeto_mundo);
    out("ir_a_mundo", ir_a_mundo);
    out("index_mundo", index_mundo);
    out("porcentaje", porcentaje);
    out("coory", coory);
    out("alpha_games", alpha_games);
    if (has_rand()) out("rand", rand);
}

void set_up_seleccion_mundo(rt::World& w) {
    // Tiles first: they update before the controller, so its connectivity check comes after
    // their taps and being offline wins over a tap in the same frame.
    for (int m = 1; m <= world_count; ++m) {
        const auto i = static_cast<std::size_t>(m - 1);
        w.create_named<seleccion_mundo_nn>(seleccion_mundo_kinds[i], tile_x[i % 3], tile_y[i / 3],
                                           m);
    }
    w.create<seleccion_mundo>(0, 0);
}

}  // namespace sumfall::screens
