// The house ads of the desktop window and the web page: a house banner across the top of the
// display and full-screen house interstitials, drawn over the game from our own art and
// dismissed by the player. Plain code over the input frame and the draw list, no platform's.
//
// The game talks to it through AdService; the platform's loop gives it two calls a frame:
// filter_input() before the game's frame (it takes the display scale from the input, lets
// the player dismiss an interstitial and keeps the pointer and the keys from the game while
// one is up, and keeps a tap on the banner from the game; the PLAY buttons of both open the
// house link) and append_overlay() before presenting (the banner and the interstitial over
// the game).
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services.hpp"
#include "platform/view.hpp"
#include "runtime/draw_list.hpp"
#include "runtime/input.hpp"
#include "runtime/sprites.hpp"

namespace sumfall::platform {

class HouseAds : public AdService {
public:
    // An interstitial is "Ready" this many frames (counted by tick) after its load.
    static constexpr unsigned long ready_after_frames = 90;
    // From this many frames after it came up, a tap anywhere closes an interstitial;
    // before that only a tap on its close button does.
    static constexpr unsigned long tap_anywhere_after_frames = 180;
    // The close button of the house art: a circle centred at (445, 35), view units.
    static constexpr double close_x = 445, close_y = 35, close_radius = 32;
    static constexpr int house_ad_count = 3;
    // The banner art's PLAY button, in units from the banner's top-left corner.
    static constexpr double play_left = 239, play_top = 9, play_right = 313, play_bottom = 45;
    // Each interstitial's PLAY button, view units: the same width, its top by the art.
    static constexpr double ad_play_left = 130, ad_play_right = 350, ad_play_height = 74;
    static constexpr std::array<double, house_ad_count> ad_play_top{643, 643, 653};

    // `sprites` must hold spr_house_banner and spr_house_ad and outlive the service. The
    // PLAY of the banner and of an interstitial opens `house_link` through `links` (nothing,
    // when either is missing; a tap on an interstitial's PLAY also closes it); `links` must
    // outlive the service.
    explicit HouseAds(const rt::SpriteSet& sprites, Links* links = nullptr,
                        std::string house_link = {});

    // --- AdService ------------------------------------------------------------------------
    // Initialising again changes nothing that is up or loading.
    void init(std::string_view interstitial_unit_id) override;
    // One banner slot: adding while a banner is up leaves that one banner.
    void add_banner(std::string_view banner_unit_id, int banner_type) override;
    int banner_width() override;  // the art's width in display pixels
    void move_banner(int x, int y) override;
    void remove_banner() override;
    // Starts a load unless one is already loading or ready.
    void load_interstitial() override;
    // "Ready" from ready_after_frames after a load until it is shown; "Loading" before;
    // "Showing" while one is up; "None" otherwise.
    std::string interstitial_status() override;
    // Shows the loaded interstitial; does nothing unless the status reads "Ready".
    void show_interstitial() override;
    void tick(unsigned long frame) override;

    // --- the platform's loop ------------------------------------------------------------------
    // While an interstitial is up the device keys are its: Back closes it, and a key that went
    // down under it stays from the game until it is up again, so its release acts on nothing.
    void filter_input(rt::InputFrame& in);
    // View units at the list's view: from-corner sprites in front of all the game drew.
    void append_overlay(rt::DrawList& list) const;

    // Display pixels per view unit (the window's scale; 1 until the first input).
    double display_scale() const { return scale_; }
    void set_display_scale(double scale);

    // What the player sees.
    bool banner_up() const { return banner_up_; }
    double banner_x() const { return banner_x_; }  // view units
    double banner_y() const { return banner_y_; }
    bool interstitial_up() const { return shown_at_.has_value(); }
    int house_ad_frame() const { return house_ad_; }

private:
    bool ready() const;
    bool on_banner(double x, double y) const;
    bool on_play(double x, double y) const;
    bool on_ad_play(double x, double y) const;
    void filter_keys(rt::InputFrame& in);

    double banner_art_width_, banner_art_height_;
    Links* links_;
    std::string house_link_;
    bool banner_gesture_ = false;  // the pointer went down on the banner and is not up yet
    // Keys that went down while an interstitial was up and are not up yet.
    std::array<bool, static_cast<std::size_t>(rt::Key::count)> ad_keys_{};
    double scale_ = 1;
    unsigned long frames_ = 0;  // tick() calls so far

    std::string interstitial_unit_, banner_unit_;
    bool banner_up_ = false;
    double banner_x_ = 0, banner_y_ = 0;

    std::optional<unsigned long> loading_since_;
    std::optional<unsigned long> shown_at_;
    int house_ad_ = 0;
    int shows_ = 0;
};

// Ads turned off: nothing is ever shown and no interstitial is ever ready.
class NoAds final : public AdService {
public:
    void init(std::string_view) override {}
    void add_banner(std::string_view, int) override {}
    int banner_width() override { return 0; }
    void move_banner(int, int) override {}
    void remove_banner() override {}
    void load_interstitial() override {}
    std::string interstitial_status() override { return "None"; }
    void show_interstitial() override {}
};

// The house ad service of this build, or null when the build turned ads off (SUMFALL_ADS).
// Its banner opens the build's house link (SUMFALL_LINK_HOUSE) through `links`.
std::unique_ptr<HouseAds> make_house_ads(const rt::SpriteSet& sprites, Links& links);

// Where house ads are shown the game's display is its view: `inner`'s OS kind, and the view's
// width in the ad service's display pixels, so a banner centred by the game lands in the
// middle of the view.
std::unique_ptr<Device> make_ad_display(std::unique_ptr<Device> inner, const HouseAds& ads);

}  // namespace sumfall::platform
