// The headless ad twin's interstitial status, and the headless service set.
#include "platform/headless/headless_services.hpp"

namespace sumfall::platform::headless {

void HeadlessAds::load_interstitial() {
    // A second load while one is pending or ready changes nothing.
    if (!load_frame_) load_frame_ = frame_;
}

std::string HeadlessAds::interstitial_status() {
    if (fixed_) return *fixed_;
    if (!load_frame_) return "None";
    return frame_ > *load_frame_ ? "Ready" : "Loading";
}

void HeadlessAds::show_interstitial() {
    // Showing uses up the loaded interstitial (a fixed status still reads what the script says).
    load_frame_.reset();
}

Services make_services(std::unique_ptr<IniStorage> ini) {
    Services s;
    s.sound = std::make_unique<NullSound>();
    s.ini = std::move(ini);
    s.device = std::make_unique<HeadlessDevice>();
    s.ads = std::make_unique<HeadlessAds>();
    s.analytics = std::make_unique<NullAnalytics>();
    s.links = std::make_unique<NullLinks>();
    return s;
}

}  // namespace sumfall::platform::headless
