// The desktop's service factory.
#include "platform/sdl/desktop_services.hpp"

namespace sumfall::platform::sdl {

// The raw sound and house_ads pointers in the result refer to objects owned by its services, so
// they may be used only while those live.
DesktopServices make_desktop_services(const rt::SpriteSet& sprites, std::unique_ptr<IniStorage> ini,
                                      std::unique_ptr<Analytics> analytics,
                                      std::unique_ptr<AdService> replay_ads) {
    DesktopServices out;
    auto sound = make_sound();
    // Taken before the move below, which leaves sound null.
    out.sound = sound.get();
    out.services.sound = std::move(sound);
    out.services.ini = std::move(ini);
    out.services.device = make_device();
    out.services.links = make_links();
    out.services.analytics = std::move(analytics);
    if (replay_ads) {
        out.services.ads = std::move(replay_ads);
    } else if (auto house = make_house_ads(sprites, *out.services.links)) {
        // house must still own the service here and for the ad display, which gets it by
        // reference; the move into ads comes last.
        out.house_ads = house.get();
        // The banner's width and place are the window's, which the ad display reports.
        out.services.device = make_ad_display(std::move(out.services.device), *house);
        out.services.ads = std::move(house);
    } else {
        out.services.ads = std::make_unique<NoAds>();
    }
    return out;
}

}  // namespace sumfall::platform::sdl
