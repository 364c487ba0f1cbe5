// The more-games screen: its back button, the 13 game tiles, the web-site tile and the layout.
#include "screens/more_games.hpp"

#include <array>
#include <string>

#include "outreach/settings.hpp"
#include "screens/connectivity.hpp"
#include "screens/device_keys.hpp"
#include "state/screen_names.hpp"
#include "state/screen_rules.hpp"

namespace sumfall::screens {

namespace {

constexpr std::array<std::string_view, outreach::settings::promoted_game_count> tile_kinds{
    "mg_juego_01", "mg_juego_02", "mg_juego_03", "mg_juego_04", "mg_juego_05",
    "mg_juego_06", "mg_juego_07", "mg_juego_08", "mg_juego_09", "mg_juego_10",
    "mg_juego_11", "mg_juego_12", "mg_juego_13"};

constexpr std::array<std::string_view, outreach::settings::promoted_game_count> tile_sprites{
    "spr_mg_juego_01", "spr_mg_juego_02", "spr_mg_juego_03", "spr_mg_juego_04", "spr_mg_juego_05",
    "spr_mg_juego_06", "spr_mg_juego_07", "spr_mg_juego_08", "spr_mg_juego_09", "spr_mg_juego_10",
    "spr_mg_juego_11", "spr_mg_juego_12", "spr_mg_juego_13"};

std::size_t slot(int number) { return static_cast<std::size_t>(number - 1); }

// Tiles are 100x100 from their top-left corner: four columns 10 units apart, centred in the
// 480-unit view, in rows that start below the title and the back button.
constexpr std::array<double, 4> column_x{25, 135, 245, 355};
constexpr double first_row_y = 330;
constexpr double row_step = 110;

}  // namespace

std::string_view mg_juego_kind(int number) { return tile_kinds.at(slot(number)); }

// --- boton_atras ------------------------------------------------------------------------------

void boton_atras::on_create() {
    sprite = "spr_boton_atras";
    world().create<teclas_home_back_menu>(x(), y());
    set_position(0, 240);
}

void boton_atras::on_update() {
    if (world().input().pressed) coory = world().view_y;
    // A release that ends a scroll is not a tap on the button.
    if (tapped() && world().view_y == coory) {
        play_click(game());
        world().go_to(screen_names::menu);
    }
    script_conexion_internet(game());
}

void boton_atras::on_draw() {
    world().draw_text(std::string(outreach::texts_for(state().language).more_games_title),
                      state().fuente_20, view_centre_x, 140, rt::white, 1);
    draw_image(false);
}

void boton_atras::describe(rt::FieldSink& out) const {
    OutreachButton::describe(out);
    out("coory", coory);
}

// --- mg_juego_01 .. mg_juego_13 ---------------------------------------------------------------

void mg_juego::on_create() {
    sprite = tile_sprites.at(slot(number_));
    image_speed = outreach::animation_speed;
}

void mg_juego::on_update() {
    if (!tapped()) return;
    game().send_event("AAA_MG_" + std::string(outreach::settings::game_tags[slot(number_)]));
    play_click(game());
    game().open_link(outreach::settings::game_links[slot(number_)]);
}

void mg_juego::on_draw() {
    if (number_ == outreach::settings::caption_game)
        world().draw_text(std::string(outreach::settings::caption), state().fuente_8, x() + 50,
                          y() - 10, rt::white, alpha_games);
    draw_image(true);
}

// --- mg_pagina_web ----------------------------------------------------------------------------

void mg_pagina_web::on_create() {
    sprite = "spr_mg_pagina_web";
    image_speed = outreach::animation_speed;
}

void mg_pagina_web::on_update() {
    if (!tapped()) return;
    game().send_event("AAA_MG_PAGINA_WEB");
    play_click(game());
    game().open_link(outreach::settings::web_link);
}

void mg_pagina_web::on_draw() { draw_image(true); }

// --- the screen -------------------------------------------------------------------------------

void set_up_more_games(rt::World& w) {
    w.layers[background_layer] = {"spr_fondo_more_games", 0, 0, false};
    // The back button places itself under the title.
    w.create<boton_atras>(0, 240);
    // Thirteen games, then the web site: three full rows and two tiles centred below.
    for (int n = 1; n <= static_cast<int>(outreach::settings::promoted_game_count) + 1; ++n) {
        const int i = n - 1;
        const int row = i / 4;
        const bool last_row = row == 3;
        const double x = last_row ? column_x[static_cast<std::size_t>(i % 4 + 1)]
                                  : column_x[static_cast<std::size_t>(i % 4)];
        const double y = first_row_y + row * row_step;
        if (n <= static_cast<int>(outreach::settings::promoted_game_count))
            w.create_named<mg_juego>(mg_juego_kind(n), x, y, n);
        else
            w.create<mg_pagina_web>(x, y);
    }
}

}  // namespace sumfall::screens
