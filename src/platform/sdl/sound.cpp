// Sound through SDL_mixer: synthesised clips, 16 effect channels shared by priority and one
// music channel that plays one sound at a time. Without an audio device it stays silent.
#include "platform/sdl/sound.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <array>
#include <cstring>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.hpp"
#include "platform/synth.hpp"

namespace sumfall::platform::sdl {

int pick_channel(std::span<const ChannelState> channels, int priority) {
    int victim = -1;
    for (int i = 0; i < static_cast<int>(channels.size()); ++i) {
        const ChannelState& c = channels[static_cast<std::size_t>(i)];
        if (!c.busy) return i;
        if (victim < 0) {
            victim = i;
            continue;
        }
        const ChannelState& v = channels[static_cast<std::size_t>(victim)];
        if (c.priority < v.priority || (c.priority == v.priority && c.started < v.started))
            victim = i;
    }
    if (victim >= 0 && channels[static_cast<std::size_t>(victim)].priority > priority) return -1;
    return victim;
}

namespace {

constexpr int music_channel = effect_channels;  // the one channel after the effects

class SdlSound final : public Sound {
public:
    SdlSound() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        audio_started_ = true;
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) return;
        open_ = true;
        Mix_AllocateChannels(effect_channels + 1);
        Mix_QuerySpec(&rate_, &format_, &channels_);
    }

    ~SdlSound() override {
        if (open_) {
            Mix_HaltChannel(-1);
            for (auto& [name, clip] : clips_) Mix_FreeChunk(clip.chunk);
            Mix_CloseAudio();
        }
        if (audio_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void play(std::string_view name, int priority, bool loop) override {
        Mix_Chunk* chunk = clip(name);
        if (!chunk) return;
        std::array<ChannelState, effect_channels> state;
        for (int i = 0; i < effect_channels; ++i) {
            state[static_cast<std::size_t>(i)] = slots_[static_cast<std::size_t>(i)];
            state[static_cast<std::size_t>(i)].busy = Mix_Playing(i) != 0;
        }
        const int channel = pick_channel(state, priority);
        if (channel < 0) return;
        Mix_HaltChannel(channel);
        if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return;
        slots_[static_cast<std::size_t>(channel)] = {true, priority, ++plays_};
    }

    void play_music(std::string_view name, bool loop) override {
        Mix_Chunk* chunk = clip(name);
        if (!chunk) return;
        Mix_HaltChannel(music_channel);
        Mix_PlayChannel(music_channel, chunk, loop ? -1 : 0);
    }

private:
    struct Clip {
        std::vector<Uint8> data;  // in the device's format; the chunk points into it
        Mix_Chunk* chunk = nullptr;
    };

    // The clip in the device's format, synthesised on first use.
    Mix_Chunk* clip(std::string_view name) {
        if (!open_) return nullptr;
        if (auto it = clips_.find(name); it != clips_.end()) return it->second.chunk;
        if (!has_sound(name)) {
            if (unknown_.emplace(name).second)
                std::cerr << "sumfall: no sound named " << name << "\n";
            return nullptr;
        }
        const Pcm pcm = synthesize(name, rate_);
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, pcm.sample_rate, format_,
                              static_cast<Uint8>(channels_), rate_) < 0)
            return nullptr;
        Clip c;
        const auto bytes = static_cast<int>(pcm.samples.size() * sizeof(std::int16_t));
        c.data.resize(static_cast<std::size_t>(bytes) * static_cast<std::size_t>(cvt.len_mult));
        if (bytes > 0)
            std::memcpy(c.data.data(), pcm.samples.data(), static_cast<std::size_t>(bytes));
        cvt.buf = c.data.data();
        cvt.len = bytes;
        if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return nullptr;
        c.data.resize(static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : bytes));
        c.chunk = Mix_QuickLoad_RAW(c.data.data(), static_cast<Uint32>(c.data.size()));
        if (!c.chunk) return nullptr;
        return clips_.emplace(std::string(name), std::move(c)).first->second.chunk;
    }

    bool audio_started_ = false;
    bool open_ = false;
    int rate_ = 44100, channels_ = 2;
    Uint16 format_ = AUDIO_S16SYS;
    std::array<ChannelState, effect_channels> slots_{};
    unsigned long plays_ = 0;
    std::map<std::string, Clip, std::less<>> clips_;
    std::set<std::string, std::less<>> unknown_;
};

}  // namespace

std::unique_ptr<Sound> make_sound() { return std::make_unique<SdlSound>(); }

}  // namespace sumfall::platform::sdl
