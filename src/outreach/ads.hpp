// The four ad requests: entities that ask the ad service for a banner or an interstitial.
#pragma once

#include "state/game.hpp"

namespace sumfall::outreach {

// Puts the banner up, centred across the top edge of the display.
class AddBanner : public GameEntity {
public:
    static constexpr std::string_view kind = "AddBanner";
    void on_create() override;
};

// Takes the banner down.
class RemoveBanner : public GameEntity {
public:
    static constexpr std::string_view kind = "RemoveBanner";
    void on_create() override;
};

// Asks the service to load an interstitial.
class LoadInterstitial : public GameEntity {
public:
    static constexpr std::string_view kind = "LoadInterstitial";
    void on_create() override;
};

// Asks for a load, then waits frame by frame until the status reads "Ready", shows the
// interstitial and removes itself.
class ShowInterstitial : public GameEntity {
public:
    static constexpr std::string_view kind = "ShowInterstitial";
    void on_create() override;
    void on_update() override;
};

}  // namespace sumfall::outreach
