// The result screens: victoria and derrota, with their controllers.
#pragma once

#include "state/game.hpp"
#include "state/screen_names.hpp"

namespace sumfall::play {

// What both result controllers share: the tap that needs a press seen on this screen, the
// blinking prompt and the connectivity check.
class ResultScreen : public GameEntity {
public:
    void on_update() override;
    void on_timer(int i) override;
    void on_draw() override;
    void describe(rt::FieldSink& out) const override;

    int pulsar = 0;    // 1 once the pointer went down on this screen
    int parpadeo = 0;  // 1 while the prompt shows

protected:
    virtual std::string_view leads_to() const = 0;
    virtual const std::string& title() const = 0;
};

// Unlocks the next level when the newest one was won, reports it, saves, asks for an
// interstitial; a tap leads to world selection.
class victoria : public ResultScreen {
public:
    static constexpr std::string_view kind = "victoria";
    void on_create() override;

private:
    std::string_view leads_to() const override { return screen_names::seleccion_mundo; }
    const std::string& title() const override { return state().lang_finish_stage; }
};

// Reports the defeat, shows an interstitial every third defeat, saves; a tap leads to the
// title screen.
class derrota : public ResultScreen {
public:
    static constexpr std::string_view kind = "derrota";
    void on_create() override;

private:
    std::string_view leads_to() const override { return screen_names::menu; }
    const std::string& title() const override { return state().lang_nivel_muerto; }
};

// Set the two result screens up: background and controller.
void set_up_victoria(rt::World& world);
void set_up_derrota(rt::World& world);

}  // namespace sumfall::play
