// A test-only screen for the app tests: a probe kind that moves, draws, reports fields and
// asks for an interstitial, so the loop, the trace and the ad twin can be checked without the
// game's own screens.
#pragma once

#include <string>
#include <vector>

#include "runtime/sprites.hpp"
#include "state/game.hpp"

namespace sumfall::test {

inline const rt::SpriteSet& probe_sprites() {
    static const rt::SpriteSet set = rt::SpriteSet::parse("spr_probe 2 60 60 30 30\n", "probe");
    return set;
}

struct Probe : GameEntity {
    static constexpr std::string_view kind = "probe";
    int count = 0;
    std::vector<std::string> statuses;  // the interstitial status read in each update

    void on_create() override {
        sprite = "spr_probe";
        game().play_sound("sound_click", 50, false);
        game().ad_load_interstitial();
    }
    void on_update() override {
        ++count;
        hspeed = 0.5;
        statuses.push_back(game().ad_interstitial_status());
        if (statuses.back() == "Ready") game().ad_show_interstitial();
        if (world().input().released) world().go_to("app_probe_b");
    }
    void on_draw() override {
        world().draw_sprite("spr_probe", 1, x(), y(), 0.5, 2, 1, 90, rt::Color{255, 0, 0});
        world().draw_text("Nivel \"ñ\" 日本\n", state().fuente_20, 240, 400.25);
        world().draw_rect(1, 2, 3, 4, rt::Color{0x14, 0x1b, 0x33});
        world().draw_bar(10, 20, 110, 30, 42.5, rt::black, rt::white, 0.75);
    }
    void describe(rt::FieldSink& out) const override {
        out("count", count);
        out("ratio", 0.25);
        out("name", "ñ");
        out("flag", true);
    }
};

struct ProbeB : GameEntity {
    static constexpr std::string_view kind = "probe_b";
    void on_create() override { game().send_event("PROBE B"); }
};

// Registers `app_probe` (a Probe at 100, 200) and `app_probe_b` (a ProbeB).
inline void add_probe_screens(Game& game) {
    game.world.add_screen("app_probe", [](rt::World& w) {
        w.layers[0] = rt::Layer{"spr_probe", 0, 0, false};
        w.create<Probe>(100, 200);
    });
    game.world.add_screen("app_probe_b", [](rt::World& w) { w.create<ProbeB>(0, 0); });
}

}  // namespace sumfall::test
