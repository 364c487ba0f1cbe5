// The page's pacing: 60 game steps a second whatever the display's rate, a stall never races.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/web/fixed_steps.hpp"

namespace {

using sumfall::platform::web::FixedSteps;

// Steps over `seconds` of animation frames every `interval_ms`, `jitter_ms` early and late in
// turn, as a display's frames come.
int steps_over(double interval_ms, double seconds, double jitter_ms = 0) {
    FixedSteps pacing;
    int steps = 0;
    const int frames = static_cast<int>(std::lround(seconds * 1000 / interval_ms));
    for (int i = 0; i <= frames; ++i)
        steps += pacing.steps(1000 + i * interval_ms + (i % 2 ? jitter_ms : -jitter_ms));
    return steps;
}

TEST(WebPacing, SixtyStepsASecondAtEveryDisplayRate) {
    struct Case {
        const char* display;
        double interval_ms, jitter_ms;
    };
    for (const Case& c :
         {Case{"60 Hz", 1000.0 / 60, 0}, Case{"120 Hz", 1000.0 / 120, 0},
          Case{"90 Hz", 1000.0 / 90, 0}, Case{"144 Hz", 1000.0 / 144, 0},
          Case{"30 Hz", 1000.0 / 30, 0}, Case{"60 Hz, jittery", 1000.0 / 60, 1.5}}) {
        const int steps = steps_over(c.interval_ms, 10, c.jitter_ms);
        EXPECT_NEAR(steps, 601, 1) << c.display;  // the first frame steps once, then 60 a second
    }
}

TEST(WebPacing, EveryFrameOfASixtyHertzDisplayStepsOnceDespiteJitter) {
    FixedSteps pacing;
    for (int i = 0; i < 600; ++i) {
        const double now = 1000 + i * (1000.0 / 60) + (i % 2 ? 1.2 : -1.2);
        ASSERT_EQ(pacing.steps(now), 1) << "frame " << i;
    }
}

TEST(WebPacing, AStallRunsAFewStepsAndAPauseNone) {
    FixedSteps pacing;
    pacing.steps(1000);
    EXPECT_EQ(pacing.steps(3000), FixedSteps::max_steps);  // two seconds stalled
    EXPECT_EQ(pacing.steps(3000 + 1000.0 / 60), 1);
    pacing.pause();  // the tab hidden for a minute
    EXPECT_EQ(pacing.steps(63000), 1);
    EXPECT_EQ(pacing.steps(63000 + 1000.0 / 60), 1);
    EXPECT_EQ(pacing.steps(63000 + 1000.0 / 60), 0);  // the same frame time again
}

}  // namespace
