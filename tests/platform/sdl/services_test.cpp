// The SDL window's input under the dummy video driver, and the sound and network rules.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "board.hpp"
#include "platform/sdl/links.hpp"
#include "platform/sdl/network.hpp"
#include "platform/sdl/painter.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "platform/sdl/sound.hpp"

using namespace sumfall;
namespace sdl = sumfall::platform::sdl;

namespace {

class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        window_ = std::make_unique<sdl::Window>(sprites_, "/nonexistent");
        // Our window is the newest one SDL knows.
        SDL_Window* newest = nullptr;
        for (Uint32 id = 1; id < 256; ++id)
            if (SDL_Window* w = SDL_GetWindowFromID(id)) newest = w;
        ASSERT_NE(newest, nullptr);
        newest_ = newest;
        SDL_GetWindowSize(newest, &ww_, &wh_);
    }

    void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    void finger(Uint32 type, double wx, double wy) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = 7;
        e.tfinger.x = static_cast<float>(wx / ww_);
        e.tfinger.y = static_cast<float>(wy / wh_);
        SDL_PushEvent(&e);
    }
    void key(Uint32 type, SDL_Keycode sym, bool repeat = false, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        SDL_PushEvent(&e);
    }
    void window_event(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        SDL_PushEvent(&e);
    }

    rt::SpriteSet sprites_;
    std::unique_ptr<sdl::Window> window_;
    SDL_Window* newest_ = nullptr;
    int ww_ = 0, wh_ = 0;
};

// What the window asks of the desktop's sound, recorded.
class RecordingSound final : public sdl::DesktopSound {
public:
    void play(std::string_view, int, bool) override {}
    void play_music(std::string_view, bool) override {}
    void set_muted(bool m) override { muted_ = m; }
    bool muted() const override { return muted_; }
    void set_volume(int v) override { volume_ = v; }
    int volume() const override { return volume_; }
    void set_paused(bool p) override { paused = p; }
    bool paused = false;

private:
    bool muted_ = false;
    int volume_ = 100;
};

}  // namespace

// The desktop's own keys act in the window and never reach the game; Escape is the back key;
// the wheel gives a drag's length; focus and hiding pause the sound.
TEST_F(SdlWindow, DesktopKeysWheelAndPauses) {
    RecordingSound sound;
    window_->attach_sound(&sound);
    rt::InputFrame in;
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    key(SDL_KEYDOWN, SDLK_s);
    key(SDL_KEYDOWN, SDLK_s, true);               // a repeat toggles nothing
    key(SDL_KEYDOWN, SDLK_s, false, KMOD_LCTRL);  // nor does Ctrl+S
    key(SDL_KEYDOWN, SDLK_F11);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = -2;  // toward the player: down the list
    SDL_PushEvent(&wheel);
    ASSERT_TRUE(window_->pump(in));
    EXPECT_TRUE(in.key_down(rt::Key::back));
    EXPECT_TRUE(sound.muted());
    EXPECT_TRUE(window_->placement().fullscreen);
    EXPECT_DOUBLE_EQ(in.wheel, -120);
    EXPECT_EQ(std::count(in.key_pressed.begin(), in.key_pressed.end(), true), 1);

    key(SDL_KEYDOWN, SDLK_RETURN, false, KMOD_LALT);
    window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(window_->pump(in));
    EXPECT_DOUBLE_EQ(in.wheel, 0);
    EXPECT_FALSE(window_->placement().fullscreen);
    EXPECT_TRUE(sound.paused);
    window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(window_->pump(in));
    EXPECT_FALSE(sound.paused);

    // Hidden: paused and waiting; a close asked for meanwhile ends the wait and the loop.
    SDL_HideWindow(newest_);
    ASSERT_TRUE(window_->pump(in));
    EXPECT_TRUE(window_->hidden());
    EXPECT_TRUE(sound.paused);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    window_->wait_until_shown();
    EXPECT_FALSE(window_->pump(in));
    window_->attach_sound(nullptr);
}

// A still screen is drawn once; a changed picture, a moved view or an uncovered window again.
TEST_F(SdlWindow, RedrawsOnlyWhatChanged) {
    rt::DrawList list;
    list.ops.emplace_back(rt::RectOp{10, 10, 50, 50, rt::white, 1});
    rt::InputFrame in;
    ASSERT_TRUE(window_->pump(in));
    EXPECT_TRUE(window_->present(list, 0, 0));
    EXPECT_FALSE(window_->present(list, 0, 0));
    EXPECT_TRUE(window_->present(list, 0, 10));
    std::get<rt::RectOp>(list.ops[0]).alpha = 0.5;
    EXPECT_TRUE(window_->present(list, 0, 10));
    EXPECT_FALSE(window_->present(list, 0, 10));
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&exposed);
    ASSERT_TRUE(window_->pump(in));
    EXPECT_TRUE(window_->present(list, 0, 10));
    // The next frame's list reuses the same text storage: a value that changes in place
    // ("5" to "6") is a changed picture all the same.
    list.clear();
    list.ops.emplace_back(rt::TextOp{list.keep("5"), nullptr, 20, 20});
    EXPECT_TRUE(window_->present(list, 0, 10));
    list.clear();
    list.ops.emplace_back(rt::TextOp{list.keep("6"), nullptr, 20, 20});
    EXPECT_TRUE(window_->present(list, 0, 10));
    EXPECT_FALSE(window_->present(list, 0, 10));
}

// A flick whose press and moves come within one frame, from the mouse and from a finger: the
// game sees the press on the block under it, then the pull that pushes it into its neighbour.
TEST_F(SdlWindow, AFlickWithinOneFrameGrabsTheBlockUnderThePress) {
    const platform::Geometry g = platform::Geometry::fit(ww_, wh_);
    auto wx = [&](double x) { return g.left + x * g.scale; };
    auto wy = [&](double y) { return g.top + y * g.scale; };
    using test::BlockType;
    for (const bool by_finger : {false, true}) {
        test::BoardRun m{
            {.blocks = {{BlockType::numeros, 240, 750, 1}, {BlockType::numeros, 300, 750, 2}}}};
        auto send = [&](Uint32 mouse_type, Uint32 finger_type, double x, double y) {
            if (by_finger)
                finger(finger_type, wx(x), wy(y));
            else
                mouse(mouse_type, static_cast<int>(wx(x)), static_cast<int>(wy(y)));
        };
        send(SDL_MOUSEBUTTONDOWN, SDL_FINGERDOWN, 240, 750);
        send(SDL_MOUSEMOTION, SDL_FINGERMOTION, 350, 750);
        send(SDL_MOUSEMOTION, SDL_FINGERMOTION, 460, 750);
        rt::InputFrame in;
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_TRUE(window_->pump(in));
            m.s().step(in);
        }
        EXPECT_EQ(m.state().contadores, 9) << (by_finger ? "finger" : "mouse");
        auto* merged = m.at(300, 750);
        ASSERT_NE(merged, nullptr);
        EXPECT_EQ(merged->numero, 3) << (by_finger ? "finger" : "mouse");
        send(SDL_MOUSEBUTTONUP, SDL_FINGERUP, 460, 750);
        ASSERT_TRUE(window_->pump(in));
        EXPECT_TRUE(in.released);
    }
}

// Window units map to view units; a press and release within one frame become two frames;
// keys give edges without repeats; closing the window ends the loop.
TEST_F(SdlWindow, TurnsEventsIntoFrames) {
    ASSERT_GT(ww_, 0);
    const platform::Geometry g = platform::Geometry::fit(ww_, wh_);
    rt::InputFrame in;
    mouse(SDL_MOUSEBUTTONDOWN, ww_ / 2, wh_ / 2);
    mouse(SDL_MOUSEBUTTONUP, ww_ / 2, wh_ / 2);
    key(SDL_KEYDOWN, SDLK_h);
    key(SDL_KEYDOWN, SDLK_BACKSPACE, true);  // a repeat is no new press
    ASSERT_TRUE(window_->pump(in));
    EXPECT_TRUE(in.pressed);
    EXPECT_TRUE(in.held);
    EXPECT_FALSE(in.released);
    EXPECT_NEAR(in.x, 240, 1 / g.scale + 0.01);
    EXPECT_NEAR(in.y, 400, 1 / g.scale + 0.01);
    EXPECT_DOUBLE_EQ(in.window_y, wh_ / 2);
    EXPECT_TRUE(in.key_down(rt::Key::home));
    EXPECT_FALSE(in.key_down(rt::Key::back));

    key(SDL_KEYUP, SDLK_h);
    ASSERT_TRUE(window_->pump(in));
    EXPECT_FALSE(in.pressed);
    EXPECT_TRUE(in.released);
    EXPECT_FALSE(in.held);
    EXPECT_FALSE(in.key_down(rt::Key::home));
    EXPECT_TRUE(in.key_up(rt::Key::home));

    // A press is seen at its own point; the move after it in its frame is the next frame's.
    mouse(SDL_MOUSEBUTTONDOWN, g.left, g.top);
    mouse(SDL_MOUSEMOTION, g.left + g.width - 1, g.top + g.height - 1);
    key(SDL_KEYDOWN, SDLK_F2);
    ASSERT_TRUE(window_->pump(in));
    EXPECT_TRUE(in.pressed && in.held && !in.released);
    EXPECT_NEAR(in.x, 0, 1 / g.scale);
    EXPECT_NEAR(in.y, 0, 1 / g.scale);
    EXPECT_TRUE(in.key_down(rt::Key::f2));

    ASSERT_TRUE(window_->pump(in));
    EXPECT_FALSE(in.pressed || in.released);
    EXPECT_TRUE(in.held);
    EXPECT_NEAR(in.x, 480, 2 / g.scale);
    EXPECT_NEAR(in.y, 800, 2 / g.scale);

    // Losing focus mid-drag lets go; the late button-up then is no second release.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&focus);
    ASSERT_TRUE(window_->pump(in));
    EXPECT_TRUE(in.released);
    EXPECT_FALSE(in.held);
    mouse(SDL_MOUSEBUTTONUP, 10, 10);
    ASSERT_TRUE(window_->pump(in));
    EXPECT_FALSE(in.released || in.pressed || in.held);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(window_->pump(in));
}

TEST(SdlSound, NewEffectTakesAFreeChannelElseTheLeastImportant) {
    using C = sdl::ChannelState;
    struct Case {
        std::vector<C> channels;
        int priority, expected;
    };
    const std::vector<Case> cases = {
        {{{true, 50, 1}, {false, 90, 2}, {true, 10, 3}}, 0, 1},  // free wins, whatever priority
        {{{true, 50, 1}, {true, 10, 2}, {true, 30, 3}}, 20, 1},  // lowest priority goes
        {{{true, 50, 5}, {true, 50, 2}, {true, 50, 3}}, 50, 1},  // equal: the oldest goes
        {{{true, 50, 1}, {true, 60, 2}}, 40, -1},                // all more important: none
    };
    for (const Case& c : cases) EXPECT_EQ(sdl::pick_channel(c.channels, c.priority), c.expected);
}

TEST(SdlSound, PlaysWithoutADeviceOrWithTheDummyOne) {
    auto sound = sdl::make_sound();
    for (int i = 0; i < 20; ++i) sound->play("sound_click", i, false);
    sound->play_music("sound_final_stage", false);
    sound->play_music("sound_derrota", false);
    sound->play("no_such_sound", 50, false);
}

TEST(SdlNetwork, FindsDefaultRoutesOffLoopback) {
    const char* v4_head =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    struct Case {
        const char* rows;
        bool expected;
    };
    for (const Case& c :
         {Case{"eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", true},
          Case{"eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", false},
          Case{"lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", false},
          Case{"eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n", false},
          Case{"", false}}) {
        EXPECT_EQ(sdl::has_default_route_v4(std::string(v4_head) + c.rows), c.expected) << c.rows;
    }
    const std::string zero(32, '0');
    const std::string v6_default = zero + " 00 " + zero +
                                   " 00 fe800000000000000000000000000001 "
                                   "00000400 00000001 00000000 00000003 wlan0\n";
    const std::string v6_unreachable =
        zero + " 00 " + zero + " 00 " + zero + " ffffffff 00000001 00000000 00200200       lo\n";
    const std::string v6_local = "fe800000000000000000000000000000 40 " + zero + " 00 " + zero +
                                 " 00000100 00000001 00000000 00000001 wlan0\n";
    EXPECT_TRUE(sdl::has_default_route_v6(v6_local + v6_default));
    EXPECT_FALSE(sdl::has_default_route_v6(v6_local + v6_unreachable));
}

TEST(SdlLinks, OpensWebPagesOnly) {
    for (const char* url : {"https://example.invalid/game", "http://example.invalid", "HTTPS://x"})
        EXPECT_TRUE(sdl::is_web_link(url)) << url;
    for (const char* url : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)",
                            "ftp://example.invalid/", "http:/", "https://", " https://x", ""})
        EXPECT_FALSE(sdl::is_web_link(url)) << url;
}
