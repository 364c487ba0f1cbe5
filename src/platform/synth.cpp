// Sound synthesis: every clip is a few enveloped tones mixed in floating point, then
// scaled to a soft peak, so nothing is loud and no clip starts or stops with a click.
#include "platform/synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace sumfall::platform {
namespace {

constexpr double two_pi = 6.283185307179586;
constexpr int max_rate = 384000;

// A clip under construction: samples in -1..1 at a fixed rate.
struct Clip {
    int rate;
    std::vector<double> s;

    Clip(int r, double seconds)
        : rate(r), s(static_cast<std::size_t>(std::ceil(seconds * r)), 0.0) {}
};

// One note: its pitch glides from f0 to f1 (exponentially), a short linear attack, an
// exponential decay and a linear release that ends exactly at the note's end.
struct Note {
    double start;   // seconds
    double length;  // seconds
    double f0, f1;  // Hz at the note's start and end
    double gain;
    double attack = 0.006;
    double decay = 4.0;  // 1/s of the exponential fall
    double release = 0.03;
    std::array<double, 3> harmonics{1.0, 0.0, 0.0};  // weights of partials 1..3
    double vibrato = 0;                              // depth in semitones, at 6 Hz
};

void add_note(Clip& clip, const Note& n) {
    const auto first = static_cast<std::size_t>(n.start * clip.rate);
    const auto count = static_cast<std::size_t>(n.length * clip.rate);
    const double dt = 1.0 / clip.rate;
    double phase = 0;
    for (std::size_t i = 0; i < count && first + i < clip.s.size(); ++i) {
        const double t = static_cast<double>(i) * dt;
        const double u = t / n.length;
        double freq = n.f0 * std::pow(n.f1 / n.f0, u);
        if (n.vibrato > 0) freq *= std::pow(2.0, n.vibrato * std::sin(two_pi * 6.0 * t) / 12.0);
        double env = std::exp(-n.decay * t);
        if (t < n.attack) env *= t / n.attack;
        const double left = n.length - t;
        if (left < n.release) env *= std::max(0.0, left / n.release);
        double v = 0;
        for (std::size_t h = 0; h < n.harmonics.size(); ++h) {
            v += n.harmonics[h] * std::sin(phase * static_cast<double>(h + 1));
        }
        clip.s[first + i] += n.gain * env * v;
        phase += two_pi * freq * dt;
        if (phase > two_pi * 64) phase = std::fmod(phase, two_pi);
    }
}

// A puff of noise from our own generator, so the output is the same everywhere.
void add_noise(Clip& clip, double start, double length, double gain, double decay) {
    std::uint32_t state = 0x9e3779b9u;
    const auto first = static_cast<std::size_t>(start * clip.rate);
    const auto count = static_cast<std::size_t>(length * clip.rate);
    double low = 0;  // a one-pole low-pass keeps it soft
    for (std::size_t i = 0; i < count && first + i < clip.s.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const double white = static_cast<double>(state) / 4294967295.0 * 2.0 - 1.0;
        low += 0.35 * (white - low);
        const double t = static_cast<double>(i) / clip.rate;
        clip.s[first + i] += gain * low * std::exp(-decay * t);
    }
}

// Fades both ends to silence, scales to the given peak and converts.
Pcm finish(Clip& clip, double peak) {
    const auto n = clip.s.size();
    const auto fade_in =
        std::min<std::size_t>(n / 4, static_cast<std::size_t>(0.0015 * clip.rate) + 1);
    const auto fade_out =
        std::min<std::size_t>(n / 4, static_cast<std::size_t>(0.004 * clip.rate) + 1);
    for (std::size_t i = 0; i < fade_in; ++i) clip.s[i] *= static_cast<double>(i) / fade_in;
    for (std::size_t i = 0; i < fade_out; ++i)
        clip.s[n - 1 - i] *= static_cast<double>(i) / fade_out;
    double top = 0;
    for (double v : clip.s) top = std::max(top, std::abs(v));
    const double scale = top > 0 ? peak / top : 0;
    Pcm pcm{clip.rate, {}};
    pcm.samples.reserve(n);
    for (double v : clip.s)
        pcm.samples.push_back(static_cast<std::int16_t>(std::lround(v * scale * 32767.0)));
    return pcm;
}

// A soft tick: a very short high tone with a breath of noise.
Pcm click(int rate) {
    Clip c(rate, 0.012);
    add_note(c, {.start = 0,
                 .length = 0.012,
                 .f0 = 2400,
                 .f1 = 1500,
                 .gain = 0.7,
                 .attack = 0.0006,
                 .decay = 380,
                 .release = 0.002,
                 .harmonics = {1.0, 0.2, 0.0}});
    add_noise(c, 0, 0.012, 0.3, 500);
    return finish(c, 0.3);
}

// The merge pop: a round tone that bends upward, with a little body below it.
Pcm juntar(int rate) {
    Clip c(rate, 0.15);
    add_note(c, {.start = 0,
                 .length = 0.15,
                 .f0 = 420,
                 .f1 = 900,
                 .gain = 1.0,
                 .attack = 0.004,
                 .decay = 22,
                 .release = 0.03,
                 .harmonics = {1.0, 0.25, 0.08}});
    add_note(c, {.start = 0,
                 .length = 0.08,
                 .f0 = 210,
                 .f1 = 300,
                 .gain = 0.35,
                 .attack = 0.003,
                 .decay = 40,
                 .release = 0.02});
    add_noise(c, 0, 0.01, 0.12, 600);
    return finish(c, 0.42);
}

constexpr std::array<double, 3> bell{1.0, 0.32, 0.12};

// The win: a rising arpeggio that lands on a held high note.
Pcm final_stage(int rate) {
    Clip c(rate, 1.3);
    const std::array<double, 4> notes{523.25, 659.25, 783.99, 1046.5};  // C E G C
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const double start = 0.13 * static_cast<double>(i);
        const bool last = i + 1 == notes.size();
        add_note(c, {.start = start,
                     .length = last ? 1.3 - start : 0.42,
                     .f0 = notes[i],
                     .f1 = notes[i],
                     .gain = last ? 0.9 : 0.7,
                     .attack = 0.008,
                     .decay = last ? 2.6 : 6.0,
                     .release = last ? 0.25 : 0.08,
                     .harmonics = bell,
                     .vibrato = last ? 0.08 : 0});
    }
    // a soft fifth under the last note fills it out
    add_note(c, {.start = 0.39,
                 .length = 0.91,
                 .f0 = 783.99,
                 .f1 = 783.99,
                 .gain = 0.3,
                 .attack = 0.02,
                 .decay = 2.8,
                 .release = 0.25,
                 .harmonics = bell});
    return finish(c, 0.42);
}

// The defeat: three falling notes, the last one sagging down.
Pcm derrota(int rate) {
    Clip c(rate, 1.35);
    const std::array<double, 3> notes{392.0, 329.63, 261.63};  // G E C
    constexpr std::array<double, 3> soft{1.0, 0.18, 0.1};
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const double start = 0.22 * static_cast<double>(i);
        const bool last = i + 1 == notes.size();
        add_note(c, {.start = start,
                     .length = last ? 1.35 - start : 0.36,
                     .f0 = notes[i],
                     .f1 = last ? notes[i] * 0.84 : notes[i],
                     .gain = 0.8,
                     .attack = 0.01,
                     .decay = last ? 2.2 : 5.0,
                     .release = last ? 0.3 : 0.08,
                     .harmonics = soft,
                     .vibrato = last ? 0.15 : 0});
    }
    return finish(c, 0.4);
}

struct Entry {
    std::string_view name;
    Pcm (*make)(int);
};

constexpr std::array<Entry, 4> sounds{{
    {"sound_click", click},
    {"sound_juntar", juntar},
    {"sound_final_stage", final_stage},
    {"sound_derrota", derrota},
}};

}  // namespace

bool has_sound(std::string_view name) {
    return std::any_of(sounds.begin(), sounds.end(),
                       [&](const Entry& e) { return e.name == name; });
}

Pcm synthesize(std::string_view name, int sample_rate) {
    if (sample_rate < 1 || sample_rate > max_rate) {
        throw std::invalid_argument("sample rate out of range: " + std::to_string(sample_rate));
    }
    for (const auto& e : sounds) {
        if (e.name == name) return e.make(sample_rate);
    }
    throw std::invalid_argument("unknown sound " + std::string(name));
}

}  // namespace sumfall::platform
