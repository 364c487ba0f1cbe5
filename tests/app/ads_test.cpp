// The headless ad twin: "Ready" the frame after a load until a show, or what the script says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_probe.hpp"
#include "platform/headless/headless_services.hpp"
#include "scenario.hpp"

namespace sumfall::test {
namespace {

using platform::headless::HeadlessAds;

TEST(AppAds, AutoStatusIsReadyFromTheFrameAfterALoadUntilAShow) {
    HeadlessAds ads;
    ads.tick(1);
    EXPECT_NE(ads.interstitial_status(), "Ready");  // nothing asked for yet
    ads.load_interstitial();
    EXPECT_NE(ads.interstitial_status(), "Ready");  // not in the frame of the load
    ads.tick(2);
    EXPECT_EQ(ads.interstitial_status(), "Ready");
    ads.load_interstitial();  // a second load keeps it ready
    ads.tick(3);
    EXPECT_EQ(ads.interstitial_status(), "Ready");
    ads.show_interstitial();
    EXPECT_NE(ads.interstitial_status(), "Ready");
    ads.tick(4);
    EXPECT_NE(ads.interstitial_status(), "Ready");  // shown: needs a new load
    ads.load_interstitial();
    ads.tick(5);
    EXPECT_EQ(ads.interstitial_status(), "Ready");
    // Banners may come any number of times.
    ads.add_banner("x", 1);
    ads.add_banner("x", 1);
    ads.remove_banner();
    EXPECT_GT(ads.banner_width(), 0);
}

TEST(AppAds, FixedStatusesAreReadAsGiven) {
    for (const std::string fixed : {"ready", "Loading", "READY", "Ready "}) {
        HeadlessAds ads;
        ads.set_fixed_status(fixed);
        ads.tick(1);
        ads.load_interstitial();
        ads.tick(2);
        EXPECT_EQ(ads.interstitial_status(), fixed);
        ads.set_fixed_status(std::nullopt);  // back to auto: the load still stands
        EXPECT_EQ(ads.interstitial_status(), "Ready");
    }
}

TEST(AppAds, ScriptDrivesTheStatusTheGameReads) {
    ScenarioOptions o;
    o.start = "app_probe";
    o.sprites = &probe_sprites();
    o.before_launch = add_probe_screens;
    // The probe loads at the launch and shows as soon as it reads "Ready".
    Scenario s{1, "1 ad-status ready\n3 ad-status Loading\n5 ad-status auto\n", o};
    s.run(6);
    auto* p = s.first_of<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->statuses,
              (std::vector<std::string>{"ready", "ready", "Loading", "Loading", "Ready", "None"}));
    std::vector<std::string> calls;
    for (auto& e : s.all_events("ads")) calls.push_back(e.str("call"));
    EXPECT_EQ(calls, (std::vector<std::string>{"load_interstitial", "show_interstitial"}));
    EXPECT_EQ(s.frames_of("ads"), (std::vector<unsigned long>{0, 5}));
}

}  // namespace
}  // namespace sumfall::test
