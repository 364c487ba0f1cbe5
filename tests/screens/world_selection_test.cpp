// World selection: starting offset, drag and spring, the tap that needs an unchanged offset,
// completion figures and the tiles' drawing.
#include "screens/world_selection.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "nav_helpers.hpp"

namespace sumfall::test {
namespace {

using nav::on_screen;
using nav::Sets;
using screens::seleccion_mundo;
using screens::seleccion_mundo_nn;

// Finds a tile by its world number, or gives null when no tile has it. The visit does not stop at
// a match, so the last match would win. The world keeps the tile; callers only borrow the pointer.
seleccion_mundo_nn* tile(Scenario& s, int world) {
    seleccion_mundo_nn* found = nullptr;
    s.world().each_of<seleccion_mundo_nn>([&](seleccion_mundo_nn& t) {
        if (t.world_number() == world) found = &t;
    });
    return found;
}

TEST(WorldSelection, StartingOffsetFollowsTheLastChosenLevel) {
    struct Case {
        int nivel;
        double offset;
    };
    // The hundreds themselves (400, 700, 1000, 1300) give 0, while the levels just above the first
    // three open at 120, 240 and 360. So 699 still gives 120, 700 gives 0 and 701 gives 240.
    const Case cases[] = {{1, 0},     {100, 0},   {101, 0},    {305, 0},    {399, 0},
                          {400, 0},   {401, 120}, {699, 120},  {700, 0},    {701, 240},
                          {999, 240}, {1000, 0},  {1001, 360}, {1218, 360}, {1300, 0}};
    for (const Case& c : cases) {
        Scenario s{1, "", on_screen("seleccion_mundo", {{"nivel", std::to_string(c.nivel)}})};
        // Read before any step, because the spring would already have taken 360 down to 350 in the
        // first frame.
        EXPECT_EQ(s.world().view_y, c.offset) << "nivel " << c.nivel;
        EXPECT_EQ(s.world().view_x, 0);
    }
}

// The content is 1100 units high and the view 800, so 300 is the furthest resting offset. Level
// 1105 opens at 360, and the spring takes off 10 a frame until the sixth frame reaches 300; the
// last two entries show that it stays there.
TEST(WorldSelection, SpringBringsAnOpeningOffsetOf360BackTo300InSixFrames) {
    Scenario s{1, "", on_screen("seleccion_mundo", {{"nivel", "1105"}})};
    const double expected[] = {350, 340, 330, 320, 310, 300, 300, 300};
    for (double e : expected) {
        s.step();
        EXPECT_EQ(s.world().view_y, e) << "frame " << s.frame();
    }
}

TEST(WorldSelection, SpringRestsOnWholeStepsAndPullsAgainstTheFinger) {
    // 305 comes to rest at 295, -3 at 7.
    for (auto [start, rest] : {std::pair{305.0, 295.0}, std::pair{-3.0, 7.0}}) {
        Scenario s{1, "", on_screen("seleccion_mundo")};
        s.world().view_y = start;
        s.run(5);
        EXPECT_EQ(s.world().view_y, rest) << "from " << start;
    }
    // Held still beyond the top end, the content is pulled back 10 a frame; a finger moving
    // 15 window units a frame still takes it further out, by 5.
    Scenario w{1,
               "1 press 240 100\n2 move 240 160\n3 move 240 175\n4 move 240 190\n"
               "5 move 240 190\n",
               on_screen("seleccion_mundo")};
    w.step();
    // The press frame only starts the drag: there is no earlier position to measure from, and 0 is
    // within the limits.
    EXPECT_EQ(w.world().view_y, 0);
    w.step();
    EXPECT_EQ(w.world().view_y, -50);  // -60 and the spring's +10
    w.step();
    // The finger went down 15, so -50 - 15 + 10 = -55. The next frame does the same and gives -60.
    EXPECT_EQ(w.world().view_y, -55);
    w.step();
    EXPECT_EQ(w.world().view_y, -60);
    w.step();
    EXPECT_EQ(w.world().view_y, -50);  // held still: pulled back
}

TEST(WorldSelection, DragInWindowUnitsIsConvertedToViewUnits) {
    // A window twice the view's size: 100 window units of finger are 50 view units.
    Scenario s{1, "", on_screen("seleccion_mundo")};
    rt::InputFrame in;
    in.window_scale = 2;
    in.pressed = in.held = true;
    in.x = 240;
    in.y = 400;
    // The drag is measured on window_y. Later steps change window_y and leave y at 400, so an
    // offset computed from y would not move at all.
    in.window_y = 800;
    s.step(in);
    // Only the pressed flag is cleared; held stays true, which keeps the drag going.
    in.pressed = false;
    in.window_y = 700;
    s.step(in);
    EXPECT_EQ(s.world().view_y, 50);
    // A scale of 1 adds the change as it is.
    in.window_scale = 1;
    // The change is taken from the previous frame, not from the press: 700 - 690 = 10, added to
    // the 50 already there.
    in.window_y = 690;
    s.step(in);
    EXPECT_EQ(s.world().view_y, 60);
}

TEST(WorldSelection, OnlyADragThatEndsWhereItBeganIsATap) {
    struct Case {
        const char* what;
        const char* script;
        Sets sets;
        const char* screen;  // after the release frame
        // Compared only when the screen stays on world selection. For cases that lead to a level
        // screen the value is not checked.
        double offset;
    };
    // What counts is the offset at release against the offset at press, not the path between: 50
    // units up and back still is a tap, one unit of scroll is not. Pulled past the top, the offset
    // goes to -50 + 10 = -40 while moving, and the spring adds 10 more in the release frame, which
    // leaves -30. In the scrolled case the offset of 240 counts in the hit: 270 + 240 = 510 lies
    // on tile 05.
    const Case cases[] = {
        {"tap on tile 01", "1 press 90 290\n2 release 90 290\n", {}, "seleccion_nivel_01", 0},
        {"tap on tile 12", "1 press 390 900\n2 release 390 900\n", {}, "seleccion_nivel_12", 0},
        {"one unit of scroll",
         "1 press 90 300\n2 move 90 299\n3 release 90 299\n",
         {},
         "seleccion_mundo",
         1},
        {"drag and back",
         "1 press 90 300\n2 move 90 250\n3 move 90 300\n4 release 90 300\n",
         {},
         "seleccion_nivel_01",
         0},
        {"pulled past the top",
         "1 press 90 300\n2 move 90 350\n3 release 90 350\n",
         {},
         "seleccion_mundo",
         -30},
        {"tap when scrolled",
         "1 press 240 270\n2 release 240 270\n",
         {{"nivel", "701"}},
         "seleccion_nivel_05",
         240},
        {"tap between two rows", "1 press 90 405\n2 release 90 405\n", {}, "seleccion_mundo", 0},
        {"tap on the title", "1 press 240 140\n2 release 240 140\n", {}, "seleccion_mundo", 0},
    };
    for (const Case& c : cases) {
        Scenario s{1, c.script, on_screen("seleccion_mundo", c.sets)};
        // Each script has one line per frame, starting at frame 1, so the number of line breaks is
        // the frame of the release. A script with a gap or two events in one frame would break
        // this count.
        s.run(static_cast<int>(std::count(c.script, c.script + std::strlen(c.script), '\n')));
        EXPECT_EQ(s.screen(), c.screen) << c.what;
        const bool tapped = std::string_view(c.screen) != "seleccion_mundo";
        EXPECT_EQ(s.all_events("sound").size(), tapped ? 1u : 0u) << c.what;
        if (!tapped) {
            EXPECT_EQ(s.world().view_y, c.offset) << c.what;
        }
    }
}

// The finger stays still, but the offset does not: opening at 360, it is 340 after the press frame
// and 330 after the release frame. The two differ, so no click sounds and no level screen opens.
TEST(WorldSelection, ATapWhileTheSpringRunsDoesNotCount) {
    Scenario s{1, "2 press 240 300\n3 release 240 300\n",
               on_screen("seleccion_mundo", {{"nivel", "1001"}})};
    s.run(10);
    EXPECT_EQ(s.screen(), "seleccion_mundo");
    EXPECT_TRUE(s.all_events("sound").empty());
}

TEST(WorldSelection, CompletionFigureAndText) {
    struct Case {
        int mundo, numero;
        const char* text;
        double figure;
    };
    // Each level past numero is worth 5.6, so 306 against 301 gives 5 * 5.6 = 28. The top is
    // capped: 18 levels would be 100.8 and read 100. There is no lower cap, so 90 against 101
    // gives -61.6. Whole figures are written without decimals, others with two. In the smallest
    // int case the difference is -2147483749, which a 32-bit int cannot hold.
    const Case cases[] = {
        {101, 101, "0 %", 0},
        {306, 301, "28 %", 28},
        {102, 101, "5.60 %", 5.6},
        {100, 101, "-5.60 %", -5.6},
        {119, 101, "100 %", 100},
        {118, 101, "95.20 %", 95.2},
        {103, 101, "11.20 %", 11.2},
        {111, 101, "56 %", 56},
        {116, 101, "84 %", 84},
        {1219, 1201, "100 %", 100},
        {90, 101, "-61.60 %", -61.6},
        {99, 101, "-11.20 %", -11.2},
        // A progress set far out of play still reads as its own sign, with no overflow.
        {std::numeric_limits<int>::min(), 101, "-12025908994.40 %", -12025908994.4},
        {std::numeric_limits<int>::max(), 101, "100 %", 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(seleccion_mundo_nn::completion_text(c.mundo, c.numero), c.text) << c.mundo;
        // 5.6 has no exact binary form, so the figure is compared with a tolerance of a few last
        // places.
        EXPECT_DOUBLE_EQ(seleccion_mundo_nn::completion(c.mundo, c.numero), c.figure) << c.mundo;
    }
}

TEST(WorldSelection, TilesShowTheirWorldsProgress) {
    // Five worlds in the states of the scenarios that matter; the rest fresh.
    Scenario s{1, "",
               on_screen("seleccion_mundo", {{"mundo_01", "101"},
                                             {"mundo_03", "306"},
                                             {"mundo_05", "502"},
                                             {"mundo_07", "700"},
                                             {"mundo_12", "1219"}})};
    s.step();
    struct Case {
        int world;
        const char* text;
        double bar;  // the fill drawn, clamped
    };
    // World 7 stands one level below its first, at 700 against 701. Its text shows the negative
    // figure while its bar stays empty.
    const Case cases[] = {{1, "0 %", 0},     {3, "28 %", 28},    {5, "5.60 %", 5.6},
                          {7, "-5.60 %", 0}, {12, "100 %", 100}, {2, "0 %", 0}};
    const auto all = nav::texts(s);
    for (const Case& c : cases) {
        const seleccion_mundo_nn* t = tile(s, c.world);
        ASSERT_NE(t, nullptr);
        // The figure is looked up by its place, 85 below the tile's y, because several tiles show
        // the same "0 %".
        const rt::TextOp* text = nav::text_at(all, t->x(), t->y() + 85);
        ASSERT_NE(text, nullptr) << c.world;
        EXPECT_EQ(text->text, c.text) << c.world;
        EXPECT_EQ(text->font, s.state().fuente_15);
        bool bar_seen = false;
        for (auto& op : s.draw().ops)
            if (auto* b = std::get_if<rt::BarOp>(&op);
                b && b->x1 == t->x() - 70 && b->y1 == t->y()) {
                bar_seen = true;
                // The clamp is applied here, so the drawing operation may carry a percent outside
                // 0 to 100, such as -5.6 for world 7.
                EXPECT_NEAR(std::clamp(b->percent, 0.0, 100.0), c.bar, 1e-9) << c.world;
                EXPECT_EQ(b->x2, t->x() + 70);
                EXPECT_EQ(b->y2, t->y() + 105);
                EXPECT_EQ(b->back, rt::black);
                EXPECT_EQ(b->fill, (rt::Color{0, 128, 0}));
            }
        // Without this the loop would pass when no bar matched the tile's corner.
        EXPECT_TRUE(bar_seen) << c.world;
    }
}

TEST(WorldSelection, TwelveTilesWithTheirTableFields) {
    Scenario s{1, "", on_screen("seleccion_mundo")};
    std::set<std::pair<double, double>> places;
    for (int m = 1; m <= 12; ++m) {
        const seleccion_mundo_nn* t = tile(s, m);
        ASSERT_NE(t, nullptr) << m;
        const std::string nn = (m < 10 ? "0" : "") + std::to_string(m);
        EXPECT_EQ(t->kind(), "seleccion_mundo_" + nn);
        EXPECT_EQ(t->objeto_mundo, "seleccion_mundo_" + nn);
        EXPECT_EQ(t->ir_a_mundo, "seleccion_nivel_" + nn);
        EXPECT_EQ(t->numero, m * 100 + 1);
        EXPECT_EQ(t->mundo, m * 100 + 1);
        // The column repeats every three worlds: 1, 2 and 3 give 0, 1 and 2, and world 4 starts
        // again at 0.
        EXPECT_EQ(t->index_mundo, (m - 1) % 3);
        EXPECT_EQ(t->alpha_games, 1);
        EXPECT_EQ(t->coory, 0);
        EXPECT_EQ(t->has_rand(), m >= 4);
        places.insert({t->x(), t->y()});
        // Every tile lies wholly on the 1100-unit content, below the title.
        EXPECT_GE(t->y() - 100, 160);
        EXPECT_LE(t->y() + 110, 1100);
    }
    // The set drops equal positions, so twelve entries mean that no two tiles share a place.
    EXPECT_EQ(places.size(), 12u);
    // First numbers of worlds 4 to 12 in that order, so world 10 is at index 6 and has 6. They
    // hold for this scenario's first argument, 1, and a change in how the tiles draw them would
    // change this list.
    const int first_rand[] = {1, 5, 6, 9, 1, 4, 6, 3, 7};
    for (int m = 4; m <= 12; ++m) EXPECT_EQ(tile(s, m)->rand, first_rand[m - 4]) << m;
    EXPECT_EQ(s.world().layers[1].image, "spr_fondo_seleccion_mundo");
    EXPECT_EQ(s.world().count("teclas_home_back_menu"), 1u);
}

TEST(WorldSelection, RedNumbersChangeOnceASecondEachOnItsOwn) {
    Scenario s{5, "", on_screen("seleccion_mundo")};
    std::vector<std::vector<int>> seen(13);
    for (int f = 1; f <= 600; ++f) {
        // Thirteen entries let the world number serve as the index; 0 to 3 stay unused, as those
        // worlds have no red number.
        std::vector<int> before(13);
        for (int m = 4; m <= 12; ++m) before[m] = tile(s, m)->rand;
        s.step();
        for (int m = 4; m <= 12; ++m) {
            const int now = tile(s, m)->rand;
            EXPECT_GE(now, 1);
            EXPECT_LE(now, 10);
            // On frames 60, 120 and so on up to 600 the number is redrawn. It is not compared with
            // the earlier one there, since a draw may repeat the same value.
            if (f % 60 == 0) {
                seen[m].push_back(now);
            } else {
                EXPECT_EQ(now, before[m]) << "frame " << f;
            }
        }
    }
    // Ten draws per tile; tiles do not share one sequence.
    std::set<std::vector<int>> sequences;
    // Equal sequences fall together in the set, so a size above 1 shows that at least two tiles
    // differ. It does not ask for nine different ones.
    for (int m = 4; m <= 12; ++m) sequences.insert(seen[m]);
    EXPECT_GT(sequences.size(), 1u);
    std::set<int> values;
    for (int m = 4; m <= 12; ++m) values.insert(seen[m].begin(), seen[m].end());
    EXPECT_GT(values.size(), 5u);
}

TEST(WorldSelection, TileDrawsBarImageLabelFigureAndIcons) {
    Scenario s{1, "", on_screen("seleccion_mundo", {{"nivel", "1001"}})};
    s.step();
    const seleccion_mundo_nn* t = tile(s, 10);
    const double x = t->x(), y = t->y();
    // Find the tile's bar and read the eight operations after it.
    const auto& ops = s.draw().ops;
    // Drawing operations carry no owner, so the tile's bar, found by its left and top edge, marks
    // where the tile's own run begins.
    std::size_t i = 0;
    while (i < ops.size() &&
           !(std::holds_alternative<rt::BarOp>(ops[i]) &&
             std::get<rt::BarOp>(ops[i]).x1 == x - 70 && std::get<rt::BarOp>(ops[i]).y1 == y))
        ++i;
    // The checks below read as far as i + 10, and a bar that was not found leaves i at the size,
    // which also stops the test here.
    ASSERT_LT(i + 10, ops.size());
    // The std::get calls throw when the operation is of another kind, so each index also checks
    // the drawing order: bar, image, label, figure, then the icons with their texts.
    auto sprite = [&](std::size_t k) { return std::get<rt::SpriteOp>(ops.at(i + k)); };
    auto text = [&](std::size_t k) { return std::get<rt::TextOp>(ops.at(i + k)); };
    EXPECT_EQ(sprite(1).name, "spr_seleccion_mundo");
    EXPECT_EQ(sprite(1).frame, 0);
    EXPECT_EQ(text(2).text, s.state().lang_dificultad_facil);
    EXPECT_EQ(text(2).y, y - 91);
    EXPECT_EQ(text(3).text, "0 %");
    // Set D: red with its number, solid, blue with "7", multiplier with "x2".
    EXPECT_EQ(sprite(4).name, "spr_pieza_rainbow");
    EXPECT_EQ(sprite(4).x, x - 35);
    EXPECT_EQ(sprite(4).y, y - 26);
    // World 10's first number, the same 6 as in the table of first numbers. One step is far short
    // of the redraw at frame 60.
    EXPECT_EQ(text(5).text, "6");
    EXPECT_EQ(sprite(6).name, "spr_pieza_solida");
    EXPECT_EQ(sprite(6).x, x + 35);
    EXPECT_EQ(sprite(7).name, "spr_pieza_numeros");
    EXPECT_EQ(sprite(7).y, y + 35);
    EXPECT_EQ(text(8).text, "7");
    EXPECT_EQ(sprite(9).name, "spr_pieza_multiple");
    EXPECT_EQ(text(10).text, "x2");

    // The title scrolls with the content.
    const auto all = nav::texts(s);
    // The view has scrolled to 350 by now, yet the title is still drawn at y 140. Positions are in
    // content units, with the offset left out.
    const rt::TextOp* title = nav::text_at(all, 240, 140);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, s.state().lang_select_world);
    EXPECT_EQ(title->font, s.state().fuente_20);
}

TEST(WorldSelection, IconSetsByGroup) {
    Scenario s{1, "", on_screen("seleccion_mundo")};
    s.step();
    // Counts sprites of one name at an exact place. The comparison adds 1 or 0, so a result of 1
    // also rules out an icon drawn twice.
    auto count_at = [&](std::string_view name, double x, double y) {
        int n = 0;
        for (auto& op : nav::sprites_named(s, name)) n += op.x == x && op.y == y;
        return n;
    };
    struct Case {
        int world;
        std::string_view name;
        double dx, dy;
    };
    // One world from each group of three, with dx and dy measured from the tile's position. World
    // 8's three icons form a triangle, two above and one below.
    const Case cases[] = {
        {2, "spr_pieza_numeros", -35, 0},   {2, "spr_pieza_solida", 35, 0},
        {5, "spr_pieza_rainbow", -35, 0},   {5, "spr_pieza_solida", 35, 0},
        {8, "spr_pieza_rainbow", -35, -15}, {8, "spr_pieza_solida", 35, -15},
        {8, "spr_pieza_numeros", 0, 20},    {11, "spr_pieza_multiple", 35, 35},
    };
    for (const Case& c : cases) {
        const seleccion_mundo_nn* t = tile(s, c.world);
        EXPECT_EQ(count_at(c.name, t->x() + c.dx, t->y() + c.dy), 1) << c.world << " " << c.name;
    }
    // No blue block in group B.
    const seleccion_mundo_nn* t5 = tile(s, 5);
    for (auto& op : nav::sprites_named(s, "spr_pieza_numeros"))
        EXPECT_FALSE(std::abs(op.x - t5->x()) < 75 && std::abs(op.y - t5->y()) < 100);
}

}  // namespace
}  // namespace sumfall::test
