// The house ads: one banner slot, interstitials that load, show and wait for the player, and
// their place in the frame's input and picture.
#include "platform/house_ads.hpp"

#include <cmath>
#include <utility>

#ifndef SUMFALL_ADS
#define SUMFALL_ADS 1
#endif
#ifndef SUMFALL_LINK_HOUSE
#define SUMFALL_LINK_HOUSE ""
#endif

namespace sumfall::platform {

HouseAds::HouseAds(const rt::SpriteSet& sprites, Links* links, std::string house_link)
    : banner_art_width_(sprites.get("spr_house_banner").width),
      banner_art_height_(sprites.get("spr_house_banner").height),
      links_(links),
      house_link_(std::move(house_link)) {
    sprites.get("spr_house_ad");  // fails here, at start, when the art is missing
}

void HouseAds::init(std::string_view interstitial_unit_id) {
    interstitial_unit_ = interstitial_unit_id;
}

void HouseAds::add_banner(std::string_view banner_unit_id, int) {
    banner_unit_ = banner_unit_id;
    banner_up_ = true;
}

int HouseAds::banner_width() { return static_cast<int>(std::lround(banner_art_width_ * scale_)); }

void HouseAds::move_banner(int x, int y) {
    // Kept in view units: the banner stays where the game put it if the window is resized.
    banner_x_ = x / scale_;
    banner_y_ = y / scale_;
}

void HouseAds::remove_banner() { banner_up_ = false; }

void HouseAds::load_interstitial() {
    if (!loading_since_) loading_since_ = frames_;
}

bool HouseAds::ready() const {
    return loading_since_ && frames_ - *loading_since_ >= ready_after_frames;
}

std::string HouseAds::interstitial_status() {
    if (shown_at_) return "Showing";
    if (ready()) return "Ready";
    return loading_since_ ? "Loading" : "None";
}

void HouseAds::show_interstitial() {
    if (interstitial_status() != "Ready") return;
    loading_since_.reset();  // shown: the next show needs a new load
    shown_at_ = frames_;
    house_ad_ = shows_ % house_ad_count;
    ++shows_;
}

void HouseAds::tick(unsigned long) { ++frames_; }

void HouseAds::set_display_scale(double scale) {
    if (scale > 0 && std::isfinite(scale)) scale_ = scale;
}

bool HouseAds::on_banner(double x, double y) const {
    const double bx = x - banner_x_, by = y - banner_y_;
    return banner_up_ && bx >= 0 && bx < banner_art_width_ && by >= 0 && by < banner_art_height_;
}

bool HouseAds::on_play(double x, double y) const {
    const double bx = x - banner_x_, by = y - banner_y_;
    return banner_up_ && bx >= play_left && bx < play_right && by >= play_top && by < play_bottom;
}

bool HouseAds::on_ad_play(double x, double y) const {
    const double top = ad_play_top[static_cast<std::size_t>(house_ad_)];
    return x >= ad_play_left && x < ad_play_right && y >= top && y < top + ad_play_height;
}

void HouseAds::filter_keys(rt::InputFrame& in) {
    const bool up = shown_at_.has_value();
    const bool back = up && in.key_down(rt::Key::back);
    for (std::size_t k = 0; k < ad_keys_.size(); ++k) {
        // A new press with the ad gone: the release of the old one was lost (the window lost
        // the focus, say), and this one is the game's.
        if (!up && in.key_pressed[k]) ad_keys_[k] = false;
        if (up && in.key_pressed[k]) ad_keys_[k] = true;
        if (!up && !ad_keys_[k]) continue;
        if (in.key_released[k]) ad_keys_[k] = false;
        in.key_pressed[k] = in.key_released[k] = false;
    }
    if (back) shown_at_.reset();
}

void HouseAds::filter_input(rt::InputFrame& in) {
    set_display_scale(in.window_scale);
    const bool was_up = shown_at_.has_value();
    filter_keys(in);
    if (was_up && !shown_at_) {
        // Closed by Back: what the pointer does in this frame is still the ad's.
        banner_gesture_ = false;
        in.pressed = in.held = in.released = false;
        return;
    }
    if (shown_at_) {
        if (in.released) {
            const double dx = in.x - close_x, dy = in.y - close_y;
            const bool on_close = dx * dx + dy * dy <= close_radius * close_radius;
            if (on_ad_play(in.x, in.y)) {
                if (links_ && !house_link_.empty()) links_->open(house_link_);
                shown_at_.reset();
            } else if (on_close || frames_ - *shown_at_ >= tap_anywhere_after_frames) {
                shown_at_.reset();
            }
        }
        // The interstitial covers the game and the banner: the pointer is its, the dismissing
        // tap included.
        banner_gesture_ = false;
        in.pressed = in.held = in.released = false;
        return;
    }
    // The banner lies over the game: a gesture that begins on it is the banner's to its end,
    // so the game never sees a tap on what the banner covers.
    if (in.pressed && on_banner(in.x, in.y)) banner_gesture_ = true;
    if (!banner_gesture_) return;
    if (in.released) {
        banner_gesture_ = false;
        if (on_play(in.x, in.y) && links_ && !house_link_.empty()) links_->open(house_link_);
    }
    in.pressed = in.held = in.released = false;
}

void HouseAds::append_overlay(rt::DrawList& list) const {
    auto corner_sprite = [&](std::string_view name, int frame, double x, double y) {
        rt::SpriteOp op;
        op.name = name;
        op.frame = frame;
        op.x = list.view_x + x;
        op.y = list.view_y + y;
        op.from_corner = true;
        list.ops.emplace_back(op);
    };
    if (banner_up_) corner_sprite("spr_house_banner", 0, banner_x_, banner_y_);
    if (shown_at_) corner_sprite("spr_house_ad", house_ad_, 0, 0);
}

std::unique_ptr<HouseAds> make_house_ads(const rt::SpriteSet& sprites, Links& links) {
    if (!SUMFALL_ADS) return nullptr;
    return std::make_unique<HouseAds>(sprites, &links, SUMFALL_LINK_HOUSE);
}

namespace {

class AdDisplay final : public Device {
public:
    AdDisplay(std::unique_ptr<Device> inner, const HouseAds& ads)
        : inner_(std::move(inner)), ads_(ads) {}
    std::string os_kind() const override { return inner_->os_kind(); }
    int display_width_px() const override {
        return static_cast<int>(std::lround(view_width * ads_.display_scale()));
    }

private:
    std::unique_ptr<Device> inner_;
    const HouseAds& ads_;
};

}  // namespace

std::unique_ptr<Device> make_ad_display(std::unique_ptr<Device> inner, const HouseAds& ads) {
    return std::make_unique<AdDisplay>(std::move(inner), ads);
}

}  // namespace sumfall::platform
