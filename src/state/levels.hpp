// Level ids: level n of world w is w * 100 + n, the form GameState's nivel and mundo_nn hold.
#pragma once

#include <algorithm>
#include <optional>

namespace sumfall {

inline constexpr int world_count = 12;
inline constexpr int levels_per_world = 18;

constexpr int level_id(int world, int n) { return world * 100 + n; }
constexpr int first_level(int world) { return level_id(world, 1); }

// The number of level `id` within `world`, wide enough for any id a player's --set can give.
constexpr long long level_in_world(long long id, int world) { return id - 100LL * world; }

// The world whose level screen plays `id`: 101..199 → 1, ..., 1201..1299 → 12; nothing for a
// whole hundred or an id outside.
constexpr std::optional<int> world_of_level(int id) {
    if (id <= 100 || id >= 1300 || id % 100 == 0) return std::nullopt;
    return id / 100;
}

// The world an id belongs to, kept within 1..12, for rules that need some world whatever the id.
constexpr int nearest_world(int id) { return std::clamp(id / 100, 1, world_count); }

}  // namespace sumfall
