// The ad requests: which service calls each makes, per platform, and the show request's wait.
#include "outreach/ads.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "state/game.hpp"

namespace sumfall::test {
namespace {

using outreach::AddBanner;
using outreach::LoadInterstitial;
using outreach::RemoveBanner;
using outreach::ShowInterstitial;

// Runs the ad request entities inside a real Game built on stub services and compares the calls
// they report with expected text. AdsRig wires the stubs, starts a single screen filled by a
// layout function, and after set-up and after each frame turns the world's "ads" events into
// strings such as "move_banner(380,0)". take() hands those strings over and empties the list, so a
// check sees just what happened since the previous one. Tests steer a request through the stubs'
// operating system, widths and interstitial status, and drain the set-up calls first when they
// care about later frames.
class RigDevice : public platform::Device {
public:
    std::string os = "Android";
    int width = 1080;
    std::string os_kind() const override { return os; }
    int display_width_px() const override { return width; }
};

// An ad service whose banner width and interstitial status the test sets.
class RigAds : public platform::AdService {
public:
    int width = 320;
    // Polled through interstitial_status(); a test changes it between frames by way of
    // AdsRig::ads().
    std::string status = "None";
    // The calls can stay empty because the tests read requests from the world's "ads" events, not
    // from this stub.
    void init(std::string_view) override {}
    void add_banner(std::string_view, int) override {}
    int banner_width() override { return width; }
    void move_banner(int, int) override {}
    void remove_banner() override {}
    void load_interstitial() override {}
    std::string interstitial_status() override { return status; }
    void show_interstitial() override {}
};

// Fills the sound slot of the services so that the game runs silently.
class NoSound : public platform::Sound {
public:
    void play(std::string_view, int, bool) override {}
    void play_music(std::string_view, bool) override {}
};

// A game whose only screen holds what `layout` places, with every ad call kept as text.
class AdsRig {
public:
    AdsRig(std::string os, int display_width, int banner_width,
           std::function<void(rt::World&)> layout) {
        auto device = std::make_unique<RigDevice>();
        device->os = std::move(os);
        device->width = display_width;
        auto ads = std::make_unique<RigAds>();
        ads->width = banner_width;
        // The plain pointer is taken before ownership moves into services_, so the test can still
        // change the status afterwards.
        ads_ = ads.get();
        services_.device = std::move(device);
        services_.ads = std::move(ads);
        services_.sound = std::make_unique<NoSound>();
        game_ = std::make_unique<Game>(services_, sprites_, 1);
        game_->world.add_screen("ads_rig", std::move(layout));
        game_->world.start("ads_rig");
        // Picks up the calls made while the screen is being set up, before any frame has run.
        collect();
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            game_->world.run_frame(rt::InputFrame{});
            // Inside the loop, because the next frame replaces the event list; collecting once at
            // the end would lose calls from earlier frames.
            collect();
        }
    }
    // The calls since the last take, e.g. "init(id)", "move_banner(380,0)".
    std::vector<std::string> take() { return std::exchange(calls_, {}); }

    Game& game() { return *game_; }
    RigAds& ads() { return *ads_; }
    std::size_t count(std::string_view kind) const { return game_->world.count(kind); }

private:
    // Writes one line per "ads" event, with strings quoted and integers bare: call "add_banner"
    // with a string "id" and the number 1 becomes "add_banner('id',1)". A value of another type
    // adds no text, though its comma is still written.
    void collect() {
        for (auto& e : game_->world.events().events) {
            if (e.type != "ads") continue;
            std::string line = e.str("call") + "(";
            bool first = true;
            for (auto& [key, value] : e.args) {
                // Skipped before the comma logic, so it does not matter where "call" stands among
                // the arguments.
                if (key == "call") continue;
                if (!first) line += ",";
                first = false;
                if (auto* s = std::get_if<std::string>(&value)) line += "'" + *s + "'";
                if (auto* n = std::get_if<long long>(&value)) line += std::to_string(*n);
            }
            calls_.push_back(line + ")");
        }
    }

    // Declared before game_, as services_ is, so that both are destroyed after the game that was
    // built with them.
    rt::SpriteSet sprites_ = rt::SpriteSet::parse("");
    platform::Services services_;
    // Not owned; points at the service held in services_.
    RigAds* ads_ = nullptr;
    std::unique_ptr<Game> game_;
    std::vector<std::string> calls_;
};

// Gives the three request types one common layout type, so they can share a table of cases.
template <class T>
std::function<void(rt::World&)> place() {
    return [](rt::World& w) { w.create<T>(0, 0); };
}

// Built by joining adjacent string literals, so the macro must expand to a literal. The inner
// quotes match what collect() puts around strings.
const std::string interstitial_id = "'" SUMFALL_AD_UNIT_INTERSTITIAL "'";
const std::string banner_id = "'" SUMFALL_AD_UNIT_BANNER "'";

TEST(Ads, EachRequestMakesItsCallsInOrderForThePlatform) {
    struct Case {
        const char* what;
        std::string os;
        std::function<void(rt::World&)> layout;
        std::vector<std::string> calls;
        // Expected state.bannerId after set-up; "stale" means the request left the value alone.
        std::string banner_after;
    };
    // The move is (1080 - 320) / 2 = 380. The show rows hold init twice because a show request
    // brings in a load request, which adds its own init and load_interstitial.
    const std::vector<Case> cases = {
        {"banner",
         "Android",
         place<AddBanner>(),
         {"init(" + interstitial_id + ")", "add_banner(" + banner_id + ",1)", "move_banner(380,0)"},
         SUMFALL_AD_UNIT_BANNER},
        {"banner on iOS",
         "iOS",
         place<AddBanner>(),
         {"init('')", "add_banner('',1)", "move_banner(380,0)"},
         ""},
        {"remove banner", "Android", place<RemoveBanner>(), {"remove_banner()"}, "stale"},
        {"remove banner on iOS", "iOS", place<RemoveBanner>(), {"remove_banner()"}, "stale"},
        {"load",
         "Linux",
         place<LoadInterstitial>(),
         {"init(" + interstitial_id + ")", "load_interstitial()"},
         SUMFALL_AD_UNIT_BANNER},
        {"load on iOS", "iOS", place<LoadInterstitial>(), {"init('')", "load_interstitial()"}, ""},
        // Only the exact name counts as iOS.
        {"load on ios",
         "ios",
         place<LoadInterstitial>(),
         {"init(" + interstitial_id + ")", "load_interstitial()"},
         SUMFALL_AD_UNIT_BANNER},
        {"show asks for a load first",
         "Windows",
         place<ShowInterstitial>(),
         {"init(" + interstitial_id + ")", "init(" + interstitial_id + ")", "load_interstitial()"},
         SUMFALL_AD_UNIT_BANNER},
        {"show on iOS",
         "iOS",
         place<ShowInterstitial>(),
         {"init('')", "init('')", "load_interstitial()"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdsRig rig{c.os, 1080, 320, [&](rt::World& w) {
                       // Set before the layout runs, so a request that writes the id can be told
                       // from one that does not touch it.
                       static_cast<Game&>(w.owner()).state.bannerId = "stale";
                       c.layout(w);
                   }};
        // No frame has run yet, so these calls come from set-up alone.
        EXPECT_EQ(rig.take(), c.calls);
        EXPECT_EQ(rig.game().state.bannerId, c.banner_after);
        // Nothing more while nothing is ready; the requests draw nothing and have no shape.
        rig.step(3);
        EXPECT_EQ(rig.take(), std::vector<std::string>{});
        EXPECT_TRUE(rig.game().world.draw_list().ops.empty());
        rig.game().world.each([](rt::Entity& e) {
            rt::Box b;
            EXPECT_FALSE(e.bounds(b)) << e.kind();
        });
    }
}

TEST(Ads, BannerIsCentredAcrossTheTopInDisplayPixels) {
    struct Case {
        int display, banner, x;
    };
    // An odd remainder is rounded down: (1081 - 320) / 2 = 380.5 gives 380. Equal widths give 0.
    for (const Case c : {Case{480, 320, 80}, Case{1080, 320, 380}, Case{1081, 320, 380},
                         Case{320, 320, 0}, Case{2048, 728, 660}}) {
        SCOPED_TRACE(std::to_string(c.display) + " - " + std::to_string(c.banner));
        AdsRig rig{"Android", c.display, c.banner, place<AddBanner>()};
        auto calls = rig.take();
        // Stops here on a wrong count, so that calls[2] below stays in range.
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[2], "move_banner(" + std::to_string(c.x) + ",0)");
    }
}

TEST(Ads, ShowWaitsForExactlyReadyThenShowsOnceAndGoes) {
    AdsRig rig{"Android", 1080, 320, place<ShowInterstitial>()};
    rig.take();
    // Near misses in case and spacing must not count as ready; after two frames of each the
    // request is still there.
    for (const char* status : {"ready", "Loading", "", "READY", "Ready ", " Ready", "None"}) {
        SCOPED_TRACE(status);
        rig.ads().status = status;
        rig.step(2);
        EXPECT_EQ(rig.take(), std::vector<std::string>{});
        EXPECT_EQ(rig.count("ShowInterstitial"), 1u);
    }
    rig.ads().status = "Ready";
    // One frame is enough both to make the call and to remove the request.
    rig.step();
    EXPECT_EQ(rig.take(), std::vector<std::string>{"show_interstitial()"});
    EXPECT_EQ(rig.count("ShowInterstitial"), 0u);
    EXPECT_EQ(rig.count("LoadInterstitial"), 1u);  // the load request stays, idle
    rig.step(3);
    EXPECT_EQ(rig.take(), std::vector<std::string>{});
}

TEST(Ads, AFrozenShowRequestWaitsUntilTheScreenWakes) {
    AdsRig rig{"Android", 1080, 320, place<ShowInterstitial>()};
    rig.take();
    // Frozen before the status turns ready, so the request has no active frame in which it could
    // see "Ready".
    rig.game().world.freeze_all();
    rig.ads().status = "Ready";
    rig.step(5);
    EXPECT_EQ(rig.take(), std::vector<std::string>{});
    EXPECT_EQ(rig.count("ShowInterstitial"), 1u);

    // The status is still "Ready", so waking alone lets the next frame show the ad.
    rig.game().world.wake_all();
    rig.step();
    EXPECT_EQ(rig.take(), std::vector<std::string>{"show_interstitial()"});
    EXPECT_EQ(rig.count("ShowInterstitial"), 0u);
}

}  // namespace
}  // namespace sumfall::test
