// Synthesised sounds: present, short, soft, silent at both ends, deterministic.
#include "platform/synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace sumfall::platform {
namespace {

// The names that the shape and repeatability tests loop over; a sound left out of this list gets
// neither check.
constexpr const char* game_sounds[] = {"sound_click", "sound_juntar", "sound_final_stage",
                                       "sound_derrota"};

// Largest magnitude in the half-open range from..to, so an empty range gives 0. Widening to int
// lets a sample of -32768 count as 32768, which 16 bits cannot hold.
int peak(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    int top = 0;
    for (std::size_t i = from; i < to; ++i) top = std::max(top, std::abs(static_cast<int>(s[i])));
    return top;
}

TEST(SynthTest, EverySoundIsShortSoftAndStartsAndEndsInSilence) {
    for (int rate : {22050, 44100, 48000}) {
        for (const char* name : game_sounds) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(rate));
            ASSERT_TRUE(has_sound(name));
            const Pcm pcm = synthesize(name, rate);
            EXPECT_EQ(pcm.sample_rate, rate);
            // Must be an ASSERT: front() and back() below are undefined on an empty vector.
            ASSERT_FALSE(pcm.samples.empty());
            // At most one and a half seconds: 66150 samples at 44100.
            EXPECT_LE(pcm.samples.size(), static_cast<std::size_t>(1.5 * rate));
            const int top = peak(pcm.samples, 0, pcm.samples.size());
            // With the next check, this keeps the peak between 1639 and 19660.
            EXPECT_LT(top, 0.6 * 32767);
            EXPECT_GT(top, 0.05 * 32767) << "audible";
            // both ends ramp from and to silence: no click when a sound starts or stops
            EXPECT_EQ(pcm.samples.front(), 0);
            EXPECT_EQ(pcm.samples.back(), 0);
            // About 0.2 ms; integer division gives 4, 8 and 9 samples for the three rates.
            const auto edge = static_cast<std::size_t>(rate / 5000);
            EXPECT_LT(peak(pcm.samples, 0, edge), 0.05 * 32767);
            EXPECT_LT(peak(pcm.samples, pcm.samples.size() - edge, pcm.samples.size()),
                      0.05 * 32767);
        }
    }
}

TEST(SynthTest, ClickIsAFewMillisecondsAndMergePopAboutASeventhOfASecond) {
    // 30 ms, which is 1323 samples; the pop below must lie between 4410 and 8820.
    EXPECT_LE(synthesize("sound_click", 44100).samples.size(), 44100u * 30 / 1000);
    const auto pop = synthesize("sound_juntar", 44100).samples.size();
    EXPECT_GE(pop, 44100u * 100 / 1000);
    EXPECT_LE(pop, 44100u * 200 / 1000);
}

TEST(SynthTest, SameInputGivesTheSameSamples) {
    for (const char* name : game_sounds) {
        // Two separate calls are compared sample by sample, so state carried from one to the next
        // would show.
        EXPECT_EQ(synthesize(name, 44100).samples, synthesize(name, 44100).samples) << name;
    }
}

TEST(SynthTest, UnknownNamesAndBadRatesThrow) {
    EXPECT_FALSE(has_sound("sound_missing"));
    EXPECT_FALSE(has_sound(""));
    EXPECT_FALSE(has_sound("SOUND_CLICK"));
    EXPECT_THROW(synthesize("sound_missing", 44100), std::invalid_argument);
    EXPECT_THROW(synthesize("", 44100), std::invalid_argument);
    // The name is a known one here, so only the rate can cause the throw.
    EXPECT_THROW(synthesize("sound_click", 0), std::invalid_argument);
    EXPECT_THROW(synthesize("sound_click", -44100), std::invalid_argument);
}

}  // namespace
}  // namespace sumfall::platform
