// Pointer actions, in the order they came, put into the game's frames of input so that no
// action hides an edge that came before it in the same frame.
//
// The game reads one position a frame. A press followed by moves within one frame would be
// seen at the last move's point, missing the block under the finger; so a move that follows
// a press waits for the next frame, and everything after it waits too, to keep the order.
// A live pointer's press and release never share a frame either: the later one waits. Every
// platform's input (the window, a replayed script, a browser page) feeds its actions here.
#pragma once

#include <deque>

#include "runtime/input.hpp"

namespace sumfall::platform {

enum class PointerKind { press, move, release };

struct PointerAction {
    PointerKind kind = PointerKind::move;
    double x = 0, y = 0;  // view units
    double window_y = 0;  // window units (scrolling)
};

class PointerFrames {
public:
    // `taps_in_one_frame`: a press and a release may share a frame (a script that says so);
    // otherwise the release waits for the next frame.
    explicit PointerFrames(bool taps_in_one_frame = false)
        : taps_in_one_frame_(taps_in_one_frame) {}

    // Opens the next frame in `in`: clears the pointer's edges (position and held carry over)
    // and puts in the actions that waited, as many as the frame can show.
    void start_frame(rt::InputFrame& in);
    // Puts `a` into the frame `in`, or behind the waiting ones when the frame cannot show it.
    void add(const PointerAction& a, rt::InputFrame& in);
    // Whether actions wait for a later frame.
    bool waiting() const { return !waiting_.empty(); }

private:
    bool apply(const PointerAction& a, rt::InputFrame& in) const;

    std::deque<PointerAction> waiting_;
    bool taps_in_one_frame_;
};

}  // namespace sumfall::platform
