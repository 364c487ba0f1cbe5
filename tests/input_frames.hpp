// Pointer input frames for tests that drive a game frame by frame.
#pragma once

#include "runtime/input.hpp"

namespace sumfall::test {

// One frame of pointer input at view-relative (x, y); held follows pressed unless given.
inline rt::InputFrame pointer(double x, double y, bool pressed, bool held, bool released) {
    rt::InputFrame in;
    in.x = x;
    in.y = y;
    in.window_y = y;
    in.pressed = pressed;
    in.held = held;
    in.released = released;
    return in;
}
inline rt::InputFrame pointer(double x, double y, bool pressed, bool released) {
    return pointer(x, y, pressed, pressed, released);
}

}  // namespace sumfall::test
