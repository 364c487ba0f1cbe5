// The result screens: what a win and a loss record when they open, the tap that leaves them,
// the blink, and progress and the defeat pace carried across runs through the save file.
#include "play/results.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "save_dir_runs.hpp"
#include "scenario.hpp"
#include "state/save.hpp"

namespace sumfall::test {
namespace {

using Sets = std::vector<std::pair<std::string, std::string>>;

// Opens the named screen directly at launch with the given state fields already set, so a test
// need not play its way there. Field values are passed as text.
ScenarioOptions at(std::string screen, Sets sets = {}) {
    ScenarioOptions o;
    o.start = std::move(screen);
    o.set = std::move(sets);
    return o;
}

// The launch's requests that matter here, one short line each (ad-service set-up left out).
std::vector<std::string> outcome_of(const Scenario& s) {
    // Entries keep the order in which the requests were made, so comparing the list also checks
    // the sequence, such as saving last. A sound carries its priority and the word loop if it
    // repeats; std::get throws if an argument has an unexpected type.
    std::vector<std::string> out;
    for (auto& fe : s.event_log()) {
        // Frame 0 is the launch itself, so the result stays the same however many steps the test
        // has run since.
        if (fe.frame != 0) continue;
        const rt::Event& e = fe.event;
        if (e.type == "sound")
            out.push_back("sound " + e.str("name") + " " +
                          std::to_string(std::get<long long>(*e.arg("priority"))) +
                          (std::get<bool>(*e.arg("loop")) ? " loop" : ""));
        else if (e.type == "analytics")
            out.push_back("event " + e.str("name"));
        else if (e.type == "ads" && e.str("call") != "init" && e.str("call") != "move_banner")
            out.push_back(e.str("call"));
        else if (e.type == "save")
            out.push_back("save " + std::to_string(std::get<long long>(*e.arg("keys"))));
    }
    return out;
}

// Level 305 equals the stored progress of world 3, which makes it the newest level and raises the
// progress to 306.
TEST(Victoria, NewestLevelWonUnlocksTheNextReportsAndSaves) {
    Scenario s{1, "", at("victoria", {{"nivel", "305"}, {"mundo_03", "305"}})};
    EXPECT_EQ(outcome_of(s),
              (std::vector<std::string>{"sound sound_final_stage 50", "add_banner",
                                        "load_interstitial", "event NIVEL PASADO 305", "save 23"}));
    EXPECT_EQ(s.state().mundo_03, 306);
    // Finding 306 in the file shows that the progress was raised before the save and not after it.
    EXPECT_NE(s.save_text().find("global.mundo_03 = 306"), std::string::npos) << s.save_text();
    // The key watcher stands on the screen; the interstitial asked for is shown once ready.
    EXPECT_NE(s.first("teclas_home_back_menu"), nullptr);
    // The interstitial is requested at launch and shown in a later frame, so a few steps are
    // needed before looking for it.
    s.run(5);
    EXPECT_EQ(s.all_events("ads").back().str("call"), "show_interstitial");
    EXPECT_EQ(s.world().layers[1].image, "spr_fondo_victoria");
}

// Progress rises by one in each field that equals the level just won, and each match sends its own
// event. A level below or above the stored value changes nothing.
TEST(Victoria, UnlockRuleOverAllTwentyFields) {
    struct Case {
        const char* name;
        Sets sets;
        std::vector<std::pair<int, int>> raised;  // world nn → its progress afterwards
        std::vector<std::string> events;
    };
    // Winning 1218 stores 1219, one past the world's last level. At the largest int the event is
    // still sent but the value stays, as adding one would overflow.
    const Case cases[] = {
        {"replay", {{"nivel", "303"}, {"mundo_03", "305"}}, {}, {}},
        {"last level of a world",
         {{"nivel", "1218"}, {"mundo_12", "1218"}},
         {{12, 1219}},
         {"NIVEL PASADO 1218"}},
        {"first level", {{"nivel", "101"}}, {{1, 102}}, {"NIVEL PASADO 101"}},
        {"two fields alike",
         {{"nivel", "305"}, {"mundo_03", "305"}, {"mundo_13", "305"}},
         {{3, 306}, {13, 306}},
         {"NIVEL PASADO 305", "NIVEL PASADO 305"}},
        {"a slot no screen reaches", {{"nivel", "2001"}}, {{20, 2002}}, {"NIVEL PASADO 2001"}},
        {"a level beyond the newest one", {{"nivel", "402"}, {"mundo_04", "401"}}, {}, {}},
        {"progress at the int edge stays there",
         {{"nivel", "2147483647"}, {"mundo_05", "2147483647"}},
         {},
         {"NIVEL PASADO 2147483647"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s{1, "", at("victoria", c.sets)};
        // Builds the expected state separately: defaults, then the case's fields, then the raised
        // ones. Comparing all twenty fields against it exposes an unlock in the wrong world too.
        GameState before;
        before.write_defaults();
        for (auto& [k, v] : c.sets) before.set_field(k, v);
        for (auto& [nn, v] : c.raised) before.mundo(nn) = v;
        for (int nn = 1; nn <= 20; ++nn)
            EXPECT_EQ(s.state().mundo(nn), before.mundo(nn)) << "mundo " << nn;
        std::vector<std::string> events;
        for (auto& e : s.all_events("analytics")) events.push_back(e.str("name"));
        EXPECT_EQ(events, c.events);
        // Every win asks for a banner and an interstitial and saves, replays too.
        auto o = outcome_of(s);
        EXPECT_EQ(std::count(o.begin(), o.end(), "add_banner"), 1);
        EXPECT_EQ(std::count(o.begin(), o.end(), "load_interstitial"), 1);
        // The save comes after the unlock and the requests, so it holds the raised progress.
        EXPECT_EQ(o.back(), "save 23");
    }
}

// Counters 0 and 1 go up by one without an interstitial; at 2 or more one is requested and the
// count returns to 0. The largest int is reset and not increased, so it cannot overflow, and the
// smallest simply becomes -2147483647.
TEST(Derrota, CountsTheDefeatAndShowsAnInterstitialEveryThird) {
    struct Case {
        int counter_before, counter_after;
        bool interstitial;
    };
    // The int edges: a counter far past 2 is due, one far below it counts up.
    for (const Case c : {Case{0, 1, false}, Case{1, 2, false}, Case{2, 0, true},
                         Case{2147483647, 0, true}, Case{-2147483647 - 1, -2147483647, false}}) {
        SCOPED_TRACE(c.counter_before);
        Scenario s{1, "", at("derrota", {{"intersticial", std::to_string(c.counter_before)}})};
        std::vector<std::string> want{"sound sound_derrota 50", "event DERROTAS", "add_banner"};
        // Position matters in this list: the interstitial is requested after the banner and before
        // the save.
        if (c.interstitial) want.push_back("load_interstitial");
        want.push_back("save 23");
        EXPECT_EQ(outcome_of(s), want);
        EXPECT_EQ(s.state().intersticial, c.counter_after);
        // Saved within what the next load takes back.
        const int saved = std::clamp(c.counter_after, -saved_limit, saved_limit);
        EXPECT_NE(s.save_text().find("global.intersticial = " + std::to_string(saved)),
                  std::string::npos);
        s.run(5);
        // Compares two booleans, so it also fails when an interstitial appears without being due.
        EXPECT_EQ(s.all_events("ads").back().str("call") == "show_interstitial", c.interstitial);
        EXPECT_NE(s.first("teclas_home_back_menu"), nullptr);
        EXPECT_EQ(s.world().layers[1].image, "spr_fondo_derrota");
    }
}

// The edges are strict: x from 1 to 479 and y up to 649 leave the screen, while 0, 480 and 650 do
// not. The press is the same in each case, so the place of the release decides.
TEST(ResultScreens, TapRectangleNeedsAPressSeenHere) {
    struct Case {
        double x, y;
        bool leaves;
    };
    const Case cases[] = {{240, 649, true},  {1, 1, true},      {479, 400, true},
                          {240, 650, false}, {240, 700, false}, {0, 300, false},
                          {480, 300, false}, {240, 0, false},   {-5, 300, false}};
    // The same rectangle serves both screens and only the destination differs: a win leads to
    // world selection, a loss to the menu.
    for (auto [screen, to] :
         {std::pair{"victoria", "seleccion_mundo"}, std::pair{"derrota", "menu"}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(screen) + " at " + std::to_string(c.x) + "," +
                         std::to_string(c.y));
            Scenario s{1, "", at(screen, {{"nivel", "101"}})};
            s.step(pointer(240, 400, true, false));
            s.step(pointer(c.x, c.y, false, true));
            EXPECT_EQ(s.screen(), c.leaves ? to : screen);
        }
        // The drag that ended the level is still held when the screen opens: its release
        // is not a tap; a fresh press and release is.
        Scenario s{1, "", at(screen, {{"nivel", "101"}})};
        // Held without a press in this frame, which is how a finger already down looks to a screen
        // that has just opened.
        rt::InputFrame held;
        held.held = true;
        held.x = 240;
        held.y = 400;
        s.step(held);
        s.step(pointer(240, 400, false, true));
        EXPECT_EQ(s.screen(), screen);
        // The result is dereferenced at once, so both screens must derive from ResultScreen.
        // pulsar is still 0 because the release had no press seen here to go with it.
        EXPECT_EQ(dynamic_cast<play::ResultScreen*>(s.first(screen))->pulsar, 0);
        s.step(pointer(240, 400, true, false));
        EXPECT_EQ(dynamic_cast<play::ResultScreen*>(s.first(screen))->pulsar, 1);
        s.step(pointer(240, 400, false, true));
        EXPECT_EQ(s.screen(), to);
    }
}

// All text drawn must use the same font and be placed at x 240, or the test stops. Titles are
// matched exactly, including the space that ends the losing one.
TEST(ResultScreens, TextsAndTheBlinkingPrompt) {
    for (auto [screen, title] : {std::pair{"victoria", "Win"}, std::pair{"derrota", "Lost "}}) {
        SCOPED_TRACE(screen);
        Scenario s{1, "", at(screen, {{"nivel", "101"}})};
        std::vector<int> shown;  // frames in which the prompt was drawn, 1..100
        for (int f = 1; f <= 100; ++f) {
            s.step();
            bool prompt = false, heading = false;
            for (auto& op : s.draw().ops) {
                auto* t = std::get_if<rt::TextOp>(&op);
                if (!t) continue;
                ASSERT_EQ(t->font, s.state().fuente_30);
                ASSERT_EQ(t->x, 240);
                if (t->text == title && t->y == 370) heading = true;
                if (t->text == "Touch to start! " && t->y == 430) prompt = true;
            }
            ASSERT_TRUE(heading) << f;
            if (prompt) shown.push_back(f);
        }
        // Hidden for the first half second, then shown and hidden by turns.
        std::vector<int> want;
        // f / 30 is odd for frames 30 to 59 and again from 90, so the prompt is expected in 30 to
        // 59 and 90 to 100 and hidden in 60 to 89.
        for (int f = 30; f <= 100; ++f)
            if ((f / 30) % 2 == 1) want.push_back(f);
        EXPECT_EQ(shown, want);
    }
}

// The connection drops in the very frame of a release that would otherwise lead to world
// selection, so the two compete for the next screen.
TEST(ResultScreens, OfflineWinsOverTheTap) {
    Scenario s{1, "", at("victoria", {{"nivel", "101"}})};
    s.step(pointer(240, 400, true, false));
    auto up = pointer(240, 400, false, true);
    up.online = false;
    s.step(up);
    EXPECT_EQ(s.screen(), "error_internet");
}

// --- across runs ------------------------------------------------------------------------

// Plays the current level screen to its end by settling its orders or spending its moves.
void finish_level(GameRun& run, bool win) {
    // Expects a level screen to be open already. The state is changed between two steps, and by
    // the end of the second the result screen is up, as the callers check right after.
    run.step();
    if (win)
        for (int k = 1; k <= 5; ++k) run.state().numero_veces(k) = 0;
    else
        run.state().contadores = 0;
    run.step();
}

TEST(ResultsAcrossRuns, AWinOfTheNewestLevelOfWorldThreeStaysOpenAfterARestart) {
    SaveDirRuns runs;
    {
        // Lives in an inner block so that the first run has ended before the second is launched on
        // the same save directory.
        GameRun first = runs.launch("nivel_300", {{"nivel", "301"}});
        finish_level(first, true);
        ASSERT_EQ(first.screen(), "victoria");
        EXPECT_EQ(first.events("analytics", "name", "NIVEL PASADO 301").size(), 1u);
    }
    // Launched without a screen or fields, so the progress seen below can come only from defaults
    // and the save file.
    GameRun second = runs.launch();
    ASSERT_EQ(second.screen(), "menu");
    EXPECT_EQ(second.state().mundo_03, 302);
    EXPECT_EQ(second.state().mundo_02, 201);
    EXPECT_EQ(second.state().mundo_04, 401);
    // The level last played is not carried over, unlike the progress: 301 in the first run, 1
    // after the restart.
    EXPECT_EQ(second.state().nivel, 1);
}

TEST(ResultsAcrossRuns, ThreeDefeatsOverTwoRunsShowAnInterstitialOnTheThird) {
    SaveDirRuns runs;
    // Goes to a world 1 level by changing screen directly, with a step for the change to take
    // effect before the level is ended. The ASSERT leaves only the lambda, not the test around it.
    auto lose_world_one = [](GameRun& run) {
        run.state().nivel = 101;
        run.game().world.go_to("nivel_100");
        run.step();
        finish_level(run, false);
        ASSERT_EQ(run.screen(), "derrota");
    };
    {
        GameRun first = runs.launch();
        lose_world_one(first);
        // Leaves the defeat screen as a player would, so the second loss starts from the menu
        // within the same run.
        first.tap(240, 400);
        ASSERT_EQ(first.screen(), "menu");
        lose_world_one(first);
        // Enough frames for a requested interstitial to appear, which gives the empty list below
        // its meaning.
        first.steps(10);
        EXPECT_EQ(first.events("analytics", "name", "DERROTAS").size(), 2u);
        EXPECT_TRUE(first.events("ads", "call", "show_interstitial").empty());
        EXPECT_EQ(first.state().intersticial, 2);
    }
    GameRun second = runs.launch();
    // Read before the third loss, so the 2 must have come from the first run's save.
    EXPECT_EQ(second.state().intersticial, 2);
    lose_world_one(second);
    second.steps(10);
    EXPECT_EQ(second.events("ads", "call", "show_interstitial").size(), 1u);
    EXPECT_EQ(second.state().intersticial, 0);
    // The reset reaches the file as well, so a later run starts counting from 0 again.
    EXPECT_NE(runs.save_text().find("global.intersticial = 0"), std::string::npos);
}

}  // namespace
}  // namespace sumfall::test
