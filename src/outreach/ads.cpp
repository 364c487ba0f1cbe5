// Placeholder ad requests until the ad requests are built.
#include "outreach/ads.hpp"

namespace sumfall::outreach {

void AddBanner::on_create() {}
void RemoveBanner::on_create() {}
void LoadInterstitial::on_create() {}
void ShowInterstitial::on_create() {}
void ShowInterstitial::on_update() {}

}  // namespace sumfall::outreach
