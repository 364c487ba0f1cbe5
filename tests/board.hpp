// A hand-built board for block tests: a test-only screen with blocks at exact spots, exact
// values and looks, optional spawners and card, and a pointer driven frame by frame.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "play/blocks.hpp"
#include "play/tutorial.hpp"
#include "scenario.hpp"

namespace sumfall::test {

using play::BlockType;  // a row of the table of block kinds

struct BoardBlock {
    BlockType type;
    double x, y;
    int numero = 1;
    double hspeed = 0;  // a block already sliding
};

struct Board {
    std::vector<BoardBlock> blocks = {};
    std::vector<double> spawners = {};  // x of a spawner at y 220
    bool card = false;  // put up the tutorial card and lock dragging, as a level does
    std::vector<std::pair<std::string, std::string>> set = {};  // GameState fields
};

inline constexpr const char* board_screen = "test_board";

// Builds the blocks of `t` on the current screen.
inline void place(rt::World& w, const Board& t) {
    for (const BoardBlock& b : t.blocks) {
        rt::Entity& e = play::block_kind(b.type).make(w, b.x, b.y, b.numero);
        e.hspeed = b.hspeed;
    }
}

// A board scenario: drags unlocked (bloqueo 1) and ten moves unless `t.set` says otherwise.
class BoardRun {
public:
    explicit BoardRun(Board t, std::uint64_t seed = 1) : s_(seed, {}, options(std::move(t))) {}

    Scenario& s() { return s_; }
    GameState& state() { return s_.state(); }

    // One frame each: the pointer goes down, stays down at a point, goes up, or stays up.
    void press(double x, double y) { frame(true, true, false, x, y); }
    void hold(double x, double y) { frame(false, true, false, x, y); }
    void release(double x, double y) { frame(false, false, true, x, y); }
    void idle(int frames = 1) {
        for (int i = 0; i < frames; ++i) frame(false, false, false, x_, y_);
    }

    // The live number block whose position is (x, y), or null.
    play::ValueBlock* at(double x, double y) {
        play::ValueBlock* found = nullptr;
        s_.world().each_of<play::ValueBlock>([&](play::ValueBlock& v) {
            if (v.x() == x && v.y() == y) found = &v;
        });
        return found;
    }
    std::vector<play::ValueBlock*> value_blocks() {
        std::vector<play::ValueBlock*> out;
        s_.world().each_of<play::ValueBlock>([&](play::ValueBlock& v) { out.push_back(&v); });
        return out;
    }
    // Every live block of the board's kinds standing in the column at x, top to bottom order
    // of creation.
    std::vector<rt::Entity*> column(double x) {
        std::vector<rt::Entity*> out;
        s_.world().each([&](rt::Entity& e) {
            if (play::is_block_kind(e.kind()) && e.x() == x)
                out.push_back(&e);
        });
        return out;
    }
    std::size_t count(std::string_view kind) { return s_.world().count(kind); }
    // Events of the latest frame of one type.
    std::vector<rt::Event> events(std::string_view type) {
        std::vector<rt::Event> out;
        for (auto& e : s_.events())
            if (e.type == type) out.push_back(e);
        return out;
    }

private:
    static ScenarioOptions options(Board t) {
        ScenarioOptions o;
        o.start = board_screen;
        o.set = {{"nivel", "101"}, {"bloqueo", "1"}, {"contadores", "10"}};
        for (auto& kv : t.set) o.set.push_back(kv);
        o.before_launch = [t](Game& g) {
            g.world.add_screen(board_screen, [t](rt::World& w) {
                auto& game = static_cast<Game&>(w.owner());
                if (t.card) {
                    w.create<play::tutorial>(0, 0);
                    game.state.bloqueo = 0;
                }
                place(w, t);
                for (double x : t.spawners) w.create<play::crear_piezas>(x, 220);
            });
        };
        return o;
    }
    void frame(bool pressed, bool held, bool released, double x, double y) {
        x_ = x;
        y_ = y;
        s_.step(pointer(x, y, pressed, held, released));
    }

    double x_ = 0, y_ = 0;
    Scenario s_;
};

}  // namespace sumfall::test
