// The more-games screen: 13 promoted games, the maker's web site and the way back to the title.
#pragma once

#include "outreach/links.hpp"

namespace sumfall::screens {

// Back to the title, unless the view moved since the press; also carries the screen's title,
// its key watcher and its connectivity check.
class boton_atras : public outreach::OutreachButton {
public:
    static constexpr std::string_view kind = "boton_atras";
    void on_create() override;
    void on_update() override;
    void on_draw() override;
    void describe(rt::FieldSink& out) const override;
    double coory = 0;  // the view's vertical offset at the latest press
};

// Promoted game n (1..13): sends "AAA_MG_<tag>" and opens the game's store page.
class mg_juego : public outreach::OutreachButton {
public:
    explicit mg_juego(int number) : number_(number) {}
    void on_create() override;
    void on_update() override;
    void on_draw() override;
    int number() const { return number_; }

private:
    int number_;
};

// Opens the maker's web site.
class mg_pagina_web : public outreach::OutreachButton {
public:
    static constexpr std::string_view kind = "mg_pagina_web";
    void on_create() override;
    void on_update() override;
    void on_draw() override;
};

// The kind name of game tile n (1..13): "mg_juego_01" .. "mg_juego_13".
std::string_view mg_juego_kind(int number);

// Sets the screen up: the back button, the thirteen game tiles and the web-site tile.
void set_up_more_games(rt::World& world);

}  // namespace sumfall::screens
