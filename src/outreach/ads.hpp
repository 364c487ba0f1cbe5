// The four ad requests: entities that act when created.
#pragma once

#include "state/game.hpp"

namespace sumfall::outreach {

class AddBanner : public GameEntity {
public:
    static constexpr std::string_view kind = "AddBanner";
    void on_create() override;
};

class RemoveBanner : public GameEntity {
public:
    static constexpr std::string_view kind = "RemoveBanner";
    void on_create() override;
};

class LoadInterstitial : public GameEntity {
public:
    static constexpr std::string_view kind = "LoadInterstitial";
    void on_create() override;
};

class ShowInterstitial : public GameEntity {
public:
    static constexpr std::string_view kind = "ShowInterstitial";
    void on_create() override;
    void on_update() override;
};

}  // namespace sumfall::outreach
