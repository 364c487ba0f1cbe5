// The house ads: the banner slot, the interstitial's load, show and dismissal, the pointer and
// the keys it keeps from the game, the PLAY buttons, and its picture through the real renderer.
#include "platform/house_ads.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "input_frames.hpp"
#include "outreach/ads.hpp"
#include "platform/headless/headless_services.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "scenario.hpp"
#include "state/game.hpp"

namespace fs = std::filesystem;
using namespace sumfall;
using platform::HouseAds;

namespace {

const rt::SpriteSet& asset_sprites() {
    static const rt::SpriteSet set = rt::SpriteSet::load(SUMFALL_ASSET_DIR "/sprites.txt");
    return set;
}

std::vector<rt::SpriteOp> sprites_in(const rt::DrawList& list, std::string_view name) {
    std::vector<rt::SpriteOp> out;
    for (auto& op : list.ops)
        if (auto* s = std::get_if<rt::SpriteOp>(&op); s && s->name == name) out.push_back(*s);
    return out;
}

void ticks(HouseAds& ads, unsigned long n) {
    for (unsigned long i = 0; i < n; ++i) ads.tick(0);
}

// Remembers the links it was asked to open.
struct RecordingLinks : platform::Links {
    std::vector<std::string> opened;
    void open(std::string_view url) override { opened.emplace_back(url); }
};

constexpr const char* house_link = "https://example.invalid/house";

// A banner up at (80, 0) that opens the house link into `links`, and the middle of its PLAY.
struct HouseBanner {
    RecordingLinks links;
    HouseAds ads{asset_sprites(), &links, house_link};
    double play_x = 80 + (HouseAds::play_left + HouseAds::play_right) / 2;
    double play_y = (HouseAds::play_top + HouseAds::play_bottom) / 2;
    HouseBanner() {
        ads.add_banner("banner", 1);
        ads.move_banner(80, 0);
    }
};

rt::InputFrame tap_at(double x, double y) {
    rt::InputFrame in;
    in.released = true;
    in.x = x;
    in.y = y;
    return in;
}

TEST(HouseAds, ReadyOnlyAfterTheDelayAndOnlyUntilItIsShown) {
    HouseAds ads(asset_sprites());
    EXPECT_EQ(ads.interstitial_status(), "None");
    ads.show_interstitial();  // nothing loaded
    EXPECT_FALSE(ads.interstitial_up());

    ads.load_interstitial();
    ticks(ads, HouseAds::ready_after_frames - 1);
    EXPECT_EQ(ads.interstitial_status(), "Loading");
    ads.show_interstitial();  // one frame early
    EXPECT_FALSE(ads.interstitial_up());
    ads.load_interstitial();  // a second load does not start the wait again
    ticks(ads, 1);
    EXPECT_EQ(ads.interstitial_status(), "Ready");

    ads.init("again");  // initialising again keeps the loaded one
    EXPECT_EQ(ads.interstitial_status(), "Ready");
    ads.show_interstitial();
    EXPECT_TRUE(ads.interstitial_up());
    EXPECT_EQ(ads.interstitial_status(), "Showing");

    rt::InputFrame close = tap_at(HouseAds::close_x, HouseAds::close_y);
    ads.filter_input(close);
    EXPECT_FALSE(ads.interstitial_up());
    // Shown: no interstitial again until the next load has waited its delay.
    ticks(ads, 500);
    EXPECT_EQ(ads.interstitial_status(), "None");
    ads.show_interstitial();
    EXPECT_FALSE(ads.interstitial_up());
    ads.load_interstitial();
    ticks(ads, HouseAds::ready_after_frames);
    ads.show_interstitial();
    EXPECT_TRUE(ads.interstitial_up());
    EXPECT_EQ(ads.house_ad_frame(), 1);  // the house ads take turns
}

TEST(HouseAds, ThePlayerDismissesWithTheCloseButtonOrLaterAnywhere) {
    HouseAds ads(asset_sprites());
    ads.load_interstitial();
    ticks(ads, HouseAds::ready_after_frames);
    ads.show_interstitial();

    // While it is up the game gets no pointer: no press, no hold, no release.
    rt::InputFrame press;
    press.pressed = press.held = true;
    press.x = 240;
    press.y = 400;
    ads.filter_input(press);
    EXPECT_FALSE(press.pressed || press.held || press.released);

    rt::InputFrame early = tap_at(240, 400);
    ads.filter_input(early);
    EXPECT_TRUE(ads.interstitial_up()) << "a tap beside the close button too soon";
    EXPECT_FALSE(early.released);
    rt::InputFrame near_close = tap_at(HouseAds::close_x - 40, HouseAds::close_y);
    ads.filter_input(near_close);
    EXPECT_TRUE(ads.interstitial_up());

    ticks(ads, HouseAds::tap_anywhere_after_frames);
    rt::InputFrame later = tap_at(240, 400);
    ads.filter_input(later);
    EXPECT_FALSE(ads.interstitial_up());
    EXPECT_FALSE(later.released) << "the dismissing tap is the ad's, not the game's";

    rt::InputFrame after = tap_at(240, 400);
    ads.filter_input(after);
    EXPECT_TRUE(after.released) << "closed: the pointer is the game's again";
}

rt::InputFrame key(rt::Key k, bool down) {
    rt::InputFrame in;
    (down ? in.key_pressed : in.key_released)[static_cast<std::size_t>(k)] = true;
    return in;
}

// Up, the interstitial takes the keys: Back closes it, and no key that went down under it
// reaches the game, its release after the close included. Keys that were down before it came
// up, and keys after it, are the game's.
TEST(HouseAds, TheInterstitialTakesTheKeysAndBackClosesIt) {
    using rt::Key;
    struct Step {
        Key key;
        bool down;
        bool games;  // the game sees this edge
        bool up;     // the interstitial is up after it
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"Back closes it", {{Key::back, true, false, false}, {Key::back, false, false, false}}},
        {"Home stays from the game",
         {{Key::home, true, false, true}, {Key::home, false, false, true}}},
        {"Home down under it, Back, then Home up",
         {{Key::home, true, false, true},
          {Key::back, true, false, false},
          {Key::home, false, false, false},
          {Key::back, false, false, false},
          {Key::home, true, true, false},
          {Key::home, false, true, false}}},
        {"Menu down before it, up under it", {{Key::menu, false, false, true}}},
    };
    for (const Case& c : cases) {
        HouseAds ads(asset_sprites());
        ads.load_interstitial();
        ticks(ads, HouseAds::ready_after_frames);
        ads.show_interstitial();
        for (const Step& st : c.steps) {
            rt::InputFrame in = key(st.key, st.down);
            ads.filter_input(in);
            EXPECT_EQ(st.down ? in.key_down(st.key) : in.key_up(st.key), st.games) << c.what;
            EXPECT_EQ(ads.interstitial_up(), st.up) << c.what;
        }
    }
    // Back pressed and let go within one frame closes it and is not the game's either.
    HouseAds ads(asset_sprites());
    ads.load_interstitial();
    ticks(ads, HouseAds::ready_after_frames);
    ads.show_interstitial();
    rt::InputFrame both = key(Key::back, true);
    both.key_released[static_cast<std::size_t>(Key::back)] = true;
    ads.filter_input(both);
    EXPECT_FALSE(ads.interstitial_up());
    EXPECT_FALSE(both.key_down(Key::back) || both.key_up(Key::back));
}

// Escape under the ad of the real title: no hidden "Return to the menu?" dialog; once the ad
// is gone the same key asks it.
TEST(HouseAds, EscapeUnderTheAdDoesNotReachTheGame) {
    HouseAds ads(asset_sprites());
    test::Scenario s{1};
    s.run(30);
    ASSERT_EQ(s.screen(), "menu");
    ads.load_interstitial();
    ticks(ads, HouseAds::ready_after_frames);
    ads.show_interstitial();
    auto press_and_let_go = [&] {
        for (bool down : {true, false}) {
            rt::InputFrame in = key(rt::Key::back, down);
            ads.filter_input(in);
            s.step(in);
        }
        s.run(5);
    };
    press_and_let_go();
    EXPECT_FALSE(ads.interstitial_up());
    EXPECT_EQ(s.world().count("goto_menu"), 0u) << "a dialog behind the ad";
    press_and_let_go();
    EXPECT_EQ(s.world().count("goto_menu"), 1u) << "the key is the game's again";
}

// The interstitial's PLAY opens the house link, as the banner's does, and closes it; a tap
// beside it does neither (before the tap-anywhere time).
TEST(HouseAds, TheInterstitialsPlayOpensTheHouseLink) {
    for (int ad = 0; ad < HouseAds::house_ad_count; ++ad) {
        RecordingLinks links;
        HouseAds ads(asset_sprites(), &links, house_link);
        for (int shown = 0; shown <= ad; ++shown) {
            ads.load_interstitial();
            ticks(ads, HouseAds::ready_after_frames);
            ads.show_interstitial();
            if (shown < ad) {
                rt::InputFrame close = tap_at(HouseAds::close_x, HouseAds::close_y);
                ads.filter_input(close);
            }
        }
        ASSERT_EQ(ads.house_ad_frame(), ad);
        const double top = HouseAds::ad_play_top[static_cast<std::size_t>(ad)];
        rt::InputFrame beside = tap_at(240, top - 10);
        ads.filter_input(beside);
        EXPECT_TRUE(ads.interstitial_up()) << ad;
        EXPECT_TRUE(links.opened.empty()) << ad;
        rt::InputFrame play = tap_at(240, top + HouseAds::ad_play_height / 2);
        ads.filter_input(play);
        EXPECT_FALSE(play.released) << "the tap is the ad's";
        EXPECT_FALSE(ads.interstitial_up()) << ad;
        EXPECT_EQ(links.opened, std::vector<std::string>{house_link}) << ad;
    }
}

TEST(HouseAds, OneBannerSlotAtThePositionTheGameGave) {
    HouseAds ads(asset_sprites());
    rt::InputFrame in;
    in.window_scale = 2;  // two display pixels per view unit
    ads.filter_input(in);
    EXPECT_EQ(ads.banner_width(), 640);

    ads.init("unit");
    ads.add_banner("banner", 1);
    ads.move_banner(160, 0);
    ads.init("unit");
    ads.add_banner("banner", 1);  // again while it is up
    ads.move_banner(160, 0);

    rt::DrawList list;
    list.view_x = 0;
    list.view_y = 300;  // a scrolled view: the banner stays at the top of the display
    ads.append_overlay(list);
    const auto banners = sprites_in(list, "spr_house_banner");
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_TRUE(banners[0].from_corner);
    EXPECT_DOUBLE_EQ(banners[0].x, 80);
    EXPECT_DOUBLE_EQ(banners[0].y, 300);

    ads.remove_banner();
    rt::DrawList none;
    ads.append_overlay(none);
    EXPECT_TRUE(none.ops.empty());
}

// A gesture that begins on the banner is the banner's: the game sees none of it, and a release
// on PLAY opens the house link. One that begins off the banner stays the game's.
TEST(HouseAds, TheBannerKeepsItsTapsAndItsPlayOpensTheHouseLink) {
    HouseBanner b;
    auto& [links, ads, play_x, play_y] = b;
    struct Case {
        const char* what;
        double press_x, press_y, release_x, release_y;
        bool games;       // the game sees the gesture
        bool opens_link;  // the house link opens on the release
    };
    const Case cases[] = {
        {"tap on PLAY", play_x, play_y, play_x, play_y, false, true},
        {"tap on the banner beside PLAY", 130, 25, 130, 25, false, false},
        {"from the banner onto PLAY", 130, 25, play_x, play_y, false, true},
        {"from PLAY off the banner", play_x, play_y, play_x, 300, false, false},
        {"below the banner", play_x, 60, play_x, 60, true, false},
        {"from below onto PLAY", play_x, 60, play_x, play_y, true, false},
        {"left of the banner", 60, 25, 60, 25, true, false},
    };
    for (const Case& c : cases) {
        links.opened.clear();
        rt::InputFrame press = test::pointer(c.press_x, c.press_y, true, true, false);
        rt::InputFrame hold = test::pointer(c.release_x, c.release_y, false, true, false);
        rt::InputFrame release = test::pointer(c.release_x, c.release_y, false, false, true);
        ads.filter_input(press);
        ads.filter_input(hold);
        ads.filter_input(release);
        EXPECT_EQ(press.pressed, c.games) << c.what;
        EXPECT_EQ(hold.held, c.games) << c.what;
        EXPECT_EQ(release.released, c.games) << c.what;
        EXPECT_EQ(links.opened,
                  c.opens_link ? std::vector<std::string>{house_link} : std::vector<std::string>{})
            << c.what;
    }

    // No banner up: nothing of the pointer is kept.
    ads.remove_banner();
    rt::InputFrame gone = test::pointer(play_x, play_y, true, true, false);
    ads.filter_input(gone);
    EXPECT_TRUE(gone.pressed);

    // An interstitial that comes up mid-gesture takes the pointer; once it is gone the next
    // gesture off the banner is the game's again.
    ads.add_banner("banner", 1);
    rt::InputFrame on = test::pointer(130, 25, true, true, false);
    ads.filter_input(on);
    ads.load_interstitial();
    ticks(ads, HouseAds::ready_after_frames);
    ads.show_interstitial();
    rt::InputFrame close = tap_at(HouseAds::close_x, HouseAds::close_y);
    ads.filter_input(close);
    ASSERT_FALSE(ads.interstitial_up());
    rt::InputFrame next = test::pointer(240, 400, true, true, false);
    ads.filter_input(next);
    EXPECT_TRUE(next.pressed);
}

// On the world selection scrolled so that a tile lies under the banner, a tap on PLAY opens the
// house link and not the tile.
TEST(HouseAds, ATapOnTheBannerDoesNotReachTheTileUnderIt) {
    HouseBanner b;
    auto& [links, ads, play_x, play_y] = b;
    for (const bool banner : {true, false}) {
        if (!banner) ads.remove_banner();
        links.opened.clear();
        test::ScenarioOptions o;
        o.start = "seleccion_mundo";
        o.set = {{"nivel", "801"}};  // scrolled to 240: the first row's tiles reach the top
        test::Scenario s{1, {}, o};
        s.run(30);
        ASSERT_EQ(s.world().view_y, 240);
        for (auto in : {test::pointer(play_x, play_y, true, true, false),
                        test::pointer(play_x, play_y, false, false, true), rt::InputFrame{}}) {
            ads.filter_input(in);
            s.step(in);
        }
        if (banner) {
            EXPECT_EQ(s.screen(), "seleccion_mundo");
            EXPECT_EQ(links.opened, std::vector<std::string>{house_link});
        } else {
            EXPECT_NE(s.screen(), "seleccion_mundo") << "without the banner the tile is tapped";
            EXPECT_TRUE(links.opened.empty());
        }
    }
}

// The game's own AddBanner against the desktop service and its display: centred in the view.
TEST(HouseAds, TheGamesBannerRequestCentresItInTheView) {
    for (const double scale : {1.0, 1.5, 2.25}) {
        auto desktop = std::make_unique<HouseAds>(asset_sprites());
        HouseAds& ads = *desktop;
        ads.set_display_scale(scale);
        platform::Services services = platform::headless::make_services(nullptr);
        services.device = platform::make_ad_display(std::move(services.device), ads);
        services.ads = std::move(desktop);
        Game game(services, asset_sprites(), 1);
        game.world.add_screen("banner_probe",
                              [](rt::World& w) { w.create<outreach::AddBanner>(0, 0); });
        game.world.start("banner_probe");
        EXPECT_EQ(services.device->os_kind(), "Linux");
        ASSERT_TRUE(ads.banner_up());
        EXPECT_NEAR(ads.banner_x(), (480 - 320) / 2.0, 1.0 / scale) << scale;
        EXPECT_EQ(ads.banner_y(), 0);
    }
}

// A show request of the game against the desktop service: shown the frame the delay is over.
TEST(HouseAds, TheGamesShowRequestWaitsForTheDelay) {
    auto desktop = std::make_unique<HouseAds>(asset_sprites());
    HouseAds& ads = *desktop;
    platform::Services services = platform::headless::make_services(nullptr);
    services.ads = std::move(desktop);
    Game game(services, asset_sprites(), 1);
    game.world.add_screen("show_probe",
                          [](rt::World& w) { w.create<outreach::ShowInterstitial>(0, 0); });
    game.world.start("show_probe");  // asks for the load
    unsigned long frames = 0;
    while (!ads.interstitial_up() && frames < 1000) {
        ads.tick(++frames);
        game.world.run_frame({});
    }
    EXPECT_EQ(frames, HouseAds::ready_after_frames);
    EXPECT_EQ(game.world.count("ShowInterstitial"), 0u);
}

// The overlay through the real renderer: banner across the top, interstitial over everything.
class HouseAdsPicture : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        dir_ = fs::temp_directory_path() / ("sumfall_house_ads_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Renders `list` at scale 1 and returns the pixel (r, g, b) at view (x, y). The PNG is also
    // kept in $SUMFALL_AD_SHOTS, when set, as `name`.png.
    std::vector<int> shoot_pixel(const rt::DrawList& list, const std::string& name, int x, int y) {
        std::string png = (dir_ / (name + ".png")).string();
        if (const char* keep = std::getenv("SUMFALL_AD_SHOTS"); keep && *keep)
            png = (fs::path(keep) / (name + ".png")).string();
        std::string error;
        EXPECT_TRUE(platform::sdl::save_screenshot(list, list.view_x, list.view_y, asset_sprites(),
                                                   SUMFALL_ASSET_DIR, png, 1.0, &error))
            << error;
        SDL_Surface* loaded = IMG_Load(png.c_str());
        if (!loaded) return {};
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        const auto* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
        std::vector<int> rgb{p[0], p[1], p[2]};
        SDL_FreeSurface(rgba);
        return rgb;
    }

    fs::path dir_;
};

TEST_F(HouseAdsPicture, BannerAndInterstitialCoverTheGame) {
    HouseAds ads(asset_sprites());
    ads.add_banner("banner", 1);
    ads.move_banner(80, 0);
    rt::DrawList game;
    game.ops.emplace_back(rt::RectOp{0, 0, 480, 800, rt::Color{0, 255, 0}, 1});  // all green

    rt::DrawList with_banner = game;
    ads.append_overlay(with_banner);
    const auto inside = shoot_pixel(with_banner, "banner", 240, 25);
    const auto outside = shoot_pixel(with_banner, "banner", 240, 60);
    EXPECT_NE(inside, (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(outside, (std::vector<int>{0, 255, 0}));

    ads.load_interstitial();
    ticks(ads, HouseAds::ready_after_frames);
    ads.show_interstitial();
    rt::DrawList with_ad = game;
    ads.append_overlay(with_ad);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{5, 795}, {240, 400}, {475, 5}})
        EXPECT_NE(shoot_pixel(with_ad, "interstitial", x, y), (std::vector<int>{0, 255, 0}))
            << x << "," << y;
}

// Plays the game's ad requests of a scenario into a desktop service.
void replay_ads(const test::Scenario& s, HouseAds& ads) {
    for (auto& e : s.all_events("ads")) {
        const std::string call = e.str("call");
        auto number = [&](std::string_view key) {
            return static_cast<int>(std::get<long long>(*e.arg(key)));
        };
        if (call == "init")
            ads.init(e.str("id"));
        else if (call == "add_banner")
            ads.add_banner(e.str("id"), number("banner_type"));
        else if (call == "move_banner")
            ads.move_banner(number("x"), number("y"));
        else if (call == "remove_banner")
            ads.remove_banner();
        else if (call == "load_interstitial")
            ads.load_interstitial();
    }
}

// The real screens with the desktop ads over them: the title's banner, an interstitial over
// the title, and the more-games screen under the banner.
TEST_F(HouseAdsPicture, TheTitleAndTheMoreGamesScreenUnderTheAds) {
    test::Scenario title{3};
    title.run(30);
    ASSERT_EQ(title.screen(), "menu");
    HouseAds ads(asset_sprites());
    replay_ads(title, ads);
    ASSERT_TRUE(ads.banner_up()) << "the title asks for a banner at game start";
    rt::DrawList with_banner = title.draw();
    ads.append_overlay(with_banner);
    const auto bare = shoot_pixel(title.draw(), "title", 240, 25);
    EXPECT_NE(shoot_pixel(with_banner, "title_banner", 240, 25), bare);

    ads.load_interstitial();
    ticks(ads, HouseAds::ready_after_frames);
    ads.show_interstitial();
    rt::DrawList with_ad = title.draw();
    ads.append_overlay(with_ad);
    EXPECT_NE(shoot_pixel(with_ad, "title_interstitial", 240, 400),
              shoot_pixel(title.draw(), "title", 240, 400));

    test::ScenarioOptions o;
    o.start = "more_games";
    test::Scenario more{3, {}, o};
    more.run(30);
    rt::DrawList more_with_banner = more.draw();
    rt::InputFrame close = tap_at(HouseAds::close_x, HouseAds::close_y);
    ads.filter_input(close);
    ads.append_overlay(more_with_banner);
    EXPECT_FALSE(ads.interstitial_up());
    shoot_pixel(more_with_banner, "more_games_banner", 0, 0);
}

}  // namespace
