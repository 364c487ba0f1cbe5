// Sound through SDL_mixer: synthesised clips, 16 effect channels shared by priority and one
// music channel that plays one sound at a time, under the player's mute and volume. Without
// an audio device it stays silent and says so once.
//
// The device is opened when the first sound plays, not before the first picture; and the audio
// subsystem is left running to the process's end, since quitting it waits out SDL's device
// watcher, which sleeps in steps of 100 ms.
#include "platform/sdl/sound.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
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

// alsa-lib prints a page of its own errors on a machine without a sound card. SDL opens the
// same library later and shares this handle, so a silent handler set now holds for it too;
// we say what matters in one line of our own.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
void silent_alsa_errors(const char*, int, const char*, int, const char*, ...) {}

void quiet_alsa() {
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);  // kept to the process's end
    if (!lib) return;
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler")))
        set(silent_alsa_errors);
}

class SdlSound final : public DesktopSound {
public:
    SdlSound() = default;

    ~SdlSound() override {
        if (open_) {
            Mix_HaltChannel(-1);
            for (auto& [name, clip] : clips_) Mix_FreeChunk(clip.chunk);
            Mix_CloseAudio();
        }
        // The audio subsystem stays up (see the file's head); so does the library it shares.
    }

    void set_muted(bool muted) override {
        muted_ = muted;
        apply_volume();
    }
    bool muted() const override { return muted_; }
    void set_volume(int percent) override {
        volume_ = std::clamp(percent, 0, 100);
        apply_volume();
    }
    int volume() const override { return volume_; }
    void set_paused(bool paused) override {
        if (paused == paused_) return;
        paused_ = paused;
        if (!open_) return;
        if (paused)
            Mix_Pause(-1);
        else
            Mix_Resume(-1);
    }

    void play(std::string_view name, int priority, bool loop) override {
        if (paused_) return;  // an effect heard later would answer nothing on the screen
        open();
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
        open();
        Mix_Chunk* chunk = clip(name);
        if (!chunk) return;
        Mix_HaltChannel(music_channel);
        Mix_PlayChannel(music_channel, chunk, loop ? -1 : 0);
        if (paused_) Mix_Pause(music_channel);  // the music waits for the window's return
    }

private:
    struct Clip {
        std::vector<Uint8> data;  // in the device's format; the chunk points into it
        Mix_Chunk* chunk = nullptr;
    };

    void open() {
        if (tried_) return;
        tried_ = true;
        quiet_alsa();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            no_sound(SDL_GetError());
            return;
        }
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            no_sound(Mix_GetError());
            return;
        }
        open_ = true;
        Mix_AllocateChannels(effect_channels + 1);
        Mix_QuerySpec(&rate_, &format_, &channels_);
        apply_volume();
        if (paused_) Mix_Pause(-1);
    }

    static void no_sound(const char* why) {
        std::cerr << "sumfall: no sound device (" << why << "); playing without sound\n";
    }

    void apply_volume() {
        if (open_) Mix_Volume(-1, muted_ ? 0 : volume_ * MIX_MAX_VOLUME / 100);
    }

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

    bool tried_ = false;  // to open the device
    bool open_ = false;
    bool muted_ = false, paused_ = false;
    int volume_ = 100;
    int rate_ = 44100, channels_ = 2;
    Uint16 format_ = AUDIO_S16SYS;
    std::array<ChannelState, effect_channels> slots_{};
    unsigned long plays_ = 0;
    std::map<std::string, Clip, std::less<>> clips_;
    std::set<std::string, std::less<>> unknown_;
};

}  // namespace

std::unique_ptr<DesktopSound> make_sound() { return std::make_unique<SdlSound>(); }

}  // namespace sumfall::platform::sdl
