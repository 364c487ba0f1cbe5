// Level selection: button states and looks by progress, the marker, the strict hit boxes,
// entering a level, and the F1/F2 test keys.
#include "screens/level_selection.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "nav_helpers.hpp"
#include "state/save.hpp"

namespace sumfall::test {
namespace {

using nav::on_screen;
using screens::seleccion_nivel_aura_nn;
using screens::seleccion_nivel_nn;

// Pads a world number to the two digits used in screen, variable and marker names: 3 gives "03",
// 12 stays "12". It expects a number from 0 up, since a minus sign would end up behind the added
// zero.
std::string nn(int w) { return (w < 10 ? "0" : "") + std::to_string(w); }

// Starts on the selection screen of world w with that world's progress already set, so
// open_world(5, 506) opens seleccion_nivel_05 with mundo_05 at 506. No frame has run when it
// returns; the caller steps the scenario, and the script's frame numbers count from there.
Scenario open_world(int w, int progress, std::string script = {}) {
    return Scenario{
        1, std::move(script),
        on_screen("seleccion_nivel_" + nn(w), {{"mundo_" + nn(w), std::to_string(progress)}})};
}

// Progress is world * 100 + level reached. 506 in world 5 opens buttons 1 to 6 and puts the marker
// on button 6; 400 has reached no level and 119 is past the 18th, so in both the marker stays
// parked at (-400, -380).
TEST(LevelSelection, ButtonsAndMarkerFollowTheProgress) {
    struct Case {
        int world, progress;
        std::vector<int> states;  // buttons 1..18
        double marker_x, marker_y;
    };
    const std::vector<int> none(18, 0);
    std::vector<int> first = none;
    first[0] = 1;
    std::vector<int> six = none;
    for (int k = 0; k < 6; ++k) six[k] = 1;
    // State 3 takes the place of 1 on two buttons of each world once they are open. Indexes are
    // zero-based, so [7] is button 8.
    std::vector<int> all_w1(18, 1), all_w2(18, 1);
    all_w1[7] = all_w1[13] = 3;  // 8 and 14 in world 1
    all_w2[7] = all_w2[15] = 3;  // 8 and 16 elsewhere
    // 617 has reached button 17 only, so 18 is still locked while 8 and 16 already show state 3.
    std::vector<int> seventeen = all_w2;
    seventeen[17] = 0;
    // Both ends of int are here because the level comes from taking the world's hundreds off the
    // progress: min less 800 does not fit in an int, and a wrapped result would open every button
    // instead of none.
    const Case cases[] = {
        {3, 301, first, 40, 200},
        {5, 506, six, 440, 200},
        {1, 119, all_w1, -400, -380},
        {2, 219, all_w2, -400, -380},
        {12, 1219, all_w2, -400, -380},
        {4, 400, none, -400, -380},
        {6, 617, seventeen, 360, 360},
        {7, 725, all_w2, -400, -380},
        {8, std::numeric_limits<int>::min(), none, -400, -380},
        {8, std::numeric_limits<int>::max(), all_w2, -400, -380},
    };
    for (const Case& c : cases) {
        Scenario s = open_world(c.world, c.progress);
        // The states and the marker's place are worked out in the update, so they can be checked
        // only after a first frame.
        s.step();
        auto* ctl = s.first_of<seleccion_nivel_nn>();
        ASSERT_NE(ctl, nullptr);
        EXPECT_EQ(ctl->world_number(), c.world);
        const auto buttons = nav::sprites_named(s, "spr_seleccion_nivel");
        ASSERT_EQ(buttons.size(), 18u);
        const auto texts = nav::texts(s);
        for (int k = 1; k <= 18; ++k) {
            const auto& b = buttons[static_cast<std::size_t>(k - 1)];
            EXPECT_EQ(ctl->nvl(k), c.states[k - 1]) << c.progress << " button " << k;
            EXPECT_EQ(b.frame, c.states[k - 1]) << c.progress << " button " << k;
            // Six columns and three rows, 80 apart, from (40, 200). Button 8 has k - 1 = 7, which
            // is column 1 and row 1, so it stands at (120, 280).
            EXPECT_EQ(b.x, 40 + 80 * ((k - 1) % 6));
            EXPECT_EQ(b.y, 200 + 80 * ((k - 1) / 6));
            // Numbers on open buttons only.
            const rt::TextOp* number = nav::text_at(texts, b.x, b.y);
            if (c.states[k - 1] == 0) {
                EXPECT_EQ(number, nullptr) << c.progress << " button " << k;
            } else {
                ASSERT_NE(number, nullptr) << c.progress << " button " << k;
                EXPECT_EQ(number->text, std::to_string(k));
                EXPECT_EQ(number->font, s.state().fuente_20);
            }
        }
        auto* marker = s.first_of<seleccion_nivel_aura_nn>();
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->kind(), "seleccion_nivel_aura_" + nn(c.world));
        EXPECT_EQ(marker->x(), c.marker_x) << c.progress;
        EXPECT_EQ(marker->y(), c.marker_y) << c.progress;
    }
}

TEST(LevelSelection, ScreenSetUpTitleAndMarkerAnimation) {
    // Progress 903 would open three buttons, but the checks before the first run see the screen as
    // created: the marker parked and every state 0.
    Scenario s = open_world(9, 903);
    auto* marker = s.first_of<seleccion_nivel_aura_nn>();
    EXPECT_EQ(marker->x(), -400);
    EXPECT_EQ(marker->y(), -380);
    auto* ctl = s.first_of<seleccion_nivel_nn>();
    for (int k = 1; k <= 18; ++k) EXPECT_EQ(ctl->nvl(k), 0);
    EXPECT_EQ(s.world().count("teclas_home_back_menu"), 1u);
    EXPECT_EQ(s.world().layers[1].image, "spr_fondo_seleccion_nivel");
    // Three updates at 0.5 each give 1.5; the 13 after them make 16, which reaches 8.0 and wraps
    // to 0.
    s.run(3);
    EXPECT_DOUBLE_EQ(marker->image_index, 1.5);
    s.run(13);
    EXPECT_DOUBLE_EQ(marker->image_index, 0);  // eight frames at half a frame a frame
    const auto texts = nav::texts(s);
    const rt::TextOp* title = nav::text_at(texts, 240, 140);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, s.state().lang_select_stage);
    EXPECT_EQ(title->font, s.state().fuente_20);
}

TEST(LevelSelection, ReleaseOnAnOpenButtonEntersItsLevel) {
    struct Case {
        int world, progress;
        double x, y;
        int nivel;  // 0: nothing chosen
        const char* level_screen;
        double burst_x, burst_y;
    };
    // A hit box reaches 30 to each side of its button's centre, edges excluded: around x = 40 a
    // release at 69.5 counts, while 70 and 10 do not. The level entered is world * 100 + button,
    // so (280, 280) in world 7, column 3 of row 1, is button 10 and gives 710.
    const Case cases[] = {
        {1, 119, 40, 200, 101, "nivel_100", 64, 200},
        {1, 119, 69.5, 229.5, 101, "nivel_100", 64, 200},
        {1, 119, 120, 280, 108, "nivel_100", 160, 200},
        {1, 119, 200, 360, 115, "nivel_100", 256, 222},
        {1, 119, 440, 360, 118, "nivel_100", 352, 192},
        {7, 710, 280, 280, 710, "nivel_700", 352, 192},
        {12, 1219, 360, 200, 1205, "nivel_1200", 352, 192},
        // Gaps and box edges choose nothing.
        {1, 119, 80, 200, 0, "", 0, 0},
        {1, 119, 70, 200, 0, "", 0, 0},
        {1, 119, 10, 200, 0, "", 0, 0},
        {1, 119, 40, 170, 0, "", 0, 0},
        {1, 119, 40, 230, 0, "", 0, 0},
        {1, 119, 40, 240, 0, "", 0, 0},
        {1, 119, 475, 200, 0, "", 0, 0},
        // A locked button.
        {1, 101, 120, 200, 0, "", 0, 0},
        {4, 400, 40, 200, 0, "", 0, 0},
    };
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.x) + "," + std::to_string(c.y);
        Scenario s =
            open_world(c.world, c.progress,
                       "1 press " + std::to_string(c.x) + " " + std::to_string(c.y) +
                           "\n2 release " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n");
        s.run(2);
        if (c.nivel == 0) {
            EXPECT_EQ(s.screen(), "seleccion_nivel_" + nn(c.world)) << where;
            // nivel keeps the 1 it had before the tap, so a miss leaves no half-made choice
            // behind.
            EXPECT_EQ(s.state().nivel, 1) << where;
            EXPECT_TRUE(s.all_events("sound").empty()) << where;
            continue;
        }
        EXPECT_EQ(s.state().nivel, c.nivel) << where;
        EXPECT_EQ(s.screen(), c.level_screen) << where;
        EXPECT_EQ(s.all_events("sound").size(), 1u) << where;
        EXPECT_EQ(s.all_events("sound")[0].str("name"), "sound_click");
    }
}

TEST(LevelSelection, AChosenButtonShowsItsChosenLookUntilTheLevelOpens) {
    // The release frame draws the selection one last time; the level is set up after it.
    Scenario s = open_world(2, 219, "1 press 200 200\n2 release 200 200\n");
    s.run(2);
    EXPECT_EQ(s.screen(), "nivel_200");
    const auto buttons = nav::sprites_named(s, "spr_seleccion_nivel");
    ASSERT_EQ(buttons.size(), 18u);
    // x = 200 is column 2 of the first row, so the tapped button is number 3, at index 2. Frame 2
    // is the chosen state, which no progress gives by itself.
    EXPECT_EQ(buttons[2].frame, 2);
    EXPECT_EQ(nav::text_at(nav::texts(s), 200, 200), nullptr);  // no number on it
    const auto bursts = nav::sprites_named(s, "spr_explosion_elegir_nivel");
    ASSERT_EQ(bursts.size(), 1u);
    // The burst has a place of its own and is not centred on the tapped button at (200, 200).
    EXPECT_EQ(bursts[0].x, 256);
    EXPECT_EQ(bursts[0].y, 222);
}

// Both ends of each range are excluded: 101 to 199 belong to world 1, while 100, 200 and 1300
// belong to none and leave the screen as it is. The world comes from nivel alone, which is why
// world 3's screen can open a level of any other.
TEST(LevelSelection, GoToLevelTakesTheWorldFromStrictRanges) {
    struct Case {
        int nivel;
        const char* screen;  // nullptr: stays
    };
    const Case cases[] = {{101, "nivel_100"},   {199, "nivel_100"},   {201, "nivel_200"},
                          {650, "nivel_600"},   {1001, "nivel_1000"}, {1150, "nivel_1100"},
                          {1218, "nivel_1200"}, {1299, "nivel_1200"}, {1, nullptr},
                          {100, nullptr},       {200, nullptr},       {1200, nullptr},
                          {1300, nullptr},      {0, nullptr},         {-101, nullptr}};
    for (const Case& c : cases) {
        Scenario s = open_world(3, 301);
        s.state().nivel = c.nivel;
        screens::script_ir_al_nivel(s.game());
        s.step();
        EXPECT_EQ(s.screen(), c.screen ? c.screen : "seleccion_nivel_03") << c.nivel;
    }
}

TEST(LevelSelection, TestKeysChangeTheProgressSaveAndRestart) {
    struct Case {
        const char* keys;
        int progress, after, saves;
    };
    // At one billion either way a key press still saves and restarts, but the value no longer
    // moves. F1 and F2 in the same frame are both handled, 506 to 507 and back, with two saves.
    const Case cases[] = {
        {"1 keydown f1\n", 506, 507, 1},
        {"1 keydown f2\n", 506, 505, 1},
        {"1 keydown f2\n", 501, 500, 1},  // below the first level: no bound
        {"1 keydown f1\n", 519, 520, 1},  // past complete: no bound either
        {"1 keydown f1\n1 keydown f2\n", 506, 506, 2},
        {"1 keyup f1\n", 506, 506, 0},  // a release is not a press
        // Only what the save file cannot give back stops them.
        {"1 keydown f1\n", 999999999, 1000000000, 1},
        {"1 keydown f1\n", 1000000000, 1000000000, 1},
        {"1 keydown f2\n", -1000000000, -1000000000, 1},
    };
    for (const Case& c : cases) {
        Scenario s = open_world(5, c.progress, c.keys);
        auto* before = s.first_of<seleccion_nivel_nn>();
        s.step();
        EXPECT_EQ(s.state().mundo_05, c.after) << c.keys << c.progress;
        EXPECT_EQ(s.all_events("save").size(), static_cast<std::size_t>(c.saves)) << c.keys;
        const auto screens = s.all_events("screen");
        if (c.saves == 0) {
            EXPECT_TRUE(screens.empty());
            // The same controller object is still there, so the screen was not rebuilt.
            EXPECT_EQ(s.first_of<seleccion_nivel_nn>(), before);
            continue;
        }
        EXPECT_NE(s.save_text().find(std::to_string(c.after)), std::string::npos) << c.keys;
        // One restart is expected even when two keys saved in the same frame.
        ASSERT_EQ(screens.size(), 1u) << c.keys;
        EXPECT_EQ(screens[0].str("to"), "seleccion_nivel_05");
        // Rebuilt afresh: a new marker off the screen, states back to 0 until the next update.
        auto* marker = s.first_of<seleccion_nivel_aura_nn>();
        EXPECT_EQ(marker->x(), -400);
        s.step();
        const long long k = static_cast<long long>(c.after) - 500;
        // After F1 at 506, k is 7, which starts the second row, so x is 40 again. 500 gives 0 and
        // 520 gives 20, both outside the buttons, and the marker stays parked.
        if (k >= 1 && k <= 18) {
            EXPECT_EQ(marker->x(), 40 + 80 * ((k - 1) % 6)) << c.keys << c.progress;
        } else {
            EXPECT_EQ(marker->x(), -400) << c.keys << c.progress;
        }
    }
}

// What F1 saves, the next opening of the title takes back, even from a progress beyond what
// the save file holds (a --set).
TEST(LevelSelection, F1NeverSavesAProgressTheNextLoadRefuses) {
    struct Case {
        int progress, keys, loaded;
    };
    // From 999999998 three presses give 999999999, then 1000000000 twice. A progress already above
    // the bound is brought down to it by a single press.
    const Case cases[] = {
        {999999998, 3, 1000000000},
        {std::numeric_limits<int>::max(), 1, 1000000000},
    };
    for (const Case& c : cases) {
        std::string script;
        // Presses fall on frames 1, 3 and 5, leaving a frame between them for the rebuilt screen;
        // running 2 * keys frames covers the last one.
        for (int k = 0; k < c.keys; ++k) script += std::to_string(1 + 2 * k) + " keydown f1\n";
        Scenario s = open_world(5, c.progress, script);
        s.run(2 * c.keys);
        EXPECT_EQ(s.all_events("save").size(), static_cast<std::size_t>(c.keys));
        // Wiping the live state first means the progress checked below can have come only from the
        // save.
        s.state().write_defaults();
        script_cargar_datos(s.game());
        EXPECT_EQ(s.state().mundo_05, c.loaded) << c.progress << "\n" << s.save_text();
    }
}

TEST(LevelSelection, F2BelowTheFirstLevelLocksEverythingAndTheTileGoesNegative) {
    Scenario s = open_world(5, 501, "1 keydown f2\n");
    // The first frame takes the key and rebuilds the screen; the second lets the new controller
    // work out its states from 500.
    s.run(2);
    auto* ctl = s.first_of<seleccion_nivel_nn>();
    for (int k = 1; k <= 18; ++k) EXPECT_EQ(ctl->nvl(k), 0) << k;
    EXPECT_EQ(s.first_of<seleccion_nivel_aura_nn>()->x(), -400);
    // The progress carries to the world selection.
    s.world().go_to("seleccion_mundo");
    s.run(2);
    bool negative = false;
    // 500 is one below the first level, 501, so the share shown drops below zero. The text is
    // looked for among everything drawn, whatever its place.
    for (auto& t : nav::texts(s)) negative = negative || t.text == "-5.60 %";
    EXPECT_TRUE(negative);
}

}  // namespace
}  // namespace sumfall::test
