// The board's geometry: eight columns of 60-unit cells, the spawners' row and the floor.
#pragma once

namespace sumfall::play {

inline constexpr int column_count = 8;
inline constexpr double cell = 60;
inline constexpr double half_cell = cell / 2;

// Centre x of column i (0..7), and the row where each column's spawner stands.
constexpr double column_x(int i) { return half_cell + cell * i; }
inline constexpr double spawner_y = 220;

// Past this y a block falls no further: it stands on the floor.
inline constexpr double floor_y = 745;

}  // namespace sumfall::play
