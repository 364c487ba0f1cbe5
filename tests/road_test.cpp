// The whole road of one level, headless: title, world 1, level 101 won by pushing blocks,
// the victory, and back to the world selection with level 102 open.
//
// A small player reads the board and pushes one block into a neighbour each move; the input
// it plays is kept as script lines, printed when a step fails, to replay the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "nav_helpers.hpp"
#include "play/blocks.hpp"
#include "screens/level_selection.hpp"
#include "screens/world_selection.hpp"

namespace sumfall::test {
namespace {

class Player {
public:
    explicit Player(Scenario& s) : s_(s) {}

    void idle(int frames = 1) {
        for (int i = 0; i < frames; ++i) frame();
    }
    void press(double x, double y) {
        at(x, y);
        in_.pressed = in_.held = true;
        log("press", x, y);
        frame();
    }
    void move(double x, double y) {
        at(x, y);
        log("move", x, y);
        frame();
    }
    void release(double x, double y) {
        at(x, y);
        in_.held = false;
        in_.released = true;
        log("release", x, y);
        frame();
    }
    void tap(double x, double y) {
        press(x, y);
        release(x, y);
    }
    const std::string& script() const { return script_; }

private:
    void at(double x, double y) {
        in_.x = x;
        in_.y = in_.window_y = y;
    }
    void log(const char* what, double x, double y) {
        std::ostringstream line;
        line << s_.frame() + 1 << ' ' << what << ' ' << x << ' ' << y << '\n';
        script_ += line.str();
    }
    void frame() {
        s_.step(in_);
        in_.pressed = in_.released = false;
    }

    Scenario& s_;
    rt::InputFrame in_;
    std::string script_;
};

// The board's plain blocks by cell (column 0..7, row counted up from the bottom row).
using Cell = std::pair<int, int>;

std::map<Cell, play::pieza_numeros*> plain_blocks(Scenario& s) {
    std::map<Cell, play::pieza_numeros*> cells;
    s.world().each_of<play::pieza_numeros>([&](play::pieza_numeros& b) {
        if (b.spr != play::spr_pieza_numeros) return;
        const int col = static_cast<int>((b.x() - 30) / 60 + 0.5);
        const int row = static_cast<int>((750 - b.y()) / 60 + 0.5);
        cells[{col, row}] = &b;
    });
    return cells;
}

bool board_at_rest(Scenario& s) {
    bool rest = true;
    s.world().each_of<play::Block>(
        [&](play::Block& b) { rest = rest && b.hspeed == 0 && b.vspeed == 0; });
    return rest;
}

// One push: the block to drag and the direction (dx, dy) toward the block that absorbs it.
struct Push {
    play::pieza_numeros* from;
    int dx, dy;
    int sum;
};

// Prefers a pair that makes an open order, else the largest sum below every target.
std::optional<Push> choose(Scenario& s) {
    GameState& st = s.state();
    int smallest_target = 1 << 30;
    for (int k = 1; k <= 5; ++k)
        if (st.numero_veces(k) > 0) smallest_target = std::min(smallest_target, st.numero_final(k));
    auto makes_order = [&](int v) {
        for (int k = 1; k <= 5; ++k)
            if (st.numero_veces(k) > 0 && st.numero_final(k) == v) return true;
        return false;
    };
    const auto cells = plain_blocks(s);
    std::optional<Push> best;
    int best_score = -1;
    const int dirs[3][2] = {{1, 0}, {-1, 0}, {0, 1}};  // right, left, down (never up)
    for (auto& [cell, from] : cells) {
        for (auto& d : dirs) {
            // Down means toward the bottom row: one row lower.
            const Cell to{cell.first + d[0], cell.second - d[1]};
            auto it = cells.find(to);
            if (it == cells.end()) continue;
            const int sum = from->numero + it->second->numero;
            const int score = makes_order(sum) ? 1000 : (sum < smallest_target ? sum : -1);
            if (score > best_score) {
                best_score = score;
                best = Push{from, d[0], d[1], sum};
            }
        }
    }
    return best;
}

TEST(Road, TitleToAWonLevelAndBackWithTheNextLevelOpen) {
    Scenario s{3};
    Player p{s};
    auto context = [&] { return "played so far:\n" + p.script(); };

    // Title: a tap in the start band.
    ASSERT_EQ(s.screen(), "menu");
    p.idle(10);
    p.tap(240, 400);
    ASSERT_EQ(s.screen(), "seleccion_mundo") << context();

    // World 1's tile.
    p.idle(5);
    p.tap(90, 290);
    ASSERT_EQ(s.screen(), "seleccion_nivel_01") << context();

    // Level 101: the only open button.
    p.idle(5);
    p.tap(40, 200);
    ASSERT_EQ(s.screen(), "nivel_100") << context();
    ASSERT_EQ(s.state().nivel, 101);
    ASSERT_EQ(s.state().numero_final_01, 5);
    ASSERT_EQ(s.state().numero_veces_01, 2);

    // The first release takes the tutorial card away.
    p.idle(20);
    p.tap(240, 100);
    ASSERT_EQ(s.state().bloqueo, 1) << context();

    for (int move = 0; move < 10 && s.screen() == "nivel_100"; ++move) {
        for (int f = 0; f < 300 && !board_at_rest(s); ++f) p.idle();
        p.idle(2);
        const auto push = choose(s);
        ASSERT_TRUE(push.has_value()) << context();
        const double bx = push->from->x(), by = push->from->y();
        const int moves_before = s.state().contadores;
        p.press(bx, by);
        p.move(bx + 100 * push->dx, by + 100 * push->dy);
        for (int f = 0; f < 20 && s.state().contadores == moves_before; ++f) p.idle();
        ASSERT_EQ(s.state().contadores, moves_before - 1) << "no merge on move " << move << "\n"
                                                          << context();
        p.release(bx + 100 * push->dx, by + 100 * push->dy);
    }
    p.idle();
    ASSERT_EQ(s.screen(), "victoria") << context();
    EXPECT_LE(s.state().contadores, 8);  // two merges at least
    EXPECT_EQ(s.state().mundo_01, 102);
    EXPECT_NE(s.save_text().find("102"), std::string::npos);

    // A tap on the victory screen returns to the world selection.
    p.idle(40);
    p.tap(240, 300);
    ASSERT_EQ(s.screen(), "seleccion_mundo") << context();
    EXPECT_EQ(s.world().view_y, 0);  // nivel 101: the first group's offset
    p.idle();
    bool shown = false;
    for (auto& t : nav::texts(s))
        shown = shown || (t.x == 90 && t.y == 290 + 85 && t.text == "5.60 %");
    EXPECT_TRUE(shown);

    // And world 1 has level 102 open, with the marker on it.
    p.tap(90, 290);
    ASSERT_EQ(s.screen(), "seleccion_nivel_01") << context();
    p.idle();
    auto* ctl = s.first_of<screens::seleccion_nivel_nn>();
    EXPECT_EQ(ctl->nvl(1), 1);
    EXPECT_EQ(ctl->nvl(2), 1);
    EXPECT_EQ(ctl->nvl(3), 0);
    auto* marker = s.first_of<screens::seleccion_nivel_aura_nn>();
    EXPECT_EQ(marker->x(), 120);
    EXPECT_EQ(marker->y(), 200);
}

}  // namespace
}  // namespace sumfall::test
