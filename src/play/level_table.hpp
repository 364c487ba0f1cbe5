// The level table: orders and move budget of each of the 216 levels, built into the game.
#pragma once

#include <array>
#include <optional>

#include "state/levels.hpp"

namespace sumfall::play {

// One order: merge results of `target` wanted `count` more times; an empty slot is 0, 0.
struct Order {
    int target = 0;
    int count = 0;
    friend bool operator==(const Order&, const Order&) = default;
};

// Order slots 1..5 and the move budget of one level.
struct LevelRecord {
    std::array<Order, 5> orders{};
    int moves = 0;
    friend bool operator==(const LevelRecord&, const LevelRecord&) = default;
};

// Level n (1..18) of world w (1..12), or nothing outside the table.
std::optional<LevelRecord> find_level(int world, int n);

}  // namespace sumfall::play
