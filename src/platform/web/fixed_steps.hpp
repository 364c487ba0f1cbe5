// The page's pacing: animation frames come at the display's rate (60, 90, 120 Hz, or slower
// when the phone is busy); the game steps at 60 Hz whatever they are.
#pragma once

#include <algorithm>

namespace sumfall::platform::web {

class FixedSteps {
public:
    static constexpr double step_ms = 1000.0 / 60;
    // After a stall (a busy phone, a debugger) a few steps, not the whole backlog.
    static constexpr int max_steps = 5;

    // The steps that the time since the last animation frame asks for; the first frame of a
    // run (and the first after a pause) runs one.
    int steps(double now_ms) {
        if (last_ms_ < 0) last_ms_ = now_ms - step_ms;
        backlog_ms_ = std::min(backlog_ms_ + std::max(0.0, now_ms - last_ms_), max_steps * step_ms);
        last_ms_ = now_ms;
        int n = 0;
        // A hair of slack, so frames a shade faster than 60 Hz still step every time.
        while (backlog_ms_ >= step_ms - slack_ms) {
            backlog_ms_ -= step_ms;
            ++n;
        }
        backlog_ms_ = std::max(backlog_ms_, -slack_ms);
        return n;
    }

    // A hidden tab runs nothing; coming back it goes on where it was, without a backlog.
    void pause() { last_ms_ = -1, backlog_ms_ = 0; }

private:
    static constexpr double slack_ms = 0.5;
    double last_ms_ = -1, backlog_ms_ = 0;
};

}  // namespace sumfall::platform::web
