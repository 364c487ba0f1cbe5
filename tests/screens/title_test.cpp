// The title screen: the start-up at every opening, the start band, the blink, the turning logo,
// where its buttons stand, and the ad requests that belong to a game start only.
#include "screens/title.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "lang/fonts.hpp"
#include "scenario.hpp"

namespace sumfall::test {
namespace {

// Counts the events of type "ads" whose "call" field equals the given call. The type is tested
// first, so the field is read from ad events alone.
int count_ads(const std::vector<rt::Event>& events, std::string_view call) {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const rt::Event& e) {
        return e.type == "ads" && e.str("call") == call;
    }));
}

TEST(Title, EveryOpeningWritesTheDefaultsThenLoadsTheSave) {
    ScenarioOptions o;
    // The save names language, mundo_01 and intersticial only. The 201 for mundo_02 and the 1 for
    // nivel must therefore come from the defaults, and 110 survives only if the load comes after
    // them.
    o.save_ini =
        "[SEC7]\nglobal.language = 2\n[SEC11]\nglobal.mundo_01 = 110\n[SEC8]\nglobal.intersticial "
        "= 1\n";
    Scenario s{1, "", o};
    ASSERT_EQ(s.screen(), "menu");
    GameState& st = s.state();
    EXPECT_EQ(st.language, 2);
    EXPECT_EQ(st.lang_tocar_para_empezar, "Toucher pour commencer ! ");
    EXPECT_EQ(st.mundo_01, 110);
    EXPECT_EQ(st.mundo_02, 201);
    EXPECT_EQ(st.intersticial, 1);
    EXPECT_EQ(st.nivel, 1);
    EXPECT_EQ(st.fuente_30, lang::family_fonts(lang::Family::latin).fuente_30);
    // The controller comes first and makes the key watcher before anything else.
    std::vector<std::string_view> kinds;
    s.world().each([&](rt::Entity& e) { kinds.push_back(e.kind()); });
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(kinds[0], "menu");
    EXPECT_EQ(kinds[1], "teclas_home_back_menu");
    EXPECT_EQ(s.world().layers[1].image, "spr_fondo_menu");

    // Played on, then back at the title: nivel goes back to 1, the rest is as saved.
    st.nivel = 305;
    st.mundo_01 = 111;  // in memory only: the file still says 110
    // Reopening has to repeat both halves of the start-up: 305 left in nivel would mean the
    // defaults were skipped, 111 left in mundo_01 that the save was not read again.
    s.world().go_to("menu");
    s.step();
    EXPECT_EQ(st.nivel, 1);
    EXPECT_EQ(st.mundo_01, 110);
    EXPECT_EQ(st.language, 2);
}

TEST(Title, StartBandBoundsAreStrict) {
    struct Case {
        double x, y;
        bool starts;
    };
    // A release starts the game when 0 < x < 480 and 250 < y < 620. Each edge is paired with its
    // neighbour one unit inside, such as y 250 (no start) and 251 (start).
    const Case cases[] = {{0, 400, false},  {480, 400, false}, {240, 250, false}, {240, 620, false},
                          {240, 251, true}, {240, 619, true},  {1, 400, true},    {479, 400, true},
                          {240, 40, false}, {240, 700, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // A fresh scenario for every case, because a release that starts the game leaves the
        // title.
        Scenario s{1};
        s.step(pointer(c.x, c.y, false, true));  // no press needed, only the release
        EXPECT_EQ(s.screen(), c.starts ? "seleccion_mundo" : "menu");
        const auto clicks = s.all_events("sound");
        EXPECT_EQ(clicks.size(), c.starts ? 1u : 0u);
        if (c.starts) {
            EXPECT_EQ(clicks[0].str("name"), "sound_click");
        }
    }
}

// The place of the release decides, not that of the press: the press at y 700 is below the band,
// the release at 500 inside it.
TEST(Title, APressOutsideReleasedInsideStarts) {
    Scenario s{1};
    s.step(pointer(240, 700, true, false));
    s.step(pointer(240, 500, false, false));
    // The pointer is already inside the band here, but without a release nothing starts.
    EXPECT_EQ(s.screen(), "menu");
    s.step(pointer(240, 500, false, true));
    EXPECT_EQ(s.screen(), "seleccion_mundo");
}

// The release at (240, 400) would start the game on its own. With online false in the same frame
// the error screen has to win.
TEST(Title, OfflineWinsOverAStartInTheSameFrame) {
    Scenario s{1};
    auto up = pointer(240, 400, false, true);
    up.online = false;
    s.step(up);
    EXPECT_EQ(s.screen(), "error_internet");
}

TEST(Title, LogoTurnsAndThePromptBlinks) {
    Scenario s{1};
    std::vector<int> hidden;
    for (int f = 1; f <= 130; ++f) {
        s.step();
        std::vector<std::string> sprites;
        bool prompt = false;
        for (auto& op : s.draw().ops) {
            if (auto* sp = std::get_if<rt::SpriteOp>(&op)) {
                // Other sprites are skipped, so the list holds just the logo's layers in drawing
                // order.
                if (sp->name != "spr_logo" && sp->name != "spr_logo_menu") continue;
                ASSERT_EQ(sp->x, 240);
                ASSERT_EQ(sp->y, 450);
                ASSERT_EQ(sp->frame, 0);
                ASSERT_EQ(sp->alpha, 1);
                ASSERT_EQ(sp->tint, rt::white);
                // std::to_string writes six decimals, and angles in steps of 0.5 come out exact,
                // so the layers can be compared as strings. At frame 3 the first one reads
                // "spr_logo 1.200000 1.200000 1.500000".
                sprites.push_back(std::string(sp->name) + " " + std::to_string(sp->xscale) + " " +
                                  std::to_string(sp->yscale) + " " + std::to_string(sp->angle));
            } else if (auto* t = std::get_if<rt::TextOp>(&op); t && t->x == 240 && t->y == 550) {
                ASSERT_EQ(t->text, "Touch to start! ");
                ASSERT_EQ(t->font, s.state().fuente_20);
                ASSERT_EQ(t->color, rt::white);
                prompt = true;
            }
        }
        // The large layer turns half a degree a frame and the small one the same amount the other
        // way, so frame 130 has 65 and -65. The third layer stays still. Comparing whole vectors
        // also fixes the drawing order.
        const std::vector<std::string> want{
            "spr_logo 1.200000 1.200000 " + std::to_string(0.5 * f),
            "spr_logo 0.600000 0.600000 " + std::to_string(-0.5 * f),
            "spr_logo_menu 1.000000 1.000000 0.000000"};
        ASSERT_EQ(sprites, want) << "frame " << f;
        if (!prompt) hidden.push_back(f);
    }
    // Shown for the first half second, hidden for the next, and so on.
    std::vector<int> want_hidden;
    // Integer division makes f / 30 odd for frames 30 to 59 and 90 to 119. Since f starts at 1,
    // the first shown stretch is 29 frames long.
    for (int f = 1; f <= 130; ++f)
        if ((f / 30) % 2 == 1) want_hidden.push_back(f);
    EXPECT_EQ(hidden, want_hidden);
}

TEST(Title, ButtonsStandOutsideTheStartBand) {
    Scenario s{1};
    const std::vector<std::string_view> kinds{
        "lang_ingles",   "lang_espanol",   "lang_frances",   "lang_aleman",
        "lang_italiano", "lang_portugues", "lang_turco",     "lang_ruso",
        "lang_malayo",   "lang_japan",     "boton_exit",     "boton_ir_more_games",
        "valorar",       "batalla_twiter", "batalla_youtube"};
    for (auto kind : kinds) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(s.find(kind).size(), 1u);
        rt::Box b;
        ASSERT_TRUE(s.first(kind)->bounds(b));
        // A box may touch 250 or 620, since the band leaves out its own edges. A box reaching
        // further in would let one release both press the button and start the game.
        EXPECT_TRUE(b.bottom <= 250 || b.top >= 620) << b.top << ".." << b.bottom;
        EXPECT_TRUE(b.left >= 0 && b.right <= 480 && b.top >= 0 && b.bottom <= 800);
    }
}

TEST(Title, BannerAndInterstitialOnlyAtAGameStart) {
    Scenario s{1};
    // Both requests are expected before any step has been run. The zeros further down show that
    // events() does not add up over the whole scenario, unlike a running total.
    EXPECT_EQ(count_ads(s.events(), "add_banner"), 1);
    EXPECT_EQ(count_ads(s.events(), "load_interstitial"), 1);

    // A defeat brings the title back: it asks for nothing of its own.
    s.world().go_to("derrota");
    s.step();
    ASSERT_EQ(s.screen(), "derrota");
    // The press and the release take one step each, and the title is back by the end of the
    // release step, so the events read next are those of its opening.
    s.step(pointer(240, 400, true, false));
    s.step(pointer(240, 400, false, true));
    ASSERT_EQ(s.screen(), "menu");
    EXPECT_EQ(count_ads(s.events(), "add_banner"), 0);
    EXPECT_EQ(count_ads(s.events(), "load_interstitial"), 0);

    // A restart is a new game start.
    s.world().restart_game();
    s.step();
    ASSERT_EQ(s.screen(), "menu");
    EXPECT_EQ(count_ads(s.events(), "add_banner"), 1);
    EXPECT_EQ(count_ads(s.events(), "load_interstitial"), 1);
}

}  // namespace
}  // namespace sumfall::test
