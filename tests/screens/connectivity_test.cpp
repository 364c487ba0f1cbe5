// The connectivity guard: every screen leaves for the offline screen when the device goes
// offline, and the offline screen restarts the game, as at launch, once it is back.
#include "screens/connectivity.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screens.hpp"
#include "nav_helpers.hpp"
#include "state/levels.hpp"
#include "state/screen_names.hpp"

namespace sumfall::test {
namespace {

using nav::on_screen;

// Every screen of the screen table, so a screen added there is checked here too.
TEST(Connectivity, EveryScreenKindLeavesForTheOfflineScreen) {
    struct Case {
        std::string screen;
        nav::Sets sets;
    };
    std::vector<Case> cases;
    for (const ScreenEntry& entry : screen_table()) {
        const std::string name(entry.name);
        if (entry.name == screen_names::error_internet) continue;
        nav::Sets sets;
        // A level screen plays a level of its own world; a result screen follows a level.
        for (int m = 1; m <= world_count; ++m)
            if (entry.name == screen_names::of_world(screen_names::nivel, m))
                sets = {{"nivel", std::to_string(first_level(m))}};
        if (entry.name == screen_names::victoria || entry.name == screen_names::derrota)
            sets = {{"nivel", "101"}};
        cases.push_back({name, sets});
    }
    cases.push_back({"seleccion_mundo", {{"nivel", "1001"}}});
    cases.push_back({"seleccion_nivel_12", {{"mundo_12", "1219"}}});
    cases.push_back({"nivel_1200", {{"nivel", "1218"}}});
    for (const Case& c : cases) {
        Scenario s{1, "3 online 0\n", on_screen(c.screen, c.sets)};
        s.run(2);
        EXPECT_EQ(s.screen(), c.screen);
        s.step();
        EXPECT_EQ(s.screen(), "error_internet") << c.screen;
        // It stays there while the device is offline.
        s.run(300);
        EXPECT_EQ(s.screen(), "error_internet") << c.screen;
        EXPECT_TRUE(s.frames_of("restart").empty()) << c.screen;

        // A build that may be played offline stays on the screen.
        ScenarioOptions offline = on_screen(c.screen, c.sets);
        offline.before_launch = [](Game& g) { g.offline_play = true; };
        Scenario o{1, "3 online 0\n", offline};
        o.run(120);
        EXPECT_EQ(o.screen(), c.screen) << "offline play";
    }
}

TEST(Connectivity, OfflineWinsOverATapInTheSameFrame) {
    struct Case {
        const char* screen;
        double x, y;
    };
    const Case cases[] = {
        {"menu", 240, 400},            // the start band
        {"seleccion_mundo", 90, 290},  // tile 01
        {"victoria", 240, 300},
    };
    for (const Case& c : cases) {
        const std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
        Scenario s{1, "2 press " + at + "\n3 release " + at + "\n3 online 0\n",
                   on_screen(c.screen, {{"nivel", "101"}})};
        s.run(3);
        EXPECT_EQ(s.screen(), "error_internet") << c.screen;
    }
}

TEST(Connectivity, ALevelChosenOfflineIsEnteredAndLeftAtItsFirstUpdate) {
    Scenario s{1, "2 press 40 200\n3 release 40 200\n3 online 0\n",
               on_screen("seleccion_nivel_01")};
    s.run(3);
    EXPECT_EQ(s.screen(), "nivel_100");
    EXPECT_EQ(s.state().nivel, 101);
    s.step();
    EXPECT_EQ(s.screen(), "error_internet");
}

TEST(Connectivity, ALevelLostOfflineSavesNothing) {
    Scenario s{1, "30 online 0\n", on_screen("nivel_100", {{"nivel", "101"}})};
    s.run(40);
    EXPECT_EQ(s.screen(), "error_internet");
    EXPECT_TRUE(s.all_events("save").empty());
    EXPECT_EQ(s.save_text(), "");
}

TEST(Connectivity, AWinInTheFrameTheConnectionGoesIsNotRecorded) {
    Scenario s{1, "", on_screen("nivel_100", {{"nivel", "101"}})};
    s.run(2);
    // Every order made at once: the victory test succeeds in the next update.
    for (int k = 1; k <= 5; ++k) s.state().numero_veces(k) = 0;
    rt::InputFrame offline;
    offline.online = false;
    s.step(offline);
    EXPECT_EQ(s.screen(), "error_internet");
    EXPECT_EQ(s.state().mundo_01, 101);
    EXPECT_TRUE(s.all_events("save").empty());
    EXPECT_TRUE(s.all_events("analytics").empty());
}

TEST(Connectivity, BackOnlineRestartsTheGameAsAtLaunch) {
    // Offline from the title, online again at frame 20.
    Scenario s{1, "2 online 0\n20 online 1\n"};
    const int add_banners_at_launch = nav::count_calls(s, "add_banner");
    EXPECT_GT(add_banners_at_launch, 0);
    s.run(2);
    ASSERT_EQ(s.screen(), "error_internet");
    s.state().mundo_03 = 999;  // not saved: the restart rebuilds the state
    s.run(17);
    EXPECT_EQ(s.screen(), "error_internet");
    s.step();
    EXPECT_EQ(s.screen(), "menu");
    EXPECT_TRUE(nav::has_event(s, "restart"));
    EXPECT_EQ(s.state().mundo_03, 301);
    // The game-start requests come again, in the restart's frame.
    EXPECT_EQ(nav::count_calls(s, "add_banner"), add_banners_at_launch * 2);
    int loads = 0;
    for (auto& call : nav::ads_calls(s)) loads += call == "load_interstitial";
    EXPECT_GE(loads, 1);
}

TEST(Connectivity, OfflineScreenSetUpAndTexts) {
    Scenario s{1, "1 online 0\n", on_screen("error_internet")};
    EXPECT_EQ(s.world().layers[1].image, "spr_fondo_error");
    EXPECT_EQ(s.world().count("teclas_home_back_menu"), 1u);
    s.step();
    const auto texts = nav::texts(s);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Error connecting to the internet ");
    EXPECT_EQ(texts[0].x, 240);
    EXPECT_EQ(texts[0].y, 400);
    EXPECT_EQ(texts[1].text, "Please connect internet");
    EXPECT_EQ(texts[1].y, 550);
    for (auto& t : texts) EXPECT_EQ(t.font, s.state().fuente_15);

    // Relative to the view, wherever it stands.
    s.world().view_y = 120;
    s.step();
    EXPECT_EQ(nav::texts(s)[0].y, 520);
    EXPECT_EQ(nav::texts(s)[1].y, 670);
}

TEST(Connectivity, NoRestartWhileADialogIsUp) {
    for (const char* close : {"40 keyup back\n", "40 release 400 400\n"}) {
        Scenario s{1, std::string("1 online 0\n2 keyup back\n10 online 1\n") + close,
                   on_screen("error_internet")};
        s.run(39);
        EXPECT_EQ(s.screen(), "error_internet") << close;
        EXPECT_TRUE(s.frames_of("restart").empty()) << close;
        s.step();  // the dialog closes
        EXPECT_TRUE(s.frames_of("restart").empty()) << close;
        s.step();  // and the woken controller restarts the game
        EXPECT_EQ(s.screen(), "menu") << close;
        EXPECT_EQ(s.frames_of("restart").size(), 1u) << close;
    }
}

TEST(Connectivity, BackToMenuFromTheOfflineScreenComesBackWhileOffline) {
    Scenario s{1, "1 online 0\n2 keyup back\n4 release 100 400\n", on_screen("error_internet")};
    s.run(4);
    EXPECT_EQ(s.screen(), "menu");
    s.step();
    EXPECT_EQ(s.screen(), "error_internet");
}

TEST(Connectivity, ExitDialogEndsTheGameFromTheOfflineScreen) {
    Scenario s{1, "1 online 0\n2 keyup home\n4 release 100 400\n", on_screen("error_internet")};
    s.run(60);
    EXPECT_EQ(s.frames_of("end").size(), 1u);
}

}  // namespace
}  // namespace sumfall::test
