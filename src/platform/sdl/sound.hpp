// How effects share the mixer's channels; the SDL sound service itself is made in sound.cpp.
#pragma once

#include <span>

namespace sumfall::platform::sdl {

inline constexpr int effect_channels = 16;

struct ChannelState {
    bool busy = false;
    int priority = 0;
    unsigned long started = 0;  // play order, to break ties
};

// The channel a new effect of `priority` plays on: a free one if any, else the busy one of
// lowest priority (the oldest among equals) when the new effect's priority is at least as
// high; -1 when every channel holds a more important sound.
int pick_channel(std::span<const ChannelState> channels, int priority);

}  // namespace sumfall::platform::sdl
