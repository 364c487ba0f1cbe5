// The board at rest as a grid, and what a push does to it, without running frames: the cheap
// stand-in for the game that the search players think on.
//
// At rest every column is full (its spawner refills it), so a push always meets the block
// beside it: the pushed block merges into that neighbour, its column closes up and a new block
// from the world's mix falls in at the top. The rules come from the game's tables (the board's
// geometry, the block kinds, the world's mix); tests/lab/board_model_test.cpp holds the model
// to the game push by push.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "lab/lab_game.hpp"
#include "play/block_kinds.hpp"
#include "play/board.hpp"
#include "runtime/random.hpp"

namespace sumfall::lab {

// The y a block rests at on the floor, and how many blocks a full column holds: the fall from
// the spawner's row in steps of the fall speed, and a top block that keeps the spawner idle.
inline constexpr double bottom_y =
    play::spawner_y +
    play::fall_speed * (static_cast<int>((play::floor_y - play::spawner_y) / play::fall_speed) + 1);
constexpr int count_rows() {
    int r = 0;
    while (bottom_y - play::cell * r >= play::spawner_y + play::cell) ++r;
    return r + 1;
}
inline constexpr int row_count = count_rows();
constexpr double row_y(int row) { return bottom_y - play::cell * row; }  // row 0 at the bottom

struct Cell {
    play::BlockType type = play::BlockType::solida;
    std::uint8_t value = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// A push of the block in a cell.
struct Push {
    std::int8_t column = 0, row = 0;
    Direction direction = Direction::right;
    friend bool operator==(const Push&, const Push&) = default;
};
Move move_of(const Push& p);

class BoardModel {
public:
    static constexpr int cell_count = play::column_count * row_count;

    // The row of the table of block kinds, by a lookup cheap enough for a search's inner loop.
    static const play::BlockKind& kind(play::BlockType t);

    // The settled board of a game; nothing when its blocks do not fill the grid.
    static std::optional<BoardModel> from_board(const Board& board, int world);

    Cell& at(int column, int row) {
        return cells_[static_cast<std::size_t>(column * row_count + row)];
    }
    const Cell& at(int column, int row) const {
        return cells_[static_cast<std::size_t>(column * row_count + row)];
    }
    const std::array<BoardOrder, 5>& orders() const { return orders_; }
    int moves_left() const { return moves_; }
    int world() const { return world_; }
    int open_count() const;
    bool won() const { return open_count() == 0; }
    bool lost() const { return !won() && moves_ <= 0; }
    bool over() const { return won() || lost(); }

    // The pushes a finger can make, by column, row, then right, left, down, up.
    void legal_pushes(std::vector<Push>& out) const;
    bool legal(const Push& p) const;
    // Plays a legal push: the merge, the orders and the move it spends, the red re-draws and
    // the refill, drawn from `random`. `redrawn`, when given, marks the cells whose values
    // were drawn anew (the refilled top and every red block in the red look).
    void push(const Push& p, rt::Random& random, std::array<bool, cell_count>* redrawn = nullptr);

    friend bool operator==(const BoardModel&, const BoardModel&) = default;

private:
    std::array<Cell, cell_count> cells_{};
    std::array<BoardOrder, 5> orders_{};
    int moves_ = 0;
    int world_ = 1;
};

}  // namespace sumfall::lab
