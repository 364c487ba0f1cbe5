// The ad requests: each initialises the service for the platform, then makes its one call.
#include "outreach/ads.hpp"

namespace sumfall::outreach {

namespace {

// iOS takes empty unit ids; every other system the build's interstitial and banner units.
void init_for_platform(Game& game) {
    if (game.device().os_kind() == "iOS") {
        game.ad_init("");
        game.state.bannerId = "";
    } else {
        game.ad_init(SUMFALL_AD_UNIT_INTERSTITIAL);
        game.state.bannerId = SUMFALL_AD_UNIT_BANNER;
    }
}

}  // namespace

// Requests act once and then stand idle on their screen: no image, no shape, no contacts.

void AddBanner::on_create() {
    use_no_shape();
    init_for_platform(game());
    game().ad_add_banner(state().bannerId, 1);
    // Display pixels, not view units: centred across the top of the display.
    const int width = game().ad_banner_width();
    game().ad_move_banner((game().device().display_width_px() - width) / 2, 0);
}

void RemoveBanner::on_create() {
    use_no_shape();
    // A banner was asked for at game start, so the service is already initialised.
    game().ad_remove_banner();
}

void LoadInterstitial::on_create() {
    use_no_shape();
    init_for_platform(game());
    game().ad_load_interstitial();
}

void ShowInterstitial::on_create() {
    use_no_shape();
    init_for_platform(game());
    world().create<LoadInterstitial>(x(), y());
}

void ShowInterstitial::on_update() {
    // Exactly "Ready": any other word or letter case means wait for the next frame.
    if (game().ad_interstitial_status() != "Ready") return;
    game().ad_show_interstitial();
    remove();
}

}  // namespace sumfall::outreach
