// The board's geometry: eight columns of 60-unit cells, the spawners' row and the floor.
#pragma once

namespace sumfall::play {

inline constexpr int column_count = 8;
inline constexpr double cell = 60;
inline constexpr double half_cell = cell / 2;

// Centre x of column i (0..7), and the row where each column's spawner stands.
constexpr double column_x(int i) { return half_cell + cell * i; }
inline constexpr double spawner_y = 220;

// Past this y a block falls no further: it stands on the floor. It falls fall_speed a frame.
inline constexpr double floor_y = 745;
inline constexpr double fall_speed = 10;

// A drag: the pointer this far past a held block's centre pushes it, adding push_speed a frame
// that way, unless a solid block stands `probe` units off; a block pushes down only above
// push_down_below and up only below push_up_above.
inline constexpr double pull = 40;
inline constexpr double probe = 50;
inline constexpr double push_speed = 5;
inline constexpr double push_down_below = 750;
inline constexpr double push_up_above = 300;

}  // namespace sumfall::play
