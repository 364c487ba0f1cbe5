// The browser services: Web Audio, the device, links, local storage and analytics.
#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "platform/analytics_file.hpp"
#include "platform/synth.hpp"
#include "platform/web/js.hpp"
#include "platform/web/storage_files.hpp"
#include "platform/web/web_platform.hpp"

namespace sumfall::platform::web {

namespace {

// A string the page handed over with malloc.
std::string take(char* text) {
    // Implements the game's services on top of the page's imported functions. Strings cross the
    // border as C strings: outgoing views are copied into std::string first, and incoming ones are
    // malloc'd and pass through one helper that copies and frees them. Sounds are synthesised on
    // first use and then played by name, while files and analytics both live in local storage. The
    // factories at the end hand out each service behind its interface, so callers never see these
    // classes.
    if (!text) return "";
    std::string s(text);
    std::free(text);
    return s;
}

class WebSound final : public Sound {
public:
    void play(std::string_view name, int, bool loop) override { start(name, loop, false); }
    void play_music(std::string_view name, bool loop) override { start(name, loop, true); }

private:
    // The browser mixes every effect itself, so priorities have nothing to settle here.
    void start(std::string_view name, bool loop, bool music) {
        // A string_view need not end in a null byte, which the page's functions rely on.
        const std::string text(name);
        if (!has_sound(name)) return;
        // Each clip is rendered once, at the page's own audio rate, and later plays go straight to
        // the last call. With no rate yet nothing is defined, so the next play tries again.
        if (!sumfall_js_sound_known(text.c_str())) {
            const int rate = sumfall_js_audio_rate();
            if (rate <= 0) return;  // no audio yet: the page starts it on the first touch
            const Pcm pcm = synthesize(name, rate);
            sumfall_js_sound_define(text.c_str(), pcm.samples.data(),
                                    static_cast<int>(pcm.samples.size()), pcm.sample_rate);
        }
        sumfall_js_sound_play(text.c_str(), loop, music);
    }
};

class WebDevice final : public Device {
public:
    std::string os_kind() const override { return take(sumfall_js_os_kind()); }
    int display_width_px() const override { return sumfall_js_display_width(); }
};

class WebLinks final : public Links {
public:
    // The temporary string lives until the call returns, so the pointer holds for that long and no
    // longer.
    void open(std::string_view url) override { sumfall_js_open_link(std::string(url).c_str()); }
};

class LocalStorage final : public ItemStorage {
public:
    std::optional<std::string> get(const std::string& key) override {
        char* text = sumfall_js_storage_get(key.c_str());
        // Tested before take, which would turn null into an empty string and make a missing item
        // look like an empty one.
        if (!text) return std::nullopt;
        return take(text);
    }
    bool set(const std::string& key, const std::string& text) override {
        return sumfall_js_storage_set(key.c_str(), text.c_str()) != 0;
    }
};

class StorageAnalytics final : public Analytics {
public:
    StorageAnalytics(std::string key, std::size_t bound) : key_(std::move(key)), bound_(bound) {}
    void event(std::string_view name) override {
        // A missing item reads as an empty log, so the first event needs no special case.
        std::string log = take(sumfall_js_storage_get(key_.c_str()));
        log += analytics_line(std::chrono::system_clock::now(), name);
        log += '\n';
        // Keep the newest lines only: the browser gives the page a few megabytes in all.
        std::size_t lines = 0;
        for (char c : log) lines += c == '\n';
        std::size_t start = 0;
        // With a bound of 2, "a\nb\nc\n" counts 3 lines; one pass moves the start to 2 and
        // "b\nc\n" is kept. The count is of newlines, so each find here succeeds. A bound of 0
        // moves the start to the end and stores an empty text.
        while (lines > bound_) {
            start = log.find('\n', start) + 1;
            --lines;
        }
        sumfall_js_storage_set(key_.c_str(), log.c_str() + start);
    }

private:
    std::string key_;
    std::size_t bound_;
};

class NoAnalytics final : public Analytics {
public:
    void event(std::string_view) override {}
};

}  // namespace

std::unique_ptr<FileSystem> local_storage_files() {
    // Ownership nests: the file system owns the storage it writes through.
    return std::make_unique<StorageFiles>(std::make_unique<LocalStorage>());
}
std::unique_ptr<Sound> make_sound() { return std::make_unique<WebSound>(); }
std::unique_ptr<Device> make_device() { return std::make_unique<WebDevice>(); }
std::unique_ptr<Links> make_links() { return std::make_unique<WebLinks>(); }

std::unique_ptr<Analytics> make_analytics(std::string key, std::size_t bound) {
    if (key.empty()) return std::make_unique<NoAnalytics>();
    return std::make_unique<StorageAnalytics>(std::move(key), bound);
}

}  // namespace sumfall::platform::web
