// The rule that spreads a frame's pointer actions so that each edge is seen where it happened.
#include "platform/pointer_frames.hpp"

namespace sumfall::platform {

bool PointerFrames::apply(const PointerAction& a, rt::InputFrame& in) const {
    switch (a.kind) {
        case PointerKind::move:
            // The press keeps its own point for its frame.
            if (in.pressed) return false;
            break;
        case PointerKind::press:
            if (in.released && !taps_in_one_frame_) return false;
            in.pressed = in.held = true;
            break;
        case PointerKind::release:
            if (in.pressed && !taps_in_one_frame_) return false;
            in.released = true;
            in.held = false;
            break;
    }
    in.x = a.x;
    in.y = a.y;
    in.window_y = a.window_y;
    return true;
}

void PointerFrames::start_frame(rt::InputFrame& in) {
    in.pressed = in.released = false;
    while (!waiting_.empty() && apply(waiting_.front(), in)) waiting_.pop_front();
}

void PointerFrames::add(const PointerAction& a, rt::InputFrame& in) {
    if (!waiting_.empty() || !apply(a, in)) waiting_.push_back(a);
}

}  // namespace sumfall::platform
