// Blocks: the spawner and the fall rule filling a column, the world's mix over many draws,
// the drawing of every look, and the fields the trace shows.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "board.hpp"

namespace sumfall::test {
namespace {

using T = BlockType;

// --- a column fills to nine blocks, then its spawner idles
// ------------------------------------------

struct fill_case {
    // Becomes the end of the test's name, so it must be unique in the suite and hold nothing but
    // letters, digits and underscores.
    const char* name;
    const char* nivel;
    std::uint64_t seed;
};
// GoogleTest finds this by argument lookup and prints the case's name in a failure instead of the
// struct's raw bytes.
void PrintTo(const fill_case& c, std::ostream* os) { *os << c.name; }

class ColumnFill : public ::testing::TestWithParam<fill_case> {};

// Follows one block down to the floor, lets the column fill, then checks that 120 more frames
// leave the very same nine blocks in it.
TEST_P(ColumnFill, NineBlocksAtTheirRestingSpotsThenTheSpawnerIdles) {
    const fill_case& c = GetParam();
    BoardRun m{{.spawners = {150}, .set = {{"nivel", c.nivel}}}, c.seed};

    // The first block falls 10 a frame from the spawner's spot to the floor at 750.
    m.idle();
    auto first = m.column(150);
    ASSERT_EQ(first.size(), 1u);
    // The serial tells this block from those that appear above it later in the same column.
    const unsigned long id = first[0]->serial();
    std::vector<double> ys;
    // The height is read before each frame runs, so ys[0] is the spot where the block was made.
    // The drop from 220 to 750 is 530, or 53 frames at 10 each, so ys[53] is the first reading on
    // the floor.
    for (int i = 0; i < 80; ++i) {
        for (auto* e : m.column(150))
            if (e->serial() == id) ys.push_back(e->y());
        m.idle();
    }
    // The loop below needs 54 readings; the 55th shows the block staying on the floor for at least
    // one more frame.
    ASSERT_GE(ys.size(), 55u);
    for (std::size_t i = 0; i < 54; ++i) EXPECT_EQ(ys[i], 220 + 10.0 * static_cast<double>(i)) << i;
    EXPECT_EQ(ys.back(), 750);

    m.idle(400);
    auto col = m.column(150);
    ASSERT_EQ(col.size(), 9u);
    std::vector<double> at;
    for (auto* e : col) {
        at.push_back(e->y());
        EXPECT_EQ(e->vspeed, 0);
        EXPECT_EQ(e->hspeed, 0);
    }
    // Bottom block first, 60 apart: the ninth lies at 750 - 8 * 60 = 270, just 50 below the
    // spawner's spot at 220.
    EXPECT_EQ(at, (std::vector<double>{750, 690, 630, 570, 510, 450, 390, 330, 270}));

    // Comparing serials rather than heights also catches a block that was removed and replaced at
    // the same spot.
    std::vector<unsigned long> serials;
    for (auto* e : col) serials.push_back(e->serial());
    m.idle(120);
    std::vector<unsigned long> later;
    for (auto* e : m.column(150)) later.push_back(e->serial());
    EXPECT_EQ(later, serials) << "a full column gets no new block";
    EXPECT_EQ(m.state().contadores, 10) << "resting blocks never touch";
}

// By the WorldMix table below, world 1 mixes plain and solid blocks, world 4 red and solid, and
// world 12 all the kinds. The column must fill alike whatever lands in it.
INSTANTIATE_TEST_SUITE_P(Cases, ColumnFill,
                         ::testing::Values(fill_case{"World1", "101", 1},
                                           fill_case{"World4RedAndSolid", "401", 2},
                                           fill_case{"World12", "1218", 3},
                                           fill_case{"World12OtherSeed", "1201", 99}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Blocks, EightSpawnersFillTheBoardWithoutAMerge) {
    BoardRun m{{.spawners = {30, 90, 150, 210, 270, 330, 390, 450}, .set = {{"nivel", "1218"}}}, 5};
    m.idle(600);
    // x runs over the eight spawners' columns, 30 to 450, so 72 blocks end up packed side by side.
    for (double x = 30; x < 480; x += 60) EXPECT_EQ(m.column(x).size(), 9u) << x;
    EXPECT_EQ(m.state().contadores, 10);
    EXPECT_TRUE(m.s().all_events("sound").empty());
}

TEST(Blocks, ASolidBlockFallsWhenTheBlockUnderItGoes) {
    // No spawners on this board, so nothing new can drop into the column while the solid block
    // falls.
    BoardRun m{
        {.blocks = {{T::numeros, 30, 750, 1}, {T::numeros, 90, 750, 2}, {T::solida, 90, 690}}}};
    m.press(90, 750);
    m.hold(10, 750);  // merges into the block at 30
    ASSERT_EQ(m.at(30, 750)->numero, 3);
    auto solid = m.s().first("pieza_solida");
    std::vector<double> ys;
    // The solid block is still at 690 when the first of these frames runs. Six frames at 10 each
    // bring it to 750, and the last two show that it stops there.
    for (int i = 0; i < 8; ++i) {
        m.release(10, 750);
        ys.push_back(solid->y());
    }
    EXPECT_EQ(ys, (std::vector<double>{700, 710, 720, 730, 740, 750, 750, 750}));
}

// --- the world's mix
// ---------------------------------------------------------------------------------

// Expected share (percent) of each outcome per world: plain values, multiplier, red, solid.
struct mix_case {
    // A row's shares sum to 100, plain values included: world 10 has 3 * 15 + 15 + 25 + 15.
    int world;
    std::map<int, int> plain;  // value → percent
    int multiplier, red, solid;
};

class WorldMix : public ::testing::TestWithParam<mix_case> {};

// Many blocks made the way a spawner makes them; every share within 0.6 % of the table's,
// which a range off by one (1 %) would break.
TEST_P(WorldMix, SharesMatchTheTable) {
    const mix_case& c = GetParam();
    constexpr int draws = 60000;
    // nivel carries the world in its hundreds: world 12 gives 1207. The fixed seed repeats the
    // same draws on each run, so a share near the tolerance cannot fail only now and then.
    BoardRun m{{.set = {{"nivel", std::to_string(c.world * 100 + 7)}}}, 2024};
    auto& w = m.s().world();
    std::map<int, int> plain;
    int multiplier = 0, red = 0, solid = 0;
    for (int i = 0; i < draws; ++i) {
        // Creating the block makes the draw. It either stays, as a plain or multiplier block, or
        // is already removed here and has left a red or solid one in its place, which is counted
        // after the loop.
        auto& b = w.create<play::pieza_numeros>(240, 220);
        if (!b.removed()) {
            if (b.spr == play::spr_pieza_multiple) {
                EXPECT_EQ(b.numero, 2);
                ++multiplier;
            } else {
                ASSERT_EQ(b.spr, play::spr_pieza_numeros);
                ++plain[b.numero];
            }
            EXPECT_EQ(b.spr_index, 0);
            EXPECT_EQ(b.alpha, 1);
            EXPECT_EQ(b.variable_seleccion, 0);
            // Counted by now, so it can go. The red and solid ones stay in the world because the
            // walk below counts them there.
            b.remove();
        }
    }
    // What each handed over to was the last entity made.
    w.each([&](rt::Entity& e) {
        if (e.kind() == "pieza_rainbow") {
            auto& r = static_cast<play::pieza_rainbow&>(e);
            EXPECT_EQ(r.spr, play::spr_pieza_rainbow);
            EXPECT_GE(r.numero, 1);
            EXPECT_LE(r.numero, 10);
            ++red;
        } else if (e.kind() == "pieza_solida") {
            ++solid;
        }
    });
    auto share = [&](int n) { return 100.0 * n / draws; };
    // For a share of 33 % this allows 32.4 to 33.6 %, or 19440 to 20160 of the 60000 draws. The
    // standard error there is about 0.2 %, so the tolerance is some three times as wide.
    constexpr double tolerance = 0.6;
    std::map<int, bool> seen;
    for (auto& [v, pct] : c.plain) {
        // Indexing the map adds a zero for a value that was never drawn, so a missing value fails
        // as a share of 0.
        EXPECT_NEAR(share(plain[v]), pct, tolerance) << "plain " << v;
        seen[v] = true;
    }
    // A value absent from the table gets a fresh false in seen, so even a single stray draw fails.
    for (auto& [v, n] : plain) EXPECT_TRUE(seen[v]) << "unexpected plain value " << v;
    EXPECT_NEAR(share(multiplier), c.multiplier, tolerance) << "multiplier";
    EXPECT_NEAR(share(red), c.red, tolerance) << "red";
    EXPECT_NEAR(share(solid), c.solid, tolerance) << "solid";
}

// Worlds 4 to 6 list no plain values, so one plain block is enough to fail them.
INSTANTIATE_TEST_SUITE_P(
    Worlds, WorldMix,
    ::testing::Values(mix_case{1, {{1, 33}, {2, 33}}, 0, 0, 34},
                      mix_case{2, {{1, 25}, {2, 25}, {3, 25}}, 0, 0, 25},
                      mix_case{3, {{1, 20}, {2, 20}, {3, 20}, {4, 20}}, 0, 0, 20},
                      mix_case{4, {}, 0, 75, 25}, mix_case{5, {}, 0, 66, 34},
                      mix_case{6, {}, 0, 66, 34},
                      mix_case{7, {{1, 20}, {2, 20}, {3, 20}}, 0, 20, 20},
                      mix_case{8, {{1, 20}, {2, 20}, {5, 20}}, 0, 20, 20},
                      mix_case{9, {{1, 20}, {3, 20}, {5, 20}}, 0, 20, 20},
                      mix_case{10, {{1, 15}, {2, 15}, {3, 15}}, 15, 25, 15},
                      mix_case{11, {{1, 15}, {3, 15}, {5, 15}}, 15, 25, 15},
                      mix_case{12, {{1, 15}, {3, 15}, {6, 15}}, 15, 15, 25}),
    [](const auto& info) { return "World" + std::to_string(info.param.world); });

TEST(Blocks, TheRedValueDrawIsUniformOverOneToTen) {
    rt::Random random(77);
    // Eleven places let a value serve as its own index; place 0 stays unused.
    std::array<int, 11> n{};
    constexpr int draws = 50000;
    for (int i = 0; i < draws; ++i) {
        const int v = play::red_value(random);
        // ASSERT rather than EXPECT: a value out of range has to end the test before it indexes
        // the array.
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 10);
        ++n[static_cast<std::size_t>(v)];
    }
    // A tenth of 50000 draws is 5000 for each value, give or take 300.
    for (int v = 1; v <= 10; ++v)
        EXPECT_NEAR(100.0 * n[static_cast<std::size_t>(v)] / draws, 10, 0.6) << v;
}

// --- drawing
// -----------------------------------------------------------------------------------------

struct look_case {
    const char* name;
    BoardBlock b;
    std::string_view image;
    const char* text;  // null: no text
};
void PrintTo(const look_case& c, std::ostream* os) { *os << c.name; }

class Look : public ::testing::TestWithParam<look_case> {};

// Presses the block, then picks out its draw ops by exact position. The cases put it at 30,750 and
// the two solid blocks lie to its right and above it, so their ops never match.
TEST_P(Look, ImageFrameTextAndOpacity) {
    const look_case& c = GetParam();
    BoardRun m{{.blocks = {c.b, {T::solida, 90, 750}, {T::solida, 30, 690}}}};
    // Held (opacity 0.5, frame 1) when it can be dragged; idle otherwise.
    m.press(c.b.x, c.b.y);
    // A press leaves multiplier and solid blocks as they were, at frame 0 and full opacity.
    const bool draggable = c.b.type != T::multiple && c.b.type != T::solida;
    std::vector<const rt::SpriteOp*> sprites;
    std::vector<const rt::TextOp*> texts;
    for (auto& op : m.s().draw().ops) {
        if (auto* s = std::get_if<rt::SpriteOp>(&op); s && s->x == c.b.x && s->y == c.b.y)
            sprites.push_back(s);
        if (auto* t = std::get_if<rt::TextOp>(&op); t && t->x == c.b.x && t->y == c.b.y)
            texts.push_back(t);
    }
    // Exactly one, so a held block is not drawn a second time at its own spot.
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0]->name, c.image);
    EXPECT_EQ(sprites[0]->frame, draggable ? 1 : 0);
    EXPECT_EQ(sprites[0]->alpha, draggable ? 0.5 : 1);
    if (!c.text) {
        EXPECT_TRUE(texts.empty());
        return;
    }
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, c.text);
    EXPECT_EQ(texts[0]->color, rt::black);
    EXPECT_EQ(texts[0]->font, m.state().fuente_20);
    // The number fades together with its block: both are at 0.5 while it is held.
    EXPECT_EQ(texts[0]->alpha, sprites[0]->alpha);
}

// Numbers must come out as they are, with no clipping: 100, x250 and -4 are spelled in full. A
// rainbow_plain block takes the plain image but keeps its own number.
INSTANTIATE_TEST_SUITE_P(
    Cases, Look,
    ::testing::Values(
        look_case{"Plain", {T::numeros, 30, 750, 7}, "spr_pieza_numeros", "7"},
        look_case{"PlainZero", {T::numeros, 30, 750, 0}, "spr_pieza_numeros", "0"},
        look_case{"PlainTen", {T::numeros, 30, 750, 10}, "spr_pieza_numeros", "10"},
        look_case{"PlainAtTheCap", {T::numeros, 30, 750, 99}, "spr_pieza_numeros", "99"},
        look_case{"PlainPastTheCap", {T::numeros, 30, 750, 100}, "spr_pieza_numeros", "100"},
        look_case{"PlainBelowZero", {T::numeros, 30, 750, -4}, "spr_pieza_numeros", "-4"},
        look_case{"Multiplier", {T::multiple, 30, 750, 2}, "spr_pieza_multiple", "x2"},
        look_case{"MultiplierTwoDigits", {T::multiple, 30, 750, 12}, "spr_pieza_multiple", "x12"},
        look_case{"MultiplierPastTheCap", {T::multiple, 30, 750, 250}, "spr_pieza_multiple",
                  "x250"},
        look_case{"Red", {T::rainbow, 30, 750, 10}, "spr_pieza_rainbow", "10"},
        look_case{"RedInPlainLook", {T::rainbow_plain, 30, 750, 42}, "spr_pieza_numeros", "42"},
        look_case{"Solid", {T::solida, 30, 750}, "spr_pieza_solida", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Blocks, TheTraceShowsEveryFieldByName) {
    Board t{.blocks = {{T::numeros, 30, 750, 3}, {T::rainbow, 90, 750, 4}, {T::solida, 150, 750}}};
    ScenarioOptions o;
    o.start = board_screen;
    o.trace = true;
    // Both lambdas hold the board by value, because they run later, at launch and when the screen
    // is entered.
    o.before_launch = [t](Game& g) {
        g.world.add_screen(board_screen, [t](rt::World& w) { place(w, t); });
    };
    Scenario s{1, {}, o};
    // The test runs no frame of its own, so the first line must be there once the Scenario is
    // built.
    const std::string line = s.trace_lines().at(0);
    // Matching from brace to brace pins the names, the order and the number of the fields, so a
    // field added to the block has to be added here too.
    EXPECT_NE(line.find("{\"kind\":\"pieza_numeros\",\"x\":30,\"y\":750,\"hspeed\":0,\"vspeed\":0,"
                        "\"frozen\":false,\"numero\":3,\"spr\":\"spr_pieza_numeros\","
                        "\"spr_index\":0,\"alpha\":1,\"variable_seleccion\":0}"),
              std::string::npos)
        << line;
    // A red block carries one field more than a plain one, variable_turno, at the end.
    EXPECT_NE(line.find("\"kind\":\"pieza_rainbow\",\"x\":90,\"y\":750,\"hspeed\":0,\"vspeed\":0,"
                        "\"frozen\":false,\"numero\":4,\"spr\":\"spr_pieza_rainbow\","
                        "\"spr_index\":0,\"alpha\":1,\"variable_seleccion\":0,"
                        "\"variable_turno\":0}"),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("{\"kind\":\"pieza_solida\",\"x\":150,\"y\":750,"), std::string::npos);
}

}  // namespace
}  // namespace sumfall::test
