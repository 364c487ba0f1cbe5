// Device keys: the watcher, both dialogs' keys, yes and no, the layers they touch, their
// texts, and the exit button with its half second.
#include "screens/device_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nav_helpers.hpp"

namespace sumfall::test {
namespace {

using nav::on_screen;
using screens::boton_exit;
using screens::exit_game;
using screens::goto_menu;

// Counts its updates, to see the screen behind a dialog stand still.
struct Ticker : GameEntity {
    static constexpr std::string_view kind = "nav_ticker";
    int updates = 0;
    void on_update() override { ++updates; }
};

// A screen with the watcher, a ticker, the exit button at (240, 700) and a foreground layer 1.
ScenarioOptions probe_screen() {
    ScenarioOptions o;
    o.start = "nav_keys_probe";
    o.before_launch = [](Game& g) {
        g.world.add_screen("nav_keys_probe", [](rt::World& w) {
            w.layers[0] = {"spr_fondo_menu", 0, 0, false};
            w.layers[1] = {"spr_fondo_victoria", 0, 0, true};
            w.create<screens::teclas_home_back_menu>(0, 0);
            w.create<Ticker>(0, 0);
            w.create<boton_exit>(240, 700);
        });
    };
    return o;
}

Ticker* ticker(Scenario& s) { return s.first_of<Ticker>(); }

TEST(DeviceKeys, KeysRaiseTheirDialogAndOnlyTheirOwnKeyClosesIt) {
    struct Case {
        const char* open;
        const char* answer;
        const char* dialog;
        bool closes;
    };
    const Case cases[] = {
        {"home", "home", "exit_game", true},  {"home", "menu", "exit_game", true},
        {"menu", "home", "exit_game", true},  {"menu", "menu", "exit_game", true},
        {"home", "back", "exit_game", false}, {"back", "back", "goto_menu", true},
        {"back", "home", "goto_menu", false}, {"back", "menu", "goto_menu", false},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.open) + " then " + c.answer;
        Scenario s{1, std::string("2 keyup ") + c.open + "\n5 keyup " + c.answer + "\n",
                   probe_screen()};
        s.step();
        s.step();
        // Opening: the click, a banner, the backdrop, and everything else frozen.
        EXPECT_EQ(nav::sounds_in_frame(s, "sound_click"), 1) << what;
        EXPECT_EQ(nav::count_calls(s, "add_banner"), 1) << what;
        EXPECT_EQ(s.world().count(c.dialog), 1u) << what;
        EXPECT_EQ(s.world().layers[0].image, "spr_backdrop_0");
        const int ticks = ticker(s)->updates;
        EXPECT_TRUE(ticker(s)->frozen());
        s.run(3);  // frames 3..5: the answer in frame 5
        EXPECT_EQ(nav::sounds_in_frame(s, "sound_click"), 0) << what;  // no click on closing
        EXPECT_EQ(s.world().count(c.dialog), c.closes ? 0u : 1u) << what;
        EXPECT_EQ(ticker(s)->frozen(), !c.closes) << what;
        EXPECT_EQ(ticker(s)->updates, ticks) << what;
        EXPECT_EQ(nav::count_calls(s, "remove_banner"), 0) << what;  // the banner stays
        s.step();
        EXPECT_EQ(ticker(s)->updates, c.closes ? ticks + 1 : ticks) << what;
        // The closing key opened nothing new: the watcher was frozen until the close.
        EXPECT_EQ(s.world().count("exit_game") + s.world().count("goto_menu"), c.closes ? 0u : 1u)
            << what;
    }
}

TEST(DeviceKeys, YesAndNoAreasHaveOpenBounds) {
    struct Case {
        double x, y;
        const char* answer;  // "yes", "no" or "none"
    };
    const Case cases[] = {
        {120, 400, "yes"},  {0.5, 0.5, "yes"},    {239.5, 799.5, "yes"}, {360, 400, "no"},
        {240.5, 1, "no"},   {479.5, 799.5, "no"}, {240, 400, "none"},    {0, 400, "none"},
        {480, 400, "none"}, {120, 0, "none"},     {120, 800, "none"},    {500, 400, "none"},
        {360, 820, "none"},
    };
    for (const Case& c : cases) {
        const std::string at = std::to_string(c.x) + "," + std::to_string(c.y);
        const std::string tap = "3 press " + std::to_string(c.x) + " " + std::to_string(c.y) +
                                "\n4 release " + std::to_string(c.x) + " " + std::to_string(c.y) +
                                "\n";
        for (const char* key : {"home", "back"}) {
            Scenario s{1, std::string("1 keyup ") + key + "\n" + tap, probe_screen()};
            s.run(4);
            const bool exit = std::string_view(key) == "home";
            const std::string_view answer = c.answer;
            if (answer == "yes" && exit) {
                EXPECT_EQ(nav::sounds_in_frame(s, "sound_click"), 1) << at;
                EXPECT_EQ(s.first(exit_game::kind)->timer(0), 30) << at;
            } else if (answer == "yes") {
                EXPECT_EQ(s.screen(), "menu") << at;
            } else if (answer == "no") {
                EXPECT_EQ(s.world().count(exit ? "exit_game" : "goto_menu"), 0u) << at;
                EXPECT_EQ(nav::count_calls(s, "remove_banner"), 1) << at << key;
                EXPECT_FALSE(ticker(s)->frozen());
            } else {
                EXPECT_EQ(s.screen(), "nav_keys_probe") << at;
                EXPECT_EQ(s.world().count(exit ? "exit_game" : "goto_menu"), 1u) << at << key;
                EXPECT_EQ(nav::sounds_in_frame(s, "sound_click"), 0) << at;
            }
        }
    }
}

TEST(DeviceKeys, ExitYesEndsTheGameHalfASecondLaterWithAnInterstitial) {
    Scenario s{1, "1 keyup home\n3 press 100 400\n4 release 100 400\n", probe_screen()};
    s.run(4);
    // The request asks the service to load; once ready it shows.
    EXPECT_EQ(s.world().count("ShowInterstitial"), 1u);
    s.run(100);
    const auto ends = s.frames_of("end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], 34u);
    EXPECT_EQ(nav::count_calls(s, "show_interstitial"), 1);
}

TEST(DeviceKeys, ASecondYesWithinTheHalfSecondStartsItAgain) {
    Scenario s{1, "1 keyup menu\n3 press 100 400\n4 release 100 400\n19 release 60 60\n",
               probe_screen()};
    s.run(200);
    const auto ends = s.frames_of("end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], 49u);
    int clicks = 0;
    for (auto& e : s.all_events("sound")) clicks += e.str("name") == "sound_click";
    EXPECT_EQ(clicks, 3);  // the key, then two yeses
    EXPECT_EQ(nav::count_calls(s, "load_interstitial"), 2);
}

TEST(DeviceKeys, NoOrTheKeyWithinTheHalfSecondCancelsTheEnd) {
    for (const char* answer : {"10 release 400 400\n", "10 keyup home\n"}) {
        Scenario s{1, std::string("1 keyup home\n4 release 100 400\n") + answer, probe_screen()};
        s.run(120);
        EXPECT_TRUE(s.frames_of("end").empty()) << answer;
        EXPECT_FALSE(ticker(s)->frozen());
        EXPECT_EQ(s.world().count("exit_game"), 0u);
    }
}

TEST(DeviceKeys, BackToMenuYesGoesToTheTitleWithTheBannerUp) {
    Scenario s{1, "1 keyup back\n4 release 10 10\n", probe_screen()};
    s.run(4);
    EXPECT_EQ(s.screen(), "menu");
    EXPECT_EQ(nav::count_calls(s, "remove_banner"), 0);
    int clicks = 0;
    for (auto& e : s.all_events("sound")) clicks += e.str("name") == "sound_click";
    EXPECT_EQ(clicks, 1);  // the key's only
}

TEST(DeviceKeys, BothKeysInOneFrameLeaveTheBackToMenuDialogAnswering) {
    Scenario s{1, "2 keyup home\n2 keyup back\n5 keyup home\n7 keyup back\n10 release 400 400\n",
               probe_screen()};
    s.run(2);
    EXPECT_EQ(nav::sounds_in_frame(s, "sound_click"), 2);
    EXPECT_EQ(nav::count_calls(s, "add_banner"), 2);
    auto* exit = s.first(exit_game::kind);
    auto* back = s.first(goto_menu::kind);
    ASSERT_TRUE(exit && back);
    EXPECT_TRUE(exit->frozen());
    EXPECT_FALSE(back->frozen());
    s.run(3);  // home in frame 5: the frozen exit dialog does not hear it
    EXPECT_EQ(s.world().count("exit_game"), 1u);
    EXPECT_EQ(s.world().count("goto_menu"), 1u);
    s.run(2);  // back in frame 7 closes the back-to-menu dialog; the exit dialog wakes
    EXPECT_EQ(s.world().count("goto_menu"), 0u);
    exit = s.first(exit_game::kind);
    ASSERT_NE(exit, nullptr);
    EXPECT_FALSE(exit->frozen());
    s.run(3);  // and answers "no" in frame 10
    EXPECT_EQ(s.world().count("exit_game"), 0u);
    EXPECT_EQ(nav::count_calls(s, "remove_banner"), 1);
    EXPECT_FALSE(ticker(s)->frozen());
}

TEST(DeviceKeys, AfterBothKeysTheWokenWatcherHearsHomeBeforeTheExitDialog) {
    // Closing the back-to-menu dialog wakes everything, the watcher too; it comes before the
    // exit dialog, so a home release raises a second exit dialog over the first.
    Scenario s{1, "2 keyup home\n2 keyup back\n4 keyup back\n6 keyup home\n8 keyup home\n",
               probe_screen()};
    s.run(4);
    EXPECT_EQ(s.world().count("goto_menu"), 0u);
    s.run(2);
    EXPECT_EQ(s.world().count("exit_game"), 2u);
    EXPECT_EQ(nav::sounds_in_frame(s, "sound_click"), 1);
    auto* first = s.first(exit_game::kind);
    EXPECT_TRUE(first->frozen());
    s.run(2);  // the next home closes the top one; the first is up again
    EXPECT_EQ(s.world().count("exit_game"), 1u);
    EXPECT_EQ(s.first(exit_game::kind), first);
    EXPECT_FALSE(first->frozen());
}

TEST(DeviceKeys, DialogsKeepLayerOneBehindWhileUpAndRestoreIt) {
    Scenario s{1, "1 keyup back\n3 release 300 300\n", probe_screen()};
    s.step();
    auto* d = dynamic_cast<goto_menu*>(s.first(goto_menu::kind));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->foreg, 0);
    EXPECT_FALSE(s.world().layers[1].foreground);
    s.run(2);
    EXPECT_TRUE(s.world().layers[1].foreground);

    // A screen whose layer 1 is already behind leaves it there.
    Scenario w{1, "1 keyup home\n3 release 300 300\n", on_screen("seleccion_mundo")};
    w.step();
    EXPECT_EQ(dynamic_cast<exit_game*>(w.first(exit_game::kind))->foreg, 1);
    w.run(2);
    EXPECT_FALSE(w.world().layers[1].foreground);
}

// Where the latest frame drew the key watcher's backdrop, and whether a later image of the
// frame covers the whole view (the screen's own background over it).
struct BackdropSeen {
    bool drawn = false;
    bool covered = false;
};
BackdropSeen backdrop_seen(const Scenario& s) {
    BackdropSeen seen;
    const auto& w = const_cast<Scenario&>(s).world();
    const double vx = s.draw().view_x, vy = s.draw().view_y;
    for (auto& op : s.draw().ops) {
        auto* p = std::get_if<rt::SpriteOp>(&op);
        if (!p) continue;
        if (p->name == "spr_backdrop_0") {
            seen.drawn = true;
            continue;
        }
        const rt::SpriteInfo* info = w.sprites().find(p->name);
        if (!seen.drawn || !info) continue;
        const double left = p->from_corner ? p->x : p->x - info->origin_x;
        const double top = p->from_corner ? p->y : p->y - info->origin_y;
        if (left <= vx && top <= vy && left + info->width >= vx + 480 &&
            top + info->height >= vy + 800)
            seen.covered = true;
    }
    return seen;
}

// The backdrop stays on layer 0 once the dialog is gone by "no" or by its key, as the raise left
// it; the panel went with the dialog, and the screen's own background covers the backdrop, at
// any scroll.
TEST(DeviceKeys, AClosedDialogLeavesNothingOfItsBackdrop) {
    struct Case {
        const char* screen;
        const char* key;
        const char* close;  // the closing line of the script, on frame 4
    };
    const Case cases[] = {
        {"menu", "home", "4 keyup home"},
        {"seleccion_mundo", "back", "4 release 300 300"},
        {"seleccion_nivel_01", "menu", "4 release 300 300"},
        {"more_games", "back", "4 keyup back"},
        {"victoria", "home", "4 release 300 300"},
        {"nivel_100", "home", "4 keyup home"},
        {"nav_keys_probe", "back", "4 keyup back"},
    };
    for (const Case& c : cases) {
        ScenarioOptions o = probe_screen();
        o.start = c.screen;
        o.set = {{"nivel", "801"}};  // the world selection opens scrolled to 240
        if (std::string_view(c.screen) == "nivel_100") o.set = {{"nivel", "101"}};
        Scenario s{1, std::string("2 keyup ") + c.key + "\n" + c.close + "\n", o};
        s.run(3);
        const rt::Layer raised = s.world().layers[0];
        ASSERT_EQ(raised.image, "spr_backdrop_0") << c.screen;
        EXPECT_EQ(nav::sprites_named(s, "spr_dialog_panel").size(), 1u) << c.screen;
        s.run(2);
        ASSERT_EQ(s.world().count("exit_game") + s.world().count("goto_menu"), 0u) << c.screen;
        const rt::Layer after = s.world().layers[0];
        EXPECT_EQ(after.image, "spr_backdrop_0") << c.screen;
        EXPECT_EQ(after.x, raised.x) << c.screen;
        EXPECT_EQ(after.y, raised.y) << c.screen;
        EXPECT_TRUE(nav::sprites_named(s, "spr_dialog_panel").empty()) << c.screen;
        const BackdropSeen seen = backdrop_seen(s);
        EXPECT_TRUE(seen.drawn && seen.covered) << c.screen;
    }

    // Scrolled after the close, the world selection's own background still covers the view.
    Scenario w{1, "2 keyup home\n4 keyup home\n6 press 240 600\n7 move 240 580\n8 move 240 560\n",
               on_screen("seleccion_mundo", {{"nivel", "801"}})};
    w.run(8);
    EXPECT_GT(w.world().view_y, 240);
    const auto own = nav::sprites_named(w, "spr_fondo_seleccion_mundo");
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].x, 0);
    EXPECT_EQ(own[0].y, 0);
    EXPECT_TRUE(backdrop_seen(w).covered);
}

// Two dialogs raised in one frame: each draws its panel while it is the one up, and once both
// are gone no panel is left.
TEST(DeviceKeys, StackedDialogsLeaveNoPanelOnceBothAreGone) {
    Scenario s{1, "2 keyup home\n2 keyup back\n4 keyup back\n6 release 300 300\n", probe_screen()};
    s.run(4);
    EXPECT_EQ(s.world().count("exit_game"), 1u);
    EXPECT_EQ(nav::sprites_named(s, "spr_dialog_panel").size(), 1u);
    s.run(2);
    EXPECT_EQ(s.world().count("exit_game"), 0u);
    EXPECT_TRUE(nav::sprites_named(s, "spr_dialog_panel").empty());
    EXPECT_EQ(s.world().layers[0].image, "spr_backdrop_0");
    EXPECT_TRUE(backdrop_seen(s).covered);
}

TEST(DeviceKeys, DialogsDrawTheirTextsRelativeToTheView) {
    // World selection opened at offset 240: the backdrop and the texts follow the view.
    Scenario s{1, "1 keyup home\n", on_screen("seleccion_mundo", {{"nivel", "801"}})};
    s.run(2);
    EXPECT_EQ(s.world().layers[0].x, 0);
    EXPECT_EQ(s.world().layers[0].y, 240);
    const auto texts = nav::texts(s);
    ASSERT_EQ(texts.size(), 3u);  // everything else is frozen
    EXPECT_EQ(texts[0].text, "Exit game?");
    EXPECT_EQ(texts[0].x, 240);
    EXPECT_EQ(texts[0].y, 240 + 350);
    EXPECT_EQ(texts[1].text, "Yes");
    EXPECT_EQ(texts[1].x, 100);
    EXPECT_EQ(texts[1].y, 240 + 450);
    EXPECT_EQ(texts[2].text, "No");
    EXPECT_EQ(texts[2].x, 380);
    EXPECT_EQ(texts[2].y, 240 + 450);
    for (auto& t : texts) EXPECT_EQ(t.font, s.state().fuente_30);
}

TEST(DeviceKeys, TextsInEveryLanguage) {
    struct Case {
        int id;
        const char *exit_q, *menu_q, *yes, *no, *button;
    };
    const Case cases[] = {
        {0, "Exit game?", "Return to the menu?", "Yes", "No", "exit"},
        {1, "Salir del juego?", "Volver al menu?", "Si", "No", "salir"},
        {2, "Quitter le jeu?", "Revenir au menu?", "Oui", "Aucun", "sortie"},
        {3, "Das Spiel beenden?", "In das Menü zurück?", "Ja", "Nicht", "Ausfahrt"},
        {4, "Uscire dal gioco?", "Tornare al menu?", "Sì", "No", "uscita"},
        {5, "Sair do jogo?", "Voltar ao menu?", "Sim", "Não", "saída"},
        {6, "Oyundan çıkmak?", "Menüsüne dönmek?", "Evet ", "Hayır", "çıkış"},
        {7, "выйти из игры?", "вернуться в меню?", "да", "нет", "выход"},
        {8, "Berhenti permainan?", "Kembali ke menu?", "Ya", "Tidak", "keluar"},
        {9, "Exit game?", "Return to the menu?", "Yes", "No", "exit"},
        {10, "Exit game?", "Return to the menu?", "Yes", "No", "exit"},
        {-1, "Exit game?", "Return to the menu?", "Yes", "No", "exit"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(screens::exit_question(c.id), c.exit_q) << c.id;
        EXPECT_EQ(screens::menu_question(c.id), c.menu_q) << c.id;
        EXPECT_EQ(screens::yes_label(c.id), c.yes) << c.id;
        EXPECT_EQ(screens::no_label(c.id), c.no) << c.id;
        EXPECT_EQ(screens::exit_button_label(c.id), c.button) << c.id;
    }
    // What the screen draws follows the state's language.
    Scenario s{1, "1 keyup back\n", probe_screen()};
    s.state().language = 6;
    s.run(2);
    const auto texts = nav::texts(s);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "Menüsüne dönmek?");
    EXPECT_EQ(texts[1].text, "Evet ");
}

TEST(DeviceKeys, ExitButtonFeedbackTapAndEnd) {
    Scenario s{1, "2 press 240 700\n3 move 300 780\n4 move 250 705\n6 release 250 705\n",
               probe_screen()};
    auto* b = s.first_of<boton_exit>();
    ASSERT_NE(b, nullptr);
    s.run(2);
    EXPECT_EQ(b->alpha_games, 0.5);
    s.step();  // held, but off the button
    EXPECT_EQ(b->alpha_games, 1);
    s.step();
    EXPECT_EQ(b->alpha_games, 0.5);
    // Drawn with its opacity: image, then the label over it in fuente_12.
    const auto texts = nav::texts(s);
    const rt::TextOp* label = nav::text_at(texts, 240, 700);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "exit");
    EXPECT_EQ(label->font, s.state().fuente_12);
    EXPECT_EQ(label->alpha, 0.5);
    const auto images = nav::sprites_named(s, "spr_boton_exit");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].alpha, 0.5);
    s.run(2);
    EXPECT_EQ(b->alpha_games, 1);
    EXPECT_EQ(nav::sounds_in_frame(s, "sound_click"), 1);
    EXPECT_EQ(s.world().count("ShowInterstitial"), 1u);
    s.run(60);
    const auto ends = s.frames_of("end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], 36u);
}

TEST(DeviceKeys, ADialogHoldsTheExitButtonsHalfSecond) {
    // Tap at frame 2 (end due at 32); home at 12 freezes it with 20 frames to go.
    Scenario s{1, "2 release 240 700\n12 keyup home\n100 keyup home\n", probe_screen()};
    s.run(99);
    EXPECT_TRUE(s.frames_of("end").empty());
    s.run(100);
    const auto ends = s.frames_of("end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], 120u);

    // Going to the title from the dialog cancels the end.
    Scenario m{1, "2 release 240 700\n12 keyup back\n20 release 10 10\n", probe_screen()};
    m.run(120);
    EXPECT_TRUE(m.frames_of("end").empty());
}

}  // namespace
}  // namespace sumfall::test
