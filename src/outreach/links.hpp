// Buttons that lead out of the game: more games, rating and the two social links.
#pragma once

#include "state/game.hpp"

namespace sumfall::outreach {

class boton_ir_more_games : public GameEntity {
public:
    static constexpr std::string_view kind = "boton_ir_more_games";
    void on_create() override;
    void on_update() override;
    void on_draw() override;
    void describe(rt::FieldSink& out) const override;
    double alpha_games = 1;
};

class valorar : public GameEntity {
public:
    static constexpr std::string_view kind = "valorar";
    void on_create() override;
    void on_update() override;
    void on_draw() override;
    void describe(rt::FieldSink& out) const override;
    double alpha_games = 1;
};

class batalla_twiter : public GameEntity {
public:
    static constexpr std::string_view kind = "batalla_twiter";
    void on_create() override;
    void on_update() override;
    void on_draw() override;
    void describe(rt::FieldSink& out) const override;
    double alpha_games = 1;
};

class batalla_youtube : public GameEntity {
public:
    static constexpr std::string_view kind = "batalla_youtube";
    void on_create() override;
    void on_update() override;
    void on_draw() override;
    void describe(rt::FieldSink& out) const override;
    double alpha_games = 1;
};

}  // namespace sumfall::outreach
