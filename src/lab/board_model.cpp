// The board model: a settled game read into the grid, its legal pushes, and a push played out
// as merge, orders, move, red re-draws, fall and refill.
#include "lab/board_model.hpp"

#include <algorithm>
#include <cmath>

#include "play/blocks.hpp"

namespace sumfall::lab {

namespace {

using play::BlockKind;
using play::BlockType;

// The table's rows, by type, copied once where the model's inner loops reach them cheaply.
const std::array<play::BlockKind, play::block_kind_count>& kinds() {
    static const std::array<play::BlockKind, play::block_kind_count> table = play::block_kinds();
    return table;
}
const BlockKind& kind_of(BlockType t) { return kinds()[static_cast<std::size_t>(t)]; }
// The row a block of each row turns into when it absorbs: its kind in the plain look.
BlockType plain_of(BlockType t) {
    static const auto table = [] {
        std::array<BlockType, play::block_kind_count> out{};
        for (const BlockKind& k : play::block_kinds())
            out[static_cast<std::size_t>(k.type)] =
                play::find_block_kind(k.name, play::spr_pieza_numeros)->type;
        return out;
    }();
    return table[static_cast<std::size_t>(t)];
}

struct Step {
    int dc, dr;
};
constexpr Step step_of(Direction d) {
    switch (d) {
        case Direction::right:
            return {1, 0};
        case Direction::left:
            return {-1, 0};
        case Direction::down:
            return {0, -1};
        case Direction::up:
            return {0, 1};
    }
    return {0, 0};
}

// A draw of 1..100 by multiply and shift: the bias of 100 in 2^32 does not show, and a search
// makes millions of these.
int percent(rt::Random& random) {
    return static_cast<int>(((random.next() >> 32) * 100) >> 32) + 1;
}

// Whether a finger can make each push of each cell, worked out once from the game's bounds.
const std::array<std::array<bool, 4>, BoardModel::cell_count>& pushes_within_bounds() {
    static const auto table = [] {
        std::array<std::array<bool, 4>, BoardModel::cell_count> t{};
        for (int c = 0; c < play::column_count; ++c)
            for (int r = 0; r < row_count; ++r)
                for (std::size_t d = 0; d < directions.size(); ++d)
                    t[static_cast<std::size_t>(c * row_count + r)][d] =
                        push_within_bounds(play::column_x(c), row_y(r), directions[d]);
        return t;
    }();
    return table;
}

// The row of the table that a block of the world's mix becomes, with its value.
Cell from_mix(int world, rt::Random& random) {
    const play::MixResult m = play::world_mix(world, percent(random));
    switch (m.outcome) {
        case play::Outcome::plain:
            return {BlockType::numeros, static_cast<std::uint8_t>(m.value)};
        case play::Outcome::multiplier:
            return {BlockType::multiple, static_cast<std::uint8_t>(m.value)};
        case play::Outcome::red:
            return {BlockType::rainbow, static_cast<std::uint8_t>(play::red_value_of(percent(random)))};
        case play::Outcome::solid:
            break;
    }
    return {BlockType::solida, 0};
}

}  // namespace

const BlockKind& BoardModel::kind(BlockType t) { return kind_of(t); }

Move move_of(const Push& p) { return {play::column_x(p.column), row_y(p.row), p.direction}; }

std::optional<BoardModel> BoardModel::from_board(const Board& board, int world) {
    BoardModel m;
    m.world_ = world;
    m.orders_ = board.orders;
    m.moves_ = board.contadores;
    std::array<bool, cell_count> filled{};
    for (const BoardBlock& b : board.blocks) {
        const double c = (b.x - play::half_cell) / play::cell, r = (bottom_y - b.y) / play::cell;
        if (c != std::floor(c) || r != std::floor(r) || c < 0 || c >= play::column_count ||
            r < 0 || r >= row_count)
            return std::nullopt;
        const play::BlockKind* row = play::find_block_kind(b.kind, b.spr);
        if (!row) return std::nullopt;
        const int ci = static_cast<int>(c), ri = static_cast<int>(r);
        auto& f = filled[static_cast<std::size_t>(ci * row_count + ri)];
        if (f) return std::nullopt;
        f = true;
        m.at(ci, ri) = {row->type,
                        static_cast<std::uint8_t>(row->has_value ? std::clamp(b.numero, 0, 255) : 0)};
    }
    if (!std::all_of(filled.begin(), filled.end(), [](bool f) { return f; })) return std::nullopt;
    return m;
}

int BoardModel::open_count() const {
    int n = 0;
    for (const BoardOrder& o : orders_)
        if (o.count > 0) n += o.count;
    return n;
}

bool BoardModel::legal(const Push& p) const {
    if (!kind_of(at(p.column, p.row).type).draggable) return false;
    if (!pushes_within_bounds()[static_cast<std::size_t>(p.column * row_count + p.row)]
                              [static_cast<std::size_t>(p.direction)])
        return false;
    const Step s = step_of(p.direction);
    const int c = p.column + s.dc, r = p.row + s.dr;
    if (c < 0 || c >= play::column_count || r < 0 || r >= row_count) return false;
    const BlockKind& target = kind_of(at(c, r).type);
    return !target.stops_push && target.merge;
}

void BoardModel::legal_pushes(std::vector<Push>& out) const {
    out.clear();
    for (int c = 0; c < play::column_count; ++c)
        for (int r = 0; r < row_count; ++r) {
            if (!kind_of(at(c, r).type).draggable) continue;
            for (Direction d : directions) {
                const Push p{static_cast<std::int8_t>(c), static_cast<std::int8_t>(r), d};
                if (legal(p)) out.push_back(p);
            }
        }
}

void BoardModel::push(const Push& p, rt::Random& random, std::array<bool, cell_count>* redrawn) {
    const Step s = step_of(p.direction);
    const int tc = p.column + s.dc, tr = p.row + s.dr;
    const Cell pushed = at(p.column, p.row);
    Cell& target = at(tc, tr);
    const BlockKind& target_kind = kind_of(target.type);

    // The resting neighbour absorbs the pushed block and takes the plain look.
    const int merged = std::min(
        target_kind.merge(target.value, pushed.value, kind_of(pushed.type)),
        play::value_cap);
    target.value = static_cast<std::uint8_t>(merged);
    target.type = plain_of(target.type);
    for (BoardOrder& o : orders_)
        if (merged == o.target && o.count != 0) --o.count;
    --moves_;

    // The pushed block's column closes up; the red blocks still in the red look draw anew; a
    // new block falls in at the top.
    Cell* column = &cells_[static_cast<std::size_t>(p.column * row_count)];
    std::copy(column + p.row + 1, column + row_count, column + p.row);
    column[row_count - 1] = {BlockType::solida, 0};
    if (redrawn) redrawn->fill(false);
    const auto& table = kinds();
    for (std::size_t i = 0; i < cells_.size(); ++i)
        if (table[static_cast<std::size_t>(cells_[i].type)].redraws) {
            cells_[i].value = static_cast<std::uint8_t>(play::red_value_of(percent(random)));
            if (redrawn) (*redrawn)[i] = true;
        }
    column[row_count - 1] = from_mix(world_, random);
    if (redrawn) (*redrawn)[static_cast<std::size_t>(p.column * row_count + row_count - 1)] = true;
}

}  // namespace sumfall::lab
