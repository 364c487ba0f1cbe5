// One frame of decoded input: the pointer, the device keys and the network status.
#pragma once

#include <array>
#include <cstddef>

namespace sumfall::rt {

enum class Key : std::size_t { home, menu, back, f1, f2, count };

struct InputFrame {
    bool pressed = false;     // the pointer went down in this frame
    bool held = false;        // the pointer is down in this frame
    bool released = false;    // the pointer went up in this frame
    double x = 0, y = 0;      // pointer position, view-relative units (0..480, 0..800)
    double window_y = 0;      // the window pointer's y, window units (for scrolling)
    double window_scale = 1;  // window units per view unit (1 when headless)
    double wheel = 0;         // view units the wheel moves the content down, as a drag would
    std::array<bool, static_cast<std::size_t>(Key::count)> key_pressed{};
    std::array<bool, static_cast<std::size_t>(Key::count)> key_released{};
    bool online = true;

    bool key_down(Key k) const { return key_pressed[static_cast<std::size_t>(k)]; }
    bool key_up(Key k) const { return key_released[static_cast<std::size_t>(k)]; }
};

}  // namespace sumfall::rt
