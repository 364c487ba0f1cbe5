// The desktop's services wired in one place: sound, the save file, device, links, analytics and
// the ads a window shows.
#pragma once

#include <memory>

#include "platform/house_ads.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "platform/services.hpp"
#include "runtime/sprites.hpp"

namespace sumfall::platform::sdl {

struct DesktopServices {
    Services services;
    DesktopSound* sound = nullptr;    // in services
    HouseAds* house_ads = nullptr;  // in services; null without them
};

// `replay_ads`: the recording ad service of a replayed script, which then serves so that the
// script's ad status holds; without one the window shows the house ads (none when the build
// turned ads off).
DesktopServices make_desktop_services(const rt::SpriteSet& sprites, std::unique_ptr<IniStorage> ini,
                                      std::unique_ptr<Analytics> analytics,
                                      std::unique_ptr<AdService> replay_ads);

}  // namespace sumfall::platform::sdl
