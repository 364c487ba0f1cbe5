// Sound through SDL_mixer: synthesised clips, 16 effect channels shared by priority and one
// music channel that plays one sound at a time, under the player's mute and volume. Without
// an audio device it stays silent and says so once.
//
// The device is opened when the first sound plays, not before the first picture, and SDL_mixer
// (with the codec libraries it pulls in, which the game never uses) is loaded only then; the
// audio subsystem is left running to the process's end, since quitting it waits out SDL's
// device watcher, which sleeps in steps of 100 ms.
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
#include <type_traits>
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

// The few SDL_mixer calls the game makes, from the library loaded on first use.
struct Mixer {
    decltype(&Mix_OpenAudio) open_audio = nullptr;
    decltype(&Mix_AllocateChannels) allocate_channels = nullptr;
    decltype(&Mix_QuerySpec) query_spec = nullptr;
    decltype(&Mix_Volume) volume = nullptr;
    decltype(&Mix_Pause) pause = nullptr;
    decltype(&Mix_Resume) resume = nullptr;
    decltype(&Mix_HaltChannel) halt_channel = nullptr;
    decltype(&Mix_PlayChannelTimed) play_channel_timed = nullptr;
    decltype(&Mix_Playing) playing = nullptr;
    decltype(&Mix_FreeChunk) free_chunk = nullptr;
    decltype(&Mix_CloseAudio) close_audio = nullptr;
    decltype(&Mix_QuickLoad_RAW) quick_load_raw = nullptr;

    int play_channel(int channel, Mix_Chunk* chunk, int loops) const {
        return play_channel_timed(channel, chunk, loops, -1);
    }

    // Kept loaded to the process's end. False, with the reason, when it cannot be had.
    bool load(std::string& why) {
        void* lib = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            why = std::string("cannot load SDL_mixer: ") + dlerror();
            return false;
        }
        bool all = true;
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            all = all && fn;
        };
        get(open_audio, "Mix_OpenAudio");
        get(allocate_channels, "Mix_AllocateChannels");
        get(query_spec, "Mix_QuerySpec");
        get(volume, "Mix_Volume");
        get(pause, "Mix_Pause");
        get(resume, "Mix_Resume");
        get(halt_channel, "Mix_HaltChannel");
        get(play_channel_timed, "Mix_PlayChannelTimed");
        get(playing, "Mix_Playing");
        get(free_chunk, "Mix_FreeChunk");
        get(close_audio, "Mix_CloseAudio");
        get(quick_load_raw, "Mix_QuickLoad_RAW");
        if (!all) why = "SDL_mixer lacks a function the game calls";
        return all;
    }
};

class SdlSound final : public DesktopSound {
public:
    SdlSound() = default;

    ~SdlSound() override {
        if (open_) {
            mix_.halt_channel(-1);
            for (auto& [name, clip] : clips_) mix_.free_chunk(clip.chunk);
            mix_.close_audio();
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
            mix_.pause(-1);
        else
            mix_.resume(-1);
    }

    void play(std::string_view name, int priority, bool loop) override {
        if (paused_) return;  // an effect heard later would answer nothing on the screen
        open();
        Mix_Chunk* chunk = clip(name);
        if (!chunk) return;
        std::array<ChannelState, effect_channels> state;
        for (int i = 0; i < effect_channels; ++i) {
            state[static_cast<std::size_t>(i)] = slots_[static_cast<std::size_t>(i)];
            state[static_cast<std::size_t>(i)].busy = mix_.playing(i) != 0;
        }
        const int channel = pick_channel(state, priority);
        if (channel < 0) return;
        mix_.halt_channel(channel);
        if (mix_.play_channel(channel, chunk, loop ? -1 : 0) < 0) return;
        slots_[static_cast<std::size_t>(channel)] = {true, priority, ++plays_};
    }

    void play_music(std::string_view name, bool loop) override {
        open();
        Mix_Chunk* chunk = clip(name);
        if (!chunk) return;
        mix_.halt_channel(music_channel);
        mix_.play_channel(music_channel, chunk, loop ? -1 : 0);
        if (paused_) mix_.pause(music_channel);  // the music waits for the window's return
    }

private:
    struct Clip {
        std::vector<Uint8> data;  // in the device's format; the chunk points into it
        Mix_Chunk* chunk = nullptr;
    };

    void open() {
        if (tried_) return;
        tried_ = true;
        if (std::string why; !mix_.load(why)) {
            no_sound(why.c_str());
            return;
        }
        quiet_alsa();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            no_sound(SDL_GetError());
            return;
        }
        if (mix_.open_audio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            no_sound(SDL_GetError());
            return;
        }
        open_ = true;
        mix_.allocate_channels(effect_channels + 1);
        mix_.query_spec(&rate_, &format_, &channels_);
        apply_volume();
        if (paused_) mix_.pause(-1);
    }

    static void no_sound(const char* why) {
        std::cerr << "sumfall: no sound device (" << why << "); playing without sound\n";
    }

    void apply_volume() {
        if (open_) mix_.volume(-1, muted_ ? 0 : volume_ * MIX_MAX_VOLUME / 100);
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
        c.chunk = mix_.quick_load_raw(c.data.data(), static_cast<Uint32>(c.data.size()));
        if (!c.chunk) return nullptr;
        return clips_.emplace(std::string(name), std::move(c)).first->second.chunk;
    }

    Mixer mix_;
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
