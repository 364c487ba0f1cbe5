// The tutorial card: it holds the board locked until the first release anywhere, blinks its
// prompt, turns its red example number, and draws its rows in order with the right font.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "board.hpp"

namespace sumfall::test {
namespace {

using T = BlockType;

// Two blocks 60 units apart, worth 1 and 2, with the card up. A drag to the right from x 240 would
// merge them into a 3, so an unchanged board proves the lock held. `set` hands extra variables to
// the run, such as the language.
Board with_card(std::vector<std::pair<std::string, std::string>> set = {}) {
    return {.blocks = {{T::numeros, 240, 750, 1}, {T::numeros, 300, 750, 2}},
            .card = true,
            .set = std::move(set)};
}

// Counts over the whole run so far, not just the last frame, so a later check can show that no
// further preload was asked for.
std::size_t interstitial_loads(BoardRun& m) {
    std::size_t n = 0;
    for (auto& e : m.s().all_events("ads"))
        if (e.str("call") == "load_interstitial") ++n;
    return n;
}

TEST(Tutorial, AHeldPressLeavesTheCardUpAndTheBoardLocked) {
    BoardRun m{with_card()};
    m.press(240, 750);
    // The pointer is never released. The same press and pull merges the blocks once the card is
    // down, as TutorialRelease shows, so 120 frames without a merge are down to the lock.
    for (int i = 0; i < 120; ++i) m.hold(400, 750);  // pulled right, toward the block at 300
    EXPECT_EQ(m.count("tutorial"), 1u);
    EXPECT_EQ(m.state().bloqueo, 0);
    auto* b = m.at(240, 750);
    ASSERT_NE(b, nullptr) << "not pushed";
    EXPECT_EQ(b->variable_seleccion, 0);
    EXPECT_EQ(b->alpha, 1);
    // A merge costs one move, so the full 10 shows that none was made.
    EXPECT_EQ(m.state().contadores, 10);
    EXPECT_EQ(interstitial_loads(m), 0u);
}

struct release_case {
    const char* name;
    double x, y;
};
// Lets gtest print the case's name in a failure instead of its raw bytes.
void PrintTo(const release_case& c, std::ostream* os) { *os << c.name; }

class TutorialRelease : public ::testing::TestWithParam<release_case> {};

TEST_P(TutorialRelease, TheFirstReleaseAnywhereTakesTheCardDown) {
    const release_case& c = GetParam();
    BoardRun m{with_card()};
    m.idle(10);
    m.press(c.x, c.y);
    m.release(c.x, c.y);
    EXPECT_EQ(m.count("tutorial"), 0u);
    EXPECT_EQ(m.state().bloqueo, 1);
    EXPECT_EQ(interstitial_loads(m), 1u);
    // The entity count alone would not show a picture left in the draw list, so the ops of the
    // release frame are searched too.
    for (auto& op : m.s().draw().ops)
        if (auto* s = std::get_if<rt::SpriteOp>(&op)) {
            EXPECT_NE(s->name, "spr_tutorial");
        }
    // Matters most for OverABlock, where the pointer is on the block at 240 in the very frame that
    // unlocks the board.
    for (auto* v : m.value_blocks())
        EXPECT_EQ(v->variable_seleccion, 0) << "a release starts no drag";

    // Dragging works from the next press on; a later release asks for no other preload.
    m.press(240, 750);
    m.hold(400, 750);
    // 1 + 2 = 3, held by the block that was pushed into, at x 300.
    EXPECT_EQ(m.at(300, 750)->numero, 3);
    m.release(400, 750);
    EXPECT_EQ(interstitial_loads(m), 1u);
}

// The card is 440 units wide around x 240, so its left edge is at 20 and x 5 lies outside it. The
// names become test name suffixes, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Places, TutorialRelease,
                         ::testing::Values(release_case{"OverABlock", 240, 750},
                                           release_case{"OverTheCardTexts", 240, 220},
                                           release_case{"OutsideTheCardImage", 5, 795}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only a release is sent, right on the block at 240. It is enough to take the card down, and the
// block under the pointer stays unselected in that frame.
TEST(Tutorial, APressOnTheFrameOfTheReleaseSelectsNothing) {
    BoardRun m{with_card()};
    m.release(240, 750);  // a release without a press, e.g. a press before the level opened
    EXPECT_EQ(m.count("tutorial"), 0u);
    EXPECT_EQ(m.at(240, 750)->variable_seleccion, 0);
}

TEST(Tutorial, ThePromptBlinksEveryHalfSecondAndTheRedNumberTurnsEverySecond) {
    BoardRun m{with_card()};
    // The pointer stays good for the whole test because no release is ever sent, so the card is
    // not taken down.
    auto* card = m.s().first_of<play::tutorial>();
    ASSERT_NE(card, nullptr);
    std::vector<int> blink, number;
    // Stored before the first idle, so index f holds the value after f idle frames.
    blink.push_back(card->parpadeo);
    number.push_back(card->rand);
    for (int f = 1; f <= 240; ++f) {
        m.idle();
        blink.push_back(card->parpadeo);
        number.push_back(card->rand);
    }
    // Integer division gives the half second: frames 0 to 29 give 0 (shown, 1), 30 to 59 give 1
    // (hidden, 0), 60 to 89 give 2 (shown again).
    for (int f = 0; f <= 240; ++f)
        EXPECT_EQ(blink[static_cast<std::size_t>(f)], (f / 30) % 2 == 0 ? 1 : 0) << f;
    for (int f = 0; f < 60; ++f) EXPECT_EQ(number[static_cast<std::size_t>(f)], 5) << f;
    // From frame 60 on the exact value is not fixed, only its range of 1 to 10. It must hold
    // between whole seconds: frames 61 to 119 repeat frame 60. At 120 a change is allowed but not
    // demanded, since a new number may equal the old one.
    for (int f = 60; f <= 240; ++f) {
        const int v = number[static_cast<std::size_t>(f)];
        EXPECT_GE(v, 1);
        EXPECT_LE(v, 10);
        if (f % 60 != 0) {
            EXPECT_EQ(v, number[static_cast<std::size_t>(f - 1)])
                << "only on the second, frame " << f;
        }
    }
}

// The card's draw ops, in order, as (kind, name-or-text, frame, x, y, font).
struct op_view {
    std::string what;  // "sprite:NAME:FRAME" or "text:TEXT"
    double x, y;
    // Stays null for sprites, so the defaulted comparison works for both kinds of row. Positions
    // are compared exactly, without a tolerance.
    rt::Font font = nullptr;
    bool operator==(const op_view&) const = default;
};

// Takes everything from the card's picture to the end of the list. This relies on the card being
// drawn last: an op drawn after it would join the result and break the match.
std::vector<op_view> card_ops(BoardRun& m) {
    std::vector<op_view> out;
    bool in_card = false;
    for (auto& op : m.s().draw().ops) {
        if (auto* s = std::get_if<rt::SpriteOp>(&op)) {
            if (s->name == "spr_tutorial") in_card = true;
            if (in_card)
                out.push_back({"sprite:" + std::string(s->name) + ":" + std::to_string(s->frame),
                               s->x, s->y});
        } else if (auto* t = std::get_if<rt::TextOp>(&op); t && in_card) {
            // Checked here because op_view carries no colour.
            EXPECT_EQ(t->color, rt::white);
            // The op's text is only a view into storage the draw list keeps, so it is copied into
            // a string that can outlive the frame.
            out.push_back({"text:" + std::string(t->text), t->x, t->y, t->font});
        }
    }
    return out;
}

struct font_case {
    const char* name;
    int language;
    bool large;  // fuente_15 rather than fuente_8
};
void PrintTo(const font_case& c, std::ostream* os) { *os << c.name; }

class TutorialDraw : public ::testing::TestWithParam<font_case> {};

TEST_P(TutorialDraw, RowsInOrderAtTheirPointsWithTheLanguagesFont) {
    const font_case& c = GetParam();
    BoardRun m{with_card({{"language", std::to_string(c.language)}})};
    m.idle();
    const auto& s = m.state();
    // The rows' font depends on the language, while the prompt uses fuente_20 in all the cases.
    const rt::Font f = c.large ? s.fuente_15 : s.fuente_8;
    const rt::Font p = s.fuente_20;
    // Each piece comes before its number, or the sprite would cover the text. The prompt is
    // expected twice at the same point. The red example reads 5 because the first second has not
    // passed.
    const std::vector<op_view> want = {
        {"sprite:spr_tutorial:0", 240, 400},
        {"text:" + s.lang_tocar_para_empezar, 240, 680, p},
        {"text:" + s.lang_tocar_para_empezar, 240, 680, p},
        {"text:" + s.lang_tuto_00A, 240, 140, f},
        {"text:" + s.lang_tuto_00B, 240, 170, f},
        {"text:" + s.lang_tuto_01, 240, 220, f},
        {"sprite:spr_pieza_numeros:0", 140, 280},
        {"text:1", 140, 280, f},
        {"sprite:spr_pieza_numeros:0", 240, 280},
        {"text:2", 240, 280, f},
        {"sprite:spr_pieza_numeros:0", 340, 280},
        {"text:3", 340, 280, f},
        {"sprite:spr_mas_igual:0", 190, 280},
        {"sprite:spr_mas_igual:1", 290, 280},
        {"text:" + s.lang_tuto_02, 240, 330, f},
        {"sprite:spr_pieza_solida:0", 240, 380},
        {"text:" + s.lang_tuto_03, 240, 420, f},
        {"sprite:spr_pieza_rainbow:0", 240, 470},
        {"text:5", 240, 470, f},
        {"text:" + s.lang_tuto_04, 240, 510, f},
        {"sprite:spr_pieza_multiple:0", 240, 560},
        {"text:x2", 240, 560, f},
    };
    EXPECT_EQ(card_ops(m), want);

    // Hidden prompt for the next half second; everything else the same.
    m.idle(30);
    // This is frame 31: 31 / 30 = 1 is odd, so the prompt is hidden, while the red number is still
    // 5 because it first turns at frame 60.
    auto hidden = card_ops(m);
    auto expected = want;
    // Drops indexes 1 and 2, the two prompt rows right after the card's picture.
    expected.erase(expected.begin() + 1, expected.begin() + 3);
    EXPECT_EQ(hidden, expected);
}

INSTANTIATE_TEST_SUITE_P(Languages, TutorialDraw,
                         ::testing::Values(font_case{"English", 0, false},
                                           font_case{"Russian", 7, true},
                                           font_case{"Turkish", 6, false},
                                           font_case{"Japanese", 9, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Tutorial, TheCardIsDrawnAboveTheBlocks) {
    BoardRun m{with_card()};
    m.idle();
    const auto& ops = m.s().draw().ops;
    // Starting `card` at ops.size() marks it as not found, which the ASSERT_LT below catches.
    std::size_t last_block = 0, card = ops.size();
    for (std::size_t i = 0; i < ops.size(); ++i)
        if (auto* s = std::get_if<rt::SpriteOp>(&ops[i])) {
            if (s->name == "spr_tutorial") card = i;
            // The card's own example pieces use this sprite as well, at y 280. Without the test
            // for y 750 they would count as board blocks drawn after the card.
            if (s->name == "spr_pieza_numeros" && s->y == 750) last_block = i;
        }
    ASSERT_LT(card, ops.size());
    EXPECT_LT(last_block, card);
}

// On the real level screen: every level start, a replay included, puts the card up again over
// the background and the HUD, and every dismissal asks for one more interstitial preload.
TEST(Tutorial, EveryLevelStartShowsTheCardAgain) {
    ScenarioOptions o;
    o.start = "nivel_100";
    o.set = {{"nivel", "101"}};
    Scenario s{4, {}, o};
    auto loads = [&] {
        std::size_t n = 0;
        for (auto& e : s.all_events("ads"))
            if (e.str("call") == "load_interstitial") ++n;
        return n;
    };
    // A release with no press before it, which is enough to dismiss the card.
    rt::InputFrame up;
    up.released = true;
    up.x = 240;
    up.y = 400;
    // Round 2 runs on the restarted screen, so it repeats the checks for a replay.
    for (int round = 1; round <= 2; ++round) {
        s.step(rt::InputFrame{});
        ASSERT_EQ(s.find("tutorial").size(), 1u) << round;
        EXPECT_EQ(s.state().bloqueo, 0);
        const auto& ops = s.draw().ops;
        std::size_t background = ops.size(), card = ops.size();
        for (std::size_t i = 0; i < ops.size(); ++i)
            if (auto* sp = std::get_if<rt::SpriteOp>(&ops[i])) {
                if (sp->name == "spr_fondo_nivel") background = i;
                if (sp->name == "spr_tutorial") card = i;
            }
        ASSERT_LT(background, ops.size());
        ASSERT_LT(card, ops.size());
        EXPECT_LT(background, card);
        s.step(up);
        EXPECT_TRUE(s.find("tutorial").empty());
        EXPECT_EQ(s.state().bloqueo, 1);
        // The count runs across the restart: 1 after the first round, 2 after the second.
        EXPECT_EQ(loads(), static_cast<std::size_t>(round));
        s.world().restart_screen();  // the replay of the same level
        s.step(rt::InputFrame{});
    }
}

}  // namespace
}  // namespace sumfall::test
