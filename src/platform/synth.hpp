// The game's sounds, synthesised in code: short, soft mono clips rendered at any sample rate.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace sumfall::platform {

struct Pcm {
    int sample_rate;
    std::vector<std::int16_t> samples;  // mono
};

// Renders the named sound (sound_click, sound_juntar, sound_final_stage, sound_derrota).
// The same name and rate always give the same samples. Throws std::invalid_argument for
// an unknown name or a sample rate outside 1..384000.
Pcm synthesize(std::string_view name, int sample_rate);

bool has_sound(std::string_view name);

}  // namespace sumfall::platform
