// The level screens: set-up from the level table, the win and loss rules, and the HUD.
#include "play/level_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "scenario.hpp"
#include "state/screen_names.hpp"

namespace sumfall::test {
namespace {

// A level screen entered at launch with `nivel` (and any other fields) set beforehand.
ScenarioOptions level_options(std::string screen, int nivel,
                              std::vector<std::pair<std::string, std::string>> more = {}) {
    ScenarioOptions o;
    o.start = std::move(screen);
    // Fields are set by name and as text, so the number is converted here; the caller's extra
    // fields follow it.
    o.set = {{"nivel", std::to_string(nivel)}};
    for (auto& f : more) o.set.push_back(std::move(f));
    return o;
}

// All zeros by default, which is also what a level without a record must leave, so the tables
// write that case as {}.
struct Slots {
    std::array<int, 5> targets{};
    std::array<int, 5> counts{};
    int moves = 0;
    friend bool operator==(const Slots&, const Slots&) = default;
};

// Takes the state by non-const reference because numero_final and numero_veces hand out references
// that can be assigned through, as the win and loss test does.
Slots read_slots(GameState& s) {
    Slots out;
    for (int k = 1; k <= 5; ++k) {
        // The state numbers its slots from 1, the arrays from 0.
        out.targets[static_cast<std::size_t>(k - 1)] = s.numero_final(k);
        out.counts[static_cast<std::size_t>(k - 1)] = s.numero_veces(k);
    }
    out.moves = s.contadores;
    return out;
}

// Shows target and count per slot, then the moves: level 101 prints as "5x2 0x0 0x0 0x0 0x0 10
// moves".
void PrintTo(const Slots& s, std::ostream* os) {
    for (int k = 0; k < 5; ++k) *os << s.targets[k] << "x" << s.counts[k] << " ";
    *os << s.moves << " moves";
}

// A draw op as one readable line, so a list of them compares and prints plainly.
std::string describe(const rt::DrawOp& op) {
    // snprintf cuts a longer line at 199 characters instead of running past the buffer.
    char buf[200];
    if (auto* s = std::get_if<rt::SpriteOp>(&op)) {
        // %g drops trailing zeros, so scales read 1 or 0.9 as the expected lines spell them. The
        // tint prints as 1 for white and 0 for another colour. Copying the name into a std::string
        // gives %s the terminating zero it needs.
        std::snprintf(buf, sizeof buf,
                      "sprite %s %d @%g,%g scale %g,%g angle %g alpha %g tint %d%s",
                      std::string(s->name).c_str(), s->frame, s->x, s->y, s->xscale, s->yscale,
                      s->angle, s->alpha, s->tint == rt::white, s->from_corner ? " corner" : "");
        return buf;
    }
    if (auto* t = std::get_if<rt::TextOp>(&op)) {
        std::snprintf(buf, sizeof buf, "text '%s' %s @%g,%g #%02x%02x%02x alpha %g",
                      std::string(t->text).c_str(),
                      t->font ? std::string(t->font->name).c_str() : "none", t->x, t->y, t->color.r,
                      t->color.g, t->color.b, t->alpha);
        return buf;
    }
    // An op of another kind still takes its place in the list, so it shows up as a mismatch
    // instead of vanishing.
    return "other";
}

std::vector<std::string> describe_all(const rt::DrawList& list) {
    std::vector<std::string> out;
    for (auto& op : list.ops) out.push_back(describe(op));
    return out;
}

// The ops one open slot draws at its place, from the block image to the count.
std::vector<std::string> slot_ops(int x, int target, int count) {
    // The lines stand in drawing order: the target comes after the block image and so lies on top
    // of it. The x and the count go above the block, at 150 and 130.
    const std::string at = std::to_string(x);
    return {"sprite spr_pieza_numeros 0 @" + at + ",195 scale 0.9,0.9 angle 0 alpha 1 tint 1",
            "text '" + std::to_string(target) + "' fuente_20 @" + at + ",195 #000000 alpha 1",
            "text 'x' fuente_20 @" + at + ",150 #ffffff alpha 1",
            "text '" + std::to_string(count) + "' fuente_20 @" + at + ",130 #ffffff alpha 1"};
}

TEST(LevelScreen, SetUpCopiesTheRecordOfTheScreensOwnWorld) {
    struct Case {
        const char* screen;
        int nivel;
        Slots expected;
        const char* label;
    };
    // The label is nivel less the screen's hundreds, record or not: 305 on nivel_100 gives 205,
    // and 1 on nivel_300 gives -299. INT_MIN less 1200 is -2147484848, which does not fit a 32-bit
    // int, so that row fails if the subtraction is done in one.
    const Case cases[] = {
        {"nivel_100", 101, {{5, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, 10}, "Level  1"},
        {"nivel_200", 205, {{5, 10, 15, 20, 0}, {8, 4, 2, 1, 0}, 25}, "Level  5"},
        {"nivel_600", 617, {{15, 0, 0, 0, 0}, {10, 0, 0, 0, 0}, 10}, "Level  17"},
        {"nivel_1200", 1207, {{35, 44, 0, 0, 0}, {2, 1, 0, 0, 0}, 15}, "Level  7"},
        {"nivel_1200", 1218, {{20, 0, 0, 0, 0}, {5, 0, 0, 0, 0}, 50}, "Level  18"},
        // Ids that are not a level of the screen's world find no record.
        {"nivel_100", 305, {}, "Level  205"},
        {"nivel_100", 119, {}, "Level  19"},
        {"nivel_100", 100, {}, "Level  0"},
        {"nivel_300", 1, {}, "Level  -299"},
        {"nivel_1200", INT_MIN, {}, "Level  -2147484848"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " nivel " + std::to_string(c.nivel));
        // A previous level's leftovers in every slot, the moves and the lock.
        Scenario s{1, "",
                   level_options(c.screen, c.nivel,
                                 {{"numero_final_05", "77"},
                                  {"numero_veces_05", "3"},
                                  {"numero_final_02", "66"},
                                  {"numero_veces_02", "9"},
                                  {"contadores", "99"},
                                  {"bloqueo", "1"}})};
        // Read before the first step, so entering the screen must already have done the set-up.
        // Level 101 uses slot 1 alone, so the old values in slots 2 and 5 have to be cleared, not
        // just left unwritten.
        EXPECT_EQ(read_slots(s.state()), c.expected);
        EXPECT_EQ(s.state().bloqueo, 0);

        s.step();
        std::string label;
        // The ops read here are still the level's own even when this step has moved on to
        // victoria, which lets the rows without a record check their label too.
        for (auto& op : s.draw().ops)
            if (auto* t = std::get_if<rt::TextOp>(&op); t && t->x == 75 && t->y == 105)
                label = t->text;
        EXPECT_EQ(label, c.label);
        // Without a record nothing is open, so the level is won in the first frame.
        const bool has_record = c.expected.moves > 0;
        EXPECT_EQ(s.screen(), has_record ? std::string_view(c.screen) : "victoria");
    }
}

TEST(LevelScreen, EntryPlacesWatcherCardAndEightSpawnersUnderTheController) {
    for (int w = 1; w <= 12; ++w) {
        const std::string screen = std::string(screen_names::of_world(screen_names::nivel, w));
        SCOPED_TRACE(screen);
        // The third level of each world: 103 for world 1, 1203 for world 12.
        Scenario s{1, "", level_options(screen, 100 * w + 3)};
        ASSERT_EQ(s.screen(), screen);

        auto* controller = s.first_of<play::nivel>();
        ASSERT_NE(controller, nullptr);
        // The one controller class serves the twelve screens, and its kind is the screen's name
        // rather than a name of its own.
        EXPECT_EQ(controller->kind(), screen);
        EXPECT_EQ(controller->mundo(), w);
        EXPECT_EQ(controller->x(), 0);
        EXPECT_EQ(controller->y(), 0);

        std::vector<std::string> made;
        // Starts far down so that the first entity's depth replaces it.
        int deepest_other = -1'000'000;
        s.world().each([&](rt::Entity& e) {
            // The controller is left out, since it could never be deeper than itself and the last
            // comparison would fail.
            if (&e == controller) return;
            // Taken before the kind is looked at, so entities the list below ignores still count
            // for the depth.
            deepest_other = std::max(deepest_other, e.depth);
            const auto k = e.kind();
            if (k == "teclas_home_back_menu" || k == "tutorial" || k == "crear_piezas")
                made.push_back(std::string(k) + " " + std::to_string(static_cast<int>(e.x())) +
                               "," + std::to_string(static_cast<int>(e.y())));
        });
        // The order of creation is checked along with the places: the spawners come last, from
        // left to right, 60 apart.
        EXPECT_EQ(made, (std::vector<std::string>{"teclas_home_back_menu 0,0", "tutorial 0,0",
                                                  "crear_piezas 30,220", "crear_piezas 90,220",
                                                  "crear_piezas 150,220", "crear_piezas 210,220",
                                                  "crear_piezas 270,220", "crear_piezas 330,220",
                                                  "crear_piezas 390,220", "crear_piezas 450,220"}));
        // The deepest entity is drawn first, which is what puts the HUD beneath the rest.
        EXPECT_GT(controller->depth, deepest_other);
        EXPECT_EQ(s.state().bloqueo, 0);
    }
}

TEST(LevelScreen, WinsWhenEveryOrderIsMadeAndLosesWhenTheMovesRunOut) {
    // Level 101 is entered, runs one frame, then the test stands in for the merges of a frame.
    struct Case {
        const char* what;
        std::array<int, 5> counts;
        int moves;
        bool online;
        std::string_view next_screen;
    };
    // The rows fix the precedence. Being offline beats a win, a loss and play alike; a win beats a
    // loss, so no open orders with 0 or -1 moves is still victoria. A loss needs an open order and
    // moves at 0 or below, since two merges in one frame can skip past 0.
    const Case cases[] = {
        {"orders still open", {1, 0, 0, 2, 0}, 3, true, "nivel_100"},
        {"every order made", {0, 0, 0, 0, 0}, 4, true, "victoria"},
        {"last order made with the last move", {0, 0, 0, 0, 0}, 0, true, "victoria"},
        {"last order made, moves overspent", {0, 0, 0, 0, 0}, -1, true, "victoria"},
        {"moves spent, an order open", {0, 0, 0, 0, 1}, 0, true, "derrota"},
        {"two merges on the last move", {0, 3, 0, 0, 0}, -1, true, "derrota"},
        {"a win while offline", {0, 0, 0, 0, 0}, 2, false, "error_internet"},
        {"a loss while offline", {2, 0, 0, 0, 0}, 0, false, "error_internet"},
        {"playing while offline", {2, 0, 0, 0, 0}, 5, false, "error_internet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s{1, "", level_options("nivel_100", 101)};
        // One untouched frame first, to show that the level does not end by itself before the
        // values are swapped.
        s.step();
        ASSERT_EQ(s.screen(), "nivel_100");
        for (int k = 1; k <= 5; ++k) {
            // The five slots get a target other than zero, 6 to 10, so whether an order is open
            // depends on its count alone.
            s.state().numero_final(k) = 5 + k;
            s.state().numero_veces(k) = c.counts[static_cast<std::size_t>(k - 1)];
        }
        s.state().contadores = c.moves;
        rt::InputFrame input;
        input.online = c.online;
        s.step(input);
        EXPECT_EQ(s.screen(), c.next_screen);
    }
}

TEST(LevelScreen, HudDrawsTheOpenOrdersMovesAndLabelsBeneathEverything) {
    Scenario s{1, "", level_options("nivel_200", 205)};
    s.step();
    const std::vector<std::string> background = {
        "sprite spr_fondo_nivel 0 @240,400 scale 1,1 angle 0 alpha 1 tint 1"};
    const std::vector<std::string> labels = {
        "text 'Movements' fuente_15 @75,155 #ffffff alpha 1",
        "text 'Orders' fuente_15 @300,105 #ffffff alpha 1",
        "text 'Level  5' fuente_15 @75,105 #ffffff alpha 1",
    };
    // Builds the expected list in drawing order: background, open slots, labels, then the number
    // of moves. A closed slot is simply not passed in.
    auto hud = [&](std::vector<std::vector<std::string>> slots, int moves) {
        std::vector<std::string> out = background;
        for (auto& sl : slots) out.insert(out.end(), sl.begin(), sl.end());
        out.insert(out.end(), labels.begin(), labels.end());
        out.push_back("text '" + std::to_string(moves) + "' fuente_20 @75,195 #ffffff alpha 1");
        return out;
    };
    // The controller draws first: everything else on the screen lies on top of the HUD.
    auto drawn_first = [&](std::size_t n) {
        auto all = describe_all(s.draw());
        // The min matters: resizing to more than the list holds would pad it with empty strings.
        all.resize(std::min(all.size(), n));
        return all;
    };

    // Four open slots 55 apart give 1 + 4 * 4 + 3 + 1 = 21 lines. The fifth slot has no order and
    // draws nothing.
    auto full =
        hud({slot_ops(205, 5, 8), slot_ops(260, 10, 4), slot_ops(315, 15, 2), slot_ops(370, 20, 1)},
            25);
    EXPECT_EQ(drawn_first(full.size()), full);

    // The slot of 10 closes first: its place stays empty and no other slot moves.
    s.state().numero_veces_02 = 0;
    s.state().numero_veces_01 = 7;
    s.state().contadores = 20;
    s.step();
    // Now 17 lines. The third and fourth slots keep 315 and 370 instead of closing up over the gap
    // at 260.
    auto closed = hud({slot_ops(205, 5, 7), slot_ops(315, 15, 2), slot_ops(370, 20, 1)}, 20);
    EXPECT_EQ(drawn_first(closed.size()), closed);
    // The comparison above stops after the HUD's own lines, so this goes through the whole list
    // for text left at the closed slot's place.
    for (auto& line : describe_all(s.draw()))
        if (line.find("fuente_20 @260,") != std::string::npos) ADD_FAILURE() << line;
}

TEST(LevelScreen, ReenteringAfterADefeatStartsTheLevelAfresh) {
    Scenario s{1, "", level_options("nivel_200", 205)};
    s.step();
    // Slot 2 still has its 4 to make, so running out of moves is a defeat although slot 1 is done.
    s.state().numero_veces_01 = 0;
    s.state().numero_veces_03 = 1;
    s.state().contadores = 0;
    s.step();
    ASSERT_EQ(s.screen(), "derrota");

    // The change of screen is checked after a step, not straight after the call.
    s.world().go_to("nivel_200");
    s.step();
    ASSERT_EQ(s.screen(), "nivel_200");
    EXPECT_EQ(read_slots(s.state()), (Slots{{5, 10, 15, 20, 0}, {8, 4, 2, 1, 0}, 25}));
    // One more frame proves the fresh values are the ones judged: with the old 0 moves it would
    // end in derrota again.
    s.step();
    EXPECT_EQ(s.screen(), "nivel_200");
}

// Through the script and the trace, as a bug report would reproduce it.
TEST(LevelScreenScenario, ALevelWithoutARecordIsWonInTheFirstFrame) {
    // 150 lies in world 1's hundreds but has no record, so no order is ever open.
    auto o = level_options("nivel_100", 150);
    o.trace = true;
    Scenario s{3, "# nothing to play: the level has no orders\n1 move 240 400\n", o};
    s.run(2);
    auto lines = s.trace_lines();
    ASSERT_GE(lines.size(), 2u);
    // The first line still shows the level, with no moves and no order; the change to victoria
    // appears in the second.
    EXPECT_NE(lines[0].find("\"screen\":\"nivel_100\""), std::string::npos);
    EXPECT_NE(lines[0].find("\"contadores\":0"), std::string::npos);
    EXPECT_NE(lines[0].find("\"numero_veces_01\":0"), std::string::npos);
    EXPECT_NE(lines[1].find("{\"type\":\"screen\",\"to\":\"victoria\"}"), std::string::npos)
        << lines[1].substr(0, 400);
    EXPECT_EQ(s.screen(), "victoria");
}

}  // namespace
}  // namespace sumfall::test
