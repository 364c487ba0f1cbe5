// The headless twins of the platform services: no window, no audio, nothing leaves the process.
//
// The Game records every service call as a trace event, so these mostly keep quiet. The ad
// twin is the one with behaviour: its interstitial status follows the input script.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services.hpp"

namespace sumfall::platform::headless {

class NullSound : public Sound {
public:
    void play(std::string_view, int, bool) override {}
    void play_music(std::string_view, bool) override {}
};

class NullAnalytics : public Analytics {
public:
    void event(std::string_view) override {}
};

class NullLinks : public Links {
public:
    void open(std::string_view) override {}
};

// A desktop-like device: not iOS, so the ad requests take the real unit ids.
class HeadlessDevice : public Device {
public:
    std::string os_kind() const override { return "Linux"; }
    int display_width_px() const override { return 480; }
};

// The ad service twin. Banners are accepted any number of times. The interstitial status is
// either a fixed text (the script's `ad-status TEXT`) or, by default, "Ready" from the frame
// after a load was asked for until one is shown, and "Loading"/"None" otherwise.
class HeadlessAds : public AdService {
public:
    static constexpr int banner_width_px = 320;

    void init(std::string_view) override {}
    void add_banner(std::string_view, int) override {}
    int banner_width() override { return banner_width_px; }
    void move_banner(int, int) override {}
    void remove_banner() override {}
    void load_interstitial() override;
    std::string interstitial_status() override;
    void show_interstitial() override;
    void tick(unsigned long frame) override { frame_ = frame; }

    // A fixed status from now on; nullopt goes back to the automatic one.
    void set_fixed_status(std::optional<std::string> status) { fixed_ = std::move(status); }
    const std::optional<std::string>& fixed_status() const { return fixed_; }

private:
    unsigned long frame_ = 0;                  // the frame being run (0 during the launch)
    std::optional<unsigned long> load_frame_;  // when the pending load was asked for
    std::optional<std::string> fixed_;
};

// The Services with every headless twin but the INI storage, which the caller chooses.
Services make_services(std::unique_ptr<IniStorage> ini);

}  // namespace sumfall::platform::headless
