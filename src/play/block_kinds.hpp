// The block kinds in play, one row per kind and look: what the board, the lab and the tests
// know of a block. A kind with a merge of its own is a row here and a merge function.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "runtime/world.hpp"
#include "state/block_looks.hpp"

namespace sumfall::play {

using looks::spr_pieza_multiple;
using looks::spr_pieza_numeros;
using looks::spr_pieza_rainbow;
using looks::spr_pieza_solida;

// The rows of the table, in its order.
enum class BlockType { numeros, multiple, rainbow, rainbow_plain, solida };
inline constexpr std::size_t block_kind_count = 5;

// No value grows past this.
inline constexpr int value_cap = 99;

struct BlockKind;
// The value a resting block of `self` holds after absorbing `theirs`, pushed into it by a
// block of `other`; before the cap.
using MergeFunction = int (*)(int own, int theirs, const BlockKind& other);

struct BlockKind {
    BlockType type;
    std::string_view name;  // the entity's kind
    std::string_view look;  // the image it is drawn with (a number block's `spr`)
    std::string_view label; // short name in the lab's and the tests' output
    bool draggable;         // a finger may push it
    bool stops_push;        // a push toward it does nothing
    bool has_value;         // drawn with a number; merges when touched
    bool redraws;           // takes a new red value after every merge on the board
    MergeFunction merge;    // null when it never merges
    // Makes a block of this row at (x, y) with `value` (ignored without one), skipping the
    // world's mix.
    rt::Entity& (*make)(rt::World& world, double x, double y, int value);
};

int merge_sum(int own, int theirs, const BlockKind& other);
int merge_product(int own, int theirs, const BlockKind& other);
// Adds, unless the block pushed in multiplies (the multiplier look).
int merge_red(int own, int theirs, const BlockKind& other);

const std::array<BlockKind, block_kind_count>& block_kinds();
inline const BlockKind& block_kind(BlockType t) {
    return block_kinds()[static_cast<std::size_t>(t)];
}
// The row of an entity kind in a look; the kind's first row for a look it has no row of; null
// for a kind that is no block.
const BlockKind* find_block_kind(std::string_view name, std::string_view look);
// Whether `name` is the kind of a block of the board.
bool is_block_kind(std::string_view name);
// The distinct kind names of the table, and those that stop a push.
rt::KindSet every_block(rt::World& world);
rt::KindSet push_stopping_blocks(rt::World& world);

}  // namespace sumfall::play
