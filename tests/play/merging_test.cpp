// Moves and merging on hand-built boards: pushes, the merge rule, orders and moves, red
// re-draws, contacts between moving blocks, and blocks sliding off the board.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "board.hpp"

namespace sumfall::test {
namespace {

using play::spr_pieza_multiple;
using play::spr_pieza_numeros;
using play::spr_pieza_rainbow;
using play::ValueBlock;
using T = BlockType;

// Positions come out in the order find returns the objects, and callers compare them exactly, both
// in number and in coordinates.
std::vector<std::pair<double, double>> sparkles(BoardRun& m) {
    std::vector<std::pair<double, double>> out;
    for (auto* e : m.s().find("estrellas")) out.emplace_back(e->x(), e->y());
    return out;
}

// --- a push into a resting neighbour merges in that same frame
// ------------------------------------

struct merge_case {
    // Also becomes the last part of the test's name, where GoogleTest accepts only letters, digits
    // and underscores.
    const char* name;
    BoardBlock mover;      // pressed at its spot, then pulled toward `pull`
    BoardBlock neighbour;  // resting; absorbs
    // Pointer position during the push. It lies well beyond the neighbour's near edge or past the
    // block itself, so that the distance from the mover is more than 40 on the axis of the push.
    double pull_x, pull_y;
    int value;  // the neighbour's value after the merge
    std::string_view look;
};
// GoogleTest finds this by argument type and prints the name in failure messages; without it the
// parameter would be shown as raw bytes.
void PrintTo(const merge_case& c, std::ostream* os) { *os << c.name; }

class PushMerge : public ::testing::TestWithParam<merge_case> {};

// The resting block stays in place and takes the result, while the pushed one disappears. A mover
// at 30 goes to 35, which is 55 from a neighbour at 90 and so less than the 60 between touching
// blocks.
TEST_P(PushMerge, MergesInThePushFrameSpendingOneMove) {
    const merge_case& c = GetParam();
    // The solid block stands clear of the other two and is not among value_blocks, which is why
    // one block is expected after the merge.
    BoardRun m{{.blocks = {c.mover, c.neighbour, {T::solida, 450, 750}}}};
    m.press(c.mover.x, c.mover.y);
    // Pressing alone neither shifts the block nor spends a move; both happen in the hold that
    // follows.
    ASSERT_NE(m.at(c.mover.x, c.mover.y), nullptr);
    EXPECT_EQ(m.state().contadores, 10);

    m.hold(c.pull_x, c.pull_y);  // the push: 5 units, overlap, merge, all in this frame
    EXPECT_EQ(m.value_blocks().size(), 1u) << "the pushed block is gone";
    // Looked up at the neighbour's starting coordinates, so this also proves that absorbing did
    // not displace it.
    ValueBlock* n = m.at(c.neighbour.x, c.neighbour.y);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->numero, c.value);
    EXPECT_EQ(n->spr, c.look);
    EXPECT_EQ(m.state().contadores, 9);
    // For pushes right, left and down the sparkle appears on the cell being pushed into, here the
    // neighbour's own spot. A push up leaves it on the block's starting spot instead.
    EXPECT_EQ(sparkles(m),
              (std::vector<std::pair<double, double>>{{c.neighbour.x, c.neighbour.y}}));
    auto sounds = m.events("sound");
    // Fatal on purpose, because the next lines index the first sound.
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].str("name"), "sound_juntar");
    EXPECT_EQ(sounds[0].str("channel"), "music");
    // std::get throws if the argument holds another type, so the type is checked along with the
    // value.
    EXPECT_EQ(std::get<bool>(*sounds[0].arg("loop")), false);
}

// A plain or red neighbour adds and an x2 neighbour multiplies: 5 into red 4 gives 9, 3 into x2
// gives 6. Results stop at 99, whether from 60 + 50 = 110 or from 70 * 2 = 140. The look expected
// afterwards is the plain one in each row, also where the neighbour began red or as a multiplier.
INSTANTIATE_TEST_SUITE_P(Cases, PushMerge,
                         ::testing::Values(merge_case{"SumRight",
                                                      {T::numeros, 30, 750, 2},
                                                      {T::numeros, 90, 750, 3},
                                                      200,
                                                      750,
                                                      5,
                                                      spr_pieza_numeros},
                                           merge_case{"SumLeft",
                                                      {T::numeros, 150, 750, 4},
                                                      {T::numeros, 90, 750, 7},
                                                      10,
                                                      750,
                                                      11,
                                                      spr_pieza_numeros},
                                           merge_case{"DownOntoTheBlockBelow",
                                                      {T::numeros, 90, 690, 4},
                                                      {T::numeros, 90, 750, 1},
                                                      90,
                                                      790,
                                                      5,
                                                      spr_pieza_numeros},
                                           merge_case{"ThreeIntoX2GivesSix",
                                                      {T::numeros, 30, 750, 3},
                                                      {T::multiple, 90, 750, 2},
                                                      200,
                                                      750,
                                                      6,
                                                      spr_pieza_numeros},
                                           merge_case{"RedIntoX2Multiplies",
                                                      {T::rainbow, 30, 750, 4},
                                                      {T::multiple, 90, 750, 2},
                                                      200,
                                                      750,
                                                      8,
                                                      spr_pieza_numeros},
                                           merge_case{"FiveIntoRedFourGivesPlainNine",
                                                      {T::numeros, 30, 750, 5},
                                                      {T::rainbow, 90, 750, 4},
                                                      200,
                                                      750,
                                                      9,
                                                      spr_pieza_numeros},
                                           merge_case{"RedIntoRedAdds",
                                                      {T::rainbow, 30, 750, 6},
                                                      {T::rainbow, 90, 750, 7},
                                                      200,
                                                      750,
                                                      13,
                                                      spr_pieza_numeros},
                                           merge_case{"SixtyIntoFiftyCapsAt99",
                                                      {T::numeros, 30, 750, 60},
                                                      {T::numeros, 90, 750, 50},
                                                      200,
                                                      750,
                                                      99,
                                                      spr_pieza_numeros},
                                           merge_case{"ProductCapsAt99",
                                                      {T::numeros, 30, 750, 70},
                                                      {T::multiple, 90, 750, 2},
                                                      200,
                                                      750,
                                                      99,
                                                      spr_pieza_numeros}),
                         [](const auto& info) { return std::string(info.param.name); });

// A multiplier block can reach a resting block only by falling onto it; the resting block
// decides by its own look, a red one by the look of the block that touches it.
struct fall_case {
    // Names read from the resting block's side: the first kind takes the second.
    const char* name;
    BlockType below, above;
    // The last number is what the lower block holds after absorbing the upper one.
    int below_value, above_value, value;
};
void PrintTo(const fall_case& c, std::ostream* os) { *os << c.name; }

class FallMerge : public ::testing::TestWithParam<fall_case> {};

// The start at 685 leaves a gap of 5 above the resting block, as touching would be at 690. One
// frame of falling brings the upper block to 695, only 55 away, and the merge happens in that
// frame.
TEST_P(FallMerge, TheMergeRuleOfEveryPair) {
    const fall_case& c = GetParam();
    // Resting at 750; the upper block falls 10 from 685 and overlaps it.
    BoardRun m{{.blocks = {{c.below, 90, 750, c.below_value}, {c.above, 90, 685, c.above_value}}}};
    // No pointer input is involved; falling alone brings the blocks together.
    m.idle();
    ASSERT_EQ(m.value_blocks().size(), 1u);
    ValueBlock* n = m.at(90, 750);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->numero, c.value);
    EXPECT_EQ(n->spr, spr_pieza_numeros);
    // The merge is what costs the move, since nothing was pushed here.
    EXPECT_EQ(m.state().contadores, 9);
}

// Which block rests matters: plain 5 under an x2 gives 5 + 2 = 7, but the x2 under plain 5 gives 2
// * 5 = 10. A red one multiplies under an x2 (4 * 2 = 8) and adds under a plain block (4 + 5 = 9).
// The red block with the plain look keeps the red rule: 9 * 2 = 18, where adding would give 11.
INSTANTIATE_TEST_SUITE_P(
    Cases, FallMerge,
    ::testing::Values(fall_case{"PlainTakesMultiplierAdds", T::numeros, T::multiple, 5, 2, 7},
                      fall_case{"MultiplierTakesPlain", T::multiple, T::numeros, 2, 5, 10},
                      fall_case{"MultiplierTakesRed", T::multiple, T::rainbow, 2, 4, 8},
                      fall_case{"RedTakesMultiplier", T::rainbow, T::multiple, 4, 2, 8},
                      fall_case{"RedTakesPlain", T::rainbow, T::numeros, 4, 5, 9},
                      fall_case{"PlainRedTakesMultiplier", T::rainbow_plain, T::multiple, 9, 2,
                                18}),
    [](const auto& info) { return std::string(info.param.name); });

// The first push gives 3 * 2 = 6. The second must add, 6 + 4 = 10; a block still multiplying would
// reach 24. Two merges bring the moves from 10 down to 8.
TEST(Merging, AMultiplierTurnsPlainForGoodAndThenAdds) {
    BoardRun m{
        {.blocks = {
             {T::numeros, 30, 750, 3}, {T::multiple, 90, 750, 2}, {T::numeros, 150, 750, 4}}}};
    m.press(30, 750);
    m.hold(200, 750);
    // Ends the first drag, so the press below starts a new one on the other side of the merged
    // block.
    m.release(200, 750);
    ASSERT_EQ(m.at(90, 750)->numero, 6);
    m.press(150, 750);
    m.hold(10, 750);
    EXPECT_EQ(m.at(90, 750)->numero, 10);
    EXPECT_EQ(m.state().contadores, 8);
}

// Orders are matched against the value after the cap: 60 + 50 is stored as 99, so the order for
// 110 stays open. A single merge serves both open orders for 99, taking slot 1 from 1 to 0 and
// slot 4 from 3 to 2, and still costs one move.
TEST(Merging, EveryMatchingOpenOrderCountsDown) {
    BoardRun m{{.blocks = {{T::numeros, 30, 750, 60}, {T::numeros, 90, 750, 50}},
                .set = {{"numero_final_01", "99"},
                        {"numero_veces_01", "1"},
                        {"numero_final_02", "110"},
                        {"numero_veces_02", "1"},  // the uncapped sum
                        {"numero_final_03", "99"},
                        {"numero_veces_03", "0"},  // closed: stays 0
                        {"numero_final_04", "99"},
                        {"numero_veces_04", "3"}}}};
    m.press(30, 750);
    m.hold(200, 750);
    auto& s = m.state();
    EXPECT_EQ(m.at(90, 750)->numero, 99);
    EXPECT_EQ(s.numero_veces_01, 0);
    EXPECT_EQ(s.numero_veces_02, 1);
    EXPECT_EQ(s.numero_veces_03, 0);
    EXPECT_EQ(s.numero_veces_04, 2);
    EXPECT_EQ(s.contadores, 9);
}

// --- red blocks draw a new value from the frame after any merge
// ------------------------------------

TEST(Merging, RedBlocksRedrawFromTheNextFrameAndAPlainRedKeepsItsValue) {
    // Hand-set values far outside 1..10 show when a block has drawn anew.
    BoardRun m{{.blocks = {{T::numeros, 30, 750, 5},
                           {T::rainbow, 90, 750, 4},
                           {T::rainbow, 210, 750, 42},
                           {T::rainbow, 330, 750, 43},
                           {T::rainbow_plain, 450, 750, 44}}}};
    // The other red blocks stand 120 apart, too far to touch anything, so a change in them can
    // come only from the merge at 90.
    m.press(30, 750);
    m.hold(200, 750);
    ValueBlock* merged = m.at(90, 750);
    ASSERT_EQ(merged->numero, 9);
    EXPECT_EQ(merged->spr, spr_pieza_numeros);
    // The merge raises variable_turno on the red blocks straight away, while their values wait for
    // the next frame. Seeing 42 or more here separates the two steps.
    for (double x : {210.0, 330.0, 450.0}) {
        // The cast is unchecked and depends on the board above having put red blocks, with either
        // look, at these three places.
        auto* r = static_cast<play::pieza_rainbow*>(m.at(x, 750));
        EXPECT_EQ(r->variable_turno, 1) << x;
        EXPECT_GE(r->numero, 42) << "no new value within the merge's own frame";
    }
    // The pushed block is gone, so this hold serves to advance one frame in which the red blocks
    // can draw.
    m.hold(200, 750);
    for (double x : {210.0, 330.0}) {
        auto* r = static_cast<play::pieza_rainbow*>(m.at(x, 750));
        EXPECT_GE(r->numero, 1);
        EXPECT_LE(r->numero, 10);
        // Drawing clears the flag, so one merge leads to one new value, and the block keeps its
        // red look for the next time.
        EXPECT_EQ(r->variable_turno, 0);
        EXPECT_EQ(r->spr, spr_pieza_rainbow);
    }
    // The flag is raised on the plain-looking red block too, but it is not acted on: the value
    // stays 44 and the flag stays 1.
    auto* plain_red = static_cast<play::pieza_rainbow*>(m.at(450, 750));
    EXPECT_EQ(plain_red->numero, 44);
    EXPECT_EQ(plain_red->variable_turno, 1);
    // Still the red type underneath, yet it holds on to 5 + 4 = 9 in the frame where the other red
    // ones draw.
    auto* absorbed = static_cast<play::pieza_rainbow*>(m.at(90, 750));
    EXPECT_EQ(absorbed->numero, 9) << "plain from its first absorbed merge on";
}

// --- pushes that do not apply
// ------------------------------------------------------------------------

struct no_push_case {
    const char* name;
    // The complete board, including any solid blocks needed to hold the pressed one up.
    std::vector<BoardBlock> blocks;
    double bx, by;  // the pressed block
    double pull_x, pull_y;
    // 0.5 for a block that is selected, 1 for the multiplier, which the press does not select.
    double alpha;  // while held
};
void PrintTo(const no_push_case& c, std::ostream* os) { *os << c.name; }

class NoPush : public ::testing::TestWithParam<no_push_case> {};

// Five frames are held so that a push which starts late would show as well. The pull is kept up
// throughout, and the count of 10 moves must be untouched at the end.
TEST_P(NoPush, NoSpeedNoSparkleNoMove) {
    const no_push_case& c = GetParam();
    BoardRun m{{.blocks = c.blocks}};
    m.press(c.bx, c.by);
    for (int i = 0; i < 5; ++i) {
        m.hold(c.pull_x, c.pull_y);
        // Searching at the starting coordinates turns any drift into a null result, so this
        // doubles as the check that the block has not moved.
        ValueBlock* b = m.at(c.bx, c.by);
        ASSERT_NE(b, nullptr) << "frame " << i;
        EXPECT_EQ(b->hspeed, 0);
        EXPECT_EQ(b->vspeed, 0);
        EXPECT_EQ(b->alpha, c.alpha);
        EXPECT_TRUE(sparkles(m).empty());
    }
    EXPECT_EQ(m.state().contadores, 10);
}

// Eight solid blocks under a plain one fill a column up to the top row at 270.
std::vector<BoardBlock> full_column(double x) {
    // The solid blocks sit at 750, 690 and so on up to 330, which makes eight. The loop ends at
    // 270 and the plain block takes that place as the ninth.
    std::vector<BoardBlock> v;
    for (double y = 750; y > 300; y -= 60) v.push_back({T::solida, x, y});
    v.push_back({T::numeros, x, 270, 1});
    return v;
}

// A block resting at y 300 on eight solid blocks that stand on the floor's far side at 780.
std::vector<BoardBlock> raised_column(double x) {
    // Starting 30 lower than a normal column, the eight solid blocks run from 780 to 360. The next
    // step would be 300, which the plain block takes, putting it exactly on the bound for an
    // upward push.
    std::vector<BoardBlock> v;
    for (double y = 780; y > 300; y -= 60) v.push_back({T::solida, x, y});
    v.push_back({T::numeros, x, 300, 1});
    return v;
}

// In the pointer case 130 - 90 and 750 - 710 are both exactly 40, so a push needs a distance of
// more than 40. In the multiplier case the neighbour is a plain block that a push could enter, so
// it is the multiplier itself that refuses to move. The two column cases need their supports,
// because an unsupported block would fall.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoPush,
    ::testing::Values(
        no_push_case{"TowardASolidRight",
                     {{T::numeros, 30, 750, 1}, {T::solida, 90, 750}},
                     30,
                     750,
                     200,
                     750,
                     0.5},
        no_push_case{"TowardASolidLeft",
                     {{T::rainbow, 150, 750, 1}, {T::solida, 90, 750}},
                     150,
                     750,
                     10,
                     750,
                     0.5},
        no_push_case{"TowardASolidBelow",
                     {{T::solida, 90, 750}, {T::numeros, 90, 690, 1}},
                     90,
                     690,
                     90,
                     790,
                     0.5},
        no_push_case{"BottomRowDown", {{T::numeros, 90, 750, 1}}, 90, 750, 90, 799, 0.5},
        no_push_case{"TopRowUp", full_column(90), 90, 270, 90, 0, 0.5},
        // The bounds are strict: a block exactly on one is not pushed past it.
        no_push_case{"AtY300Up", raised_column(90), 90, 300, 90, 0, 0.5},
        no_push_case{"AtX480Right", {{T::numeros, 480, 750, 1}}, 480, 750, 600, 750, 0.5},
        no_push_case{"AtX0Left", {{T::numeros, 0, 750, 1}}, 0, 750, -100, 750, 0.5},
        no_push_case{
            "PointerExactlyFortyRightAndAbove", {{T::numeros, 90, 750, 1}}, 90, 750, 130, 710, 0.5},
        no_push_case{"MultiplierNeitherFadesNorMoves",
                     {{T::multiple, 30, 750, 2}, {T::numeros, 90, 750, 1}},
                     30,
                     750,
                     200,
                     750,
                     1}),
    [](const auto& info) { return std::string(info.param.name); });

// The pointer is right on the block, where a plain one would show image 1 and become selected.
TEST(Merging, AMultiplierIsNeverSelected) {
    BoardRun m{{.blocks = {{T::multiple, 30, 750, 2}}}};
    m.press(30, 750);
    EXPECT_EQ(m.at(30, 750)->variable_seleccion, 0);
    EXPECT_EQ(m.at(30, 750)->spr_index, 0);
}

// Two states are told apart here. Fading follows the selection and lasts until the release, while
// the pressed image follows the pointer and goes as soon as it leaves the block.
TEST(Merging, AHeldBlockFadesShowsPressedOverItAndRecoversOnRelease) {
    BoardRun m{{.blocks = {{T::numeros, 90, 750, 1}, {T::solida, 150, 750}, {T::solida, 30, 750}}}};
    m.press(90, 750);
    // Kept for the whole test, which works because nothing here merges or removes the block.
    ValueBlock* b = m.at(90, 750);
    EXPECT_EQ(b->variable_seleccion, 1);
    EXPECT_EQ(b->alpha, 0.5);
    EXPECT_EQ(b->spr_index, 1);
    // The pointer is 35 above the block's centre: outside its half size of 30, but short of the
    // distance a push needs.
    m.hold(100, 715);  // still selected off the block, where no push applies
    EXPECT_EQ(b->alpha, 0.5);
    EXPECT_EQ(b->spr_index, 0);
    EXPECT_EQ(b->hspeed, 0);
    EXPECT_EQ(b->vspeed, 0);
    m.release(100, 715);
    EXPECT_EQ(b->variable_seleccion, 0);
    EXPECT_EQ(b->alpha, 1);
}

// Raising costs nothing; the one move is spent on the merge, 2 + 3 = 5. The pull takes the upper
// block from 690 to 685, and in the release frame it falls 10 to 695, overlapping the block at
// 750.
TEST(Merging, ABlockRaisedAndLetGoDropsIntoTheBlockUnderIt) {
    BoardRun m{{.blocks = {{T::numeros, 90, 750, 2}, {T::numeros, 90, 690, 3}}}};
    m.press(90, 690);
    m.hold(90, 500);
    ASSERT_NE(m.at(90, 685), nullptr) << "raised 5 units";
    // An upward push marks the spot the block started from, not the cell above it.
    EXPECT_EQ(sparkles(m), (std::vector<std::pair<double, double>>{{90, 690}}));
    m.release(90, 500);
    ASSERT_EQ(m.value_blocks().size(), 1u);
    EXPECT_EQ(m.at(90, 750)->numero, 5);
    EXPECT_EQ(m.state().contadores, 9);
}

// --- contacts between moving blocks
// ------------------------------------------------------------------

TEST(Merging, TwoMovingBlocksThatMeetBothVanishAtNoCost) {
    // Contacts need a resting block to absorb the other. With both sliding there is none, so no
    // value, sound or move results.
    BoardRun m{{.blocks = {{T::numeros, 30, 750, 1}, {T::numeros, 330, 750, 2}}}};
    m.press(30, 750);
    m.hold(200, 750);
    m.release(200, 750);  // slides on at 5 a frame
    m.press(330, 750);
    m.hold(100, 750);
    m.release(100, 750);
    // Without both blocks present here, the loop below could end at once and prove nothing.
    ASSERT_EQ(m.value_blocks().size(), 2u);
    int frames = 0;
    // The blocks start 300 apart, overlap below 60 and close by 10 a frame once both slide, so
    // they meet within about 24 frames. The limit of 60 makes a miss fail instead of looping on.
    while (!m.value_blocks().empty() && frames < 60) {
        m.idle();
        ++frames;
        EXPECT_TRUE(m.events("sound").empty());
    }
    EXPECT_TRUE(m.value_blocks().empty());
    EXPECT_EQ(m.state().contadores, 10);
}

// Both resting blocks receive the mover's full 3, giving 1 + 3 = 4 and 2 + 3 = 5. Moves are
// counted per merge and not per push, so this single drag costs two.
TEST(Merging, AMovingBlockMeetingTwoRestingOnesMergesIntoBoth) {
    // Pulled up and right at once from the floor: 5 up and 5 right overlaps both blocks of
    // the next column.
    BoardRun m{
        {.blocks = {{T::numeros, 30, 750, 3}, {T::numeros, 90, 750, 1}, {T::numeros, 90, 690, 2}}}};
    m.press(30, 750);
    // The pointer is 170 to the right and 150 above, past 40 on both axes, so both pushes apply in
    // the same frame. The block lands at 35, 745, which is 55 across from both others and 5 and 55
    // away in height.
    m.hold(200, 600);
    ASSERT_EQ(m.value_blocks().size(), 2u);
    EXPECT_EQ(m.at(90, 750)->numero, 4);
    EXPECT_EQ(m.at(90, 690)->numero, 5);
    EXPECT_EQ(m.state().contadores, 8);
    EXPECT_EQ(sparkles(m).size(), 2u) << "one for the push right, one for the push up";
    EXPECT_EQ(m.events("sound").size(), 2u);
}

// Resting blocks never touch in play; should two ever overlap, each absorbs what the other held
// before the contacts, whichever of the two is the older and handles first.
struct resting_pair_case {
    // Where the kinds differ, the name gives them in order of age, older first.
    const char* name;
    BoardBlock older, younger;  // overlapping on the floor
    // Values expected after the contact, for the older and the younger block in turn.
    int older_value, younger_value;
};
void PrintTo(const resting_pair_case& c, std::ostream* os) { *os << c.name; }

class RestingPair : public ::testing::TestWithParam<resting_pair_case> {};

// At 30 and 80 the blocks overlap by 10 while both rest. Neither counts as the mover, so both
// survive, and the two absorptions cost one move each.
TEST_P(RestingPair, EachAbsorbsTheOthersValueFromBeforeTheContact) {
    const resting_pair_case& c = GetParam();
    BoardRun m{{.blocks = {c.older, c.younger}}};
    m.idle();
    ASSERT_EQ(m.value_blocks().size(), 2u);
    EXPECT_EQ(m.at(c.older.x, c.older.y)->numero, c.older_value);
    EXPECT_EQ(m.at(c.younger.x, c.younger.y)->numero, c.younger_value);
    EXPECT_EQ(m.state().contadores, 8);
}

// With an x2 against a plain 3, the x2 becomes 2 * 3 = 6 and the plain one 3 + 2 = 5. Had the
// plain block read the updated 6 it would hold 9. The swapped row gives the same two results,
// which shows that age does not matter.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestingPair,
    ::testing::Values(
        resting_pair_case{"Plains", {T::numeros, 30, 750, 2}, {T::numeros, 80, 750, 3}, 5, 5},
        resting_pair_case{
            "MultiplierFirst", {T::multiple, 30, 750, 2}, {T::numeros, 80, 750, 3}, 6, 5},
        resting_pair_case{
            "MultiplierSecond", {T::numeros, 30, 750, 3}, {T::multiple, 80, 750, 2}, 5, 6},
        resting_pair_case{
            "RedThenMultiplier", {T::rainbow, 30, 750, 4}, {T::multiple, 80, 750, 2}, 8, 8},
        resting_pair_case{
            "MultiplierThenRed", {T::multiple, 30, 750, 2}, {T::rainbow, 80, 750, 4}, 8, 8}),
    [](const auto& info) { return std::string(info.param.name); });

// --- sliding off the board
// ------------------------------------------------------------------------

TEST(Merging, ABlockSlidingOffTheSideCostsNothingGoesAndItsColumnRefills) {
    // Column 1 full; its top block is pushed left over the empty column 0 and off the board.
    Board t{.blocks = full_column(90), .spawners = {90}};
    BoardRun m{t};
    // Gives the spawner a few frames over a full column; the count of nine shows that it adds
    // nothing while the top spot is taken.
    m.idle(3);
    ASSERT_EQ(m.column(90).size(), 9u);
    const std::size_t blocks_before = m.column(90).size();
    m.press(90, 270);
    m.hold(10, 270);
    m.release(10, 270);
    ValueBlock* slider = nullptr;
    // The block has already left its starting spot, so it is picked out by its sideways speed
    // instead of by coordinates.
    for (auto* v : m.value_blocks())
        if (v->hspeed != 0) slider = v;
    ASSERT_NE(slider, nullptr);
    // The serial is noted while the block exists, since the pointer must not be read once the
    // block has been removed.
    const unsigned long id = slider->serial();
    // Goes through the blocks still on the board and compares serials, so it can be asked after
    // the removal without touching slider. The loop below also calls it first, before reading the
    // position.
    auto alive = [&] {
        for (auto* v : m.value_blocks())
            if (v->serial() == id) return true;
        return false;
    };
    // Kept while any part of it is in view, removed once wholly outside.
    while (alive() && slider->x() > -30) m.idle();
    ASSERT_TRUE(alive());
    // Steps of 5 from 90 land exactly on -30 after 24 frames. There the right edge, 30 from the
    // centre, is at 0 and the block still counts as in view.
    EXPECT_EQ(slider->x(), -30);
    // One more step takes the block to -35 and its right edge to -5, which is wholly outside.
    m.idle();
    EXPECT_FALSE(alive());
    EXPECT_EQ(m.state().contadores, 10);
    // Covers the whole run and not just the last frame, so a sound at any point of the slide would
    // be caught.
    EXPECT_TRUE(m.s().all_events("sound").empty());
    // Time for the spawner to refill the gap and for the new block to settle.
    m.idle(60);
    EXPECT_EQ(m.column(90).size(), blocks_before) << "the spawner filled the top spot";
    EXPECT_EQ(m.column(90).back()->y(), 270);
}

TEST(Merging, ABlockHeldOutsideTheViewIsKeptAndCanBePulledBack) {
    BoardRun m{{.blocks = full_column(90)}};
    m.press(90, 270);
    // Stays usable to the end of the test because the block is held while outside and the rest of
    // the column is solid, leaving nothing for it to merge with.
    ValueBlock* b = m.at(90, 270);
    for (int i = 0; i < 8; ++i) m.hold(0, 270);  // speeds up leftward
    // x + 30 is the right edge, so below 0 the block is wholly out of view, where an unheld one
    // would be removed. Fatal, because the rest means nothing unless the block really got there.
    ASSERT_LT(b->x() + 30, 0);
    while (b->hspeed <= 0) m.hold(480, 270);
    // Let go only once its speed points right, so that it goes on travelling toward the board by
    // itself.
    m.release(480, 270);
    m.idle(60);
    EXPECT_GT(b->x(), 0) << "back over the board";
}

// --- sparkles
// --------------------------------------------------------------------------------------

TEST(Merging, ASparkleShowsEachImageOnceAndGoes) {
    BoardRun m{{.blocks = {{T::numeros, 90, 750, 1}}}};
    m.press(90, 750);
    std::vector<int> shown;
    // Draws the current frame and notes the sparkle's image, if there is one. It has to be called
    // once after each step, or an image would be missed or noted twice.
    auto record = [&] {
        for (auto& op : m.s().draw().ops)
            if (auto* sp = std::get_if<rt::SpriteOp>(&op); sp && sp->name == "spr_estrellas") {
                EXPECT_EQ(sp->x, 90);
                EXPECT_EQ(sp->y, 750);
                shown.push_back(sp->frame);
            }
    };
    m.hold(90, 500);  // up: a sparkle at the block's own spot
    ASSERT_EQ(m.count("estrellas"), 1u);
    record();
    // The block drops back from here on, but the sparkle stays at 90, 750, as the lambda checks in
    // each frame.
    m.release(90, 500);
    record();
    // The hold and the release account for images 0 and 1, and six idle frames for 2 to 7. The
    // next frame removes the sparkle and ends the loop; the limit of 20 stops the test if it
    // stays.
    for (int i = 0; i < 20 && m.count("estrellas") > 0; ++i) {
        m.idle();
        record();
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(m.count("estrellas"), 0u);
}

}  // namespace
}  // namespace sumfall::test
