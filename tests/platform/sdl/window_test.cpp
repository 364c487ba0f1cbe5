// The game in a real window on an X server of the test's own: the desktop's keys, the wheel,
// fullscreen, mute and the window remembered between runs, a hidden window standing still,
// and a start without the Japanese font package.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/desktop_settings.hpp"
#include "platform/ini_file.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "scratch_folder.hpp"
#include "xvfb.hpp"

namespace sumfall::test {
namespace {

struct Placement {
    int x = 0, y = 0, w = 0, h = 0;
};

class DesktopWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Xvfb::available())
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup brings xvfb): real-window test "
                            "skipped";
        if (!on_path("xdotool"))
            GTEST_SKIP() << "xdotool is not installed (scripts/setup brings it): real-window "
                            "test skipped";
        x_ = std::make_unique<Xvfb>();
    }

    // The game on our display; its save folder, trace and cache are the test's own.
    void launch(std::vector<std::string> args = {}, std::map<std::string, std::string> env = {}) {
        ++runs_;
        std::vector<std::string> argv = {
            SUMFALL_BINARY, "--save-dir", save().string(), "--trace", trace_path().string(),
            "--seed",       "1"};
        argv.insert(argv.end(), args.begin(), args.end());
        env["DISPLAY"] = x_->display();
        env["SDL_VIDEODRIVER"] = "x11";
        env.emplace("SDL_AUDIODRIVER", "dummy");
        env["XDG_CACHE_HOME"] = (dir_.path() / "cache").string();
        // The system libraries SDL loads for a real display (D-Bus, the GL driver) keep
        // allocations past exit; our own code's leaks are checked by the in-process tests.
        env["ASAN_OPTIONS"] = "detect_leaks=0";
        // A display under heavy load may refuse a client now and then ("x11 not available"):
        // that is the machine, not the game, so such a start is tried again once.
        for (int attempt = 0; attempt < 2; ++attempt) {
            game_ = std::make_unique<Child>(argv, env, dir_.path() / "out.txt", err_path());
            eventually([&] {
                window_ = x_->xdotool("search --name '^Sumfall$'");
                return !window_.empty() || !game_->running();
            });
            if (!window_.empty() || game_->running() ||
                read_text(err_path()).find("cannot start SDL video") == std::string::npos)
                break;
        }
        window_ = window_.substr(0, window_.find('\n'));
        ASSERT_FALSE(window_.empty()) << "no game window; stderr: " << read_text(err_path());
        // Frames are running once the trace has a few lines.
        ASSERT_TRUE(eventually([&] { return trace_lines() > 3; }))
            << "no frames; stderr: " << read_text(err_path());
    }

    // After a failed launch the steps below return at once, so the test fails rather than
    // waiting out its time limit.
    void focus_and_key(const std::string& keys) {
        if (HasFatalFailure()) return;
        x_->xdotool("windowfocus " + window_);
        x_->xdotool("key " + keys);
    }

    // Lets the game's loop run some frames, so it has taken the events sent so far.
    void settle() {
        if (HasFatalFailure()) return;
        const long lines = trace_lines();
        ASSERT_TRUE(eventually([&] { return trace_lines() > lines + 10; }));
    }

    int stop() {
        const int status = game_->stop();
        EXPECT_EQ(status, 0) << read_text(err_path());
        return status;
    }

    Placement placement() const {
        Placement p;
        std::istringstream lines(x_->xdotool("getwindowgeometry --shell " + window_));
        std::string line;
        while (std::getline(lines, line)) {
            const auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string k = line.substr(0, eq);
            const int v = std::atoi(line.c_str() + eq + 1);
            if (k == "X") p.x = v;
            if (k == "Y") p.y = v;
            if (k == "WIDTH") p.w = v;
            if (k == "HEIGHT") p.h = v;
        }
        return p;
    }

    platform::DesktopSettings settings() const {
        platform::IniFile file(save().string());
        return platform::load_desktop_settings(file);
    }

    std::filesystem::path save() const { return dir_.path() / "save"; }
    std::filesystem::path trace_path() const {
        return dir_.path() / ("trace" + std::to_string(runs_) + ".jsonl");
    }
    std::filesystem::path err_path() const {
        return dir_.path() / ("err" + std::to_string(runs_) + ".txt");
    }
    std::string trace() const { return read_text(trace_path()); }
    long trace_lines() const {
        const std::string t = trace();
        return std::count(t.begin(), t.end(), '\n');
    }

    ScratchFolder dir_{"sumfall-window"};
    std::unique_ptr<Xvfb> x_;
    std::unique_ptr<Child> game_;
    std::string window_;
    int runs_ = 0;
};

// The desktop entry ties the window to its launcher by the window's class.
TEST_F(DesktopWindow, TheClassIsTheDesktopEntrys) {
    if (!on_path("xprop")) GTEST_SKIP() << "xprop is not installed (scripts/setup brings it)";
    launch();
    {
        const std::string entry = read_text(SUMFALL_SOURCE_DIR "/desktop/sumfall.desktop.in");
        const auto at = entry.find("StartupWMClass=");
        ASSERT_NE(at, std::string::npos);
        const std::string wm_class = entry.substr(at + 15, entry.find('\n', at) - at - 15);
        FILE* p = ::popen(("DISPLAY=" + x_->display() + " xprop -id " + window_ + " WM_CLASS")
                              .c_str(),
                          "r");
        char buf[256] = {};
        if (p) {
            if (!std::fgets(buf, sizeof buf, p)) buf[0] = 0;
            ::pclose(p);
        }
        EXPECT_NE(std::string(buf).find("\"" + wm_class + "\""), std::string::npos) << buf;
    }
    stop();
}

TEST_F(DesktopWindow, EscapeIsTheBackKey) {
    launch();
    focus_and_key("Escape");
    EXPECT_TRUE(eventually([&] {
        return trace().find("\"kind\":\"goto_menu\"") != std::string::npos;
    })) << "no back dialog after Escape";
    stop();
}

// F11 goes fullscreen and the next run starts so; Alt+Enter goes back. (Without a window
// manager on the test's display the X window itself keeps its size: the game's own state,
// as it keeps it for the next run, is what is checked.)
TEST_F(DesktopWindow, FullscreenTogglesAndIsRemembered) {
    launch();
    const Placement windowed = placement();
    focus_and_key("F11");
    settle();
    stop();
    EXPECT_TRUE(settings().window.fullscreen);
    EXPECT_EQ(settings().window.width, windowed.w);
    EXPECT_EQ(settings().window.height, windowed.h);

    launch();
    focus_and_key("alt+Return");
    settle();
    stop();
    EXPECT_FALSE(settings().window.fullscreen);
    EXPECT_EQ(settings().window.width, windowed.w);
}

// Where the player left the window, and at what size, is where the next run opens it.
TEST_F(DesktopWindow, PlaceAndSizeAreRemembered) {
    launch();
    x_->xdotool("windowsize " + window_ + " 300 500");
    x_->xdotool("windowmove " + window_ + " 70 90");
    ASSERT_TRUE(eventually([&] {
        const Placement p = placement();
        return p.x == 70 && p.y == 90 && p.w == 300 && p.h == 500;
    }));
    settle();
    stop();
    const platform::WindowPlacement kept = settings().window;
    EXPECT_EQ(kept.x, 70);
    EXPECT_EQ(kept.y, 90);
    EXPECT_EQ(kept.width, 300);
    EXPECT_EQ(kept.height, 500);

    launch();
    const Placement p = placement();
    EXPECT_EQ(p.x, 70);
    EXPECT_EQ(p.y, 90);
    EXPECT_EQ(p.w, 300);
    EXPECT_EQ(p.h, 500);
    stop();
}

// A remembered size the display cannot hold, or one too small to play in, opens fitted: at the
// view's proportions inside the usable area, and never under the minimum.
TEST(DesktopWindowFit, RememberedSizesAreFittedToTheDisplay) {
    using platform::sdl::Area;
    using platform::sdl::fit_to_display;
    const Area hd{0, 0, 1920, 1080};
    struct Case {
        const char* what;
        Area usable;
        platform::WindowPlacement kept, opens;
    };
    const Case cases[] = {
        {"fits as it is", hd, {100, 50, 480, 800}, {100, 50, 480, 800}},
        {"too tall", hd, {100, 50, 720, 1280}, {100, 50, 583, 972}},
        {"too wide", {0, 0, 800, 600}, {0, 0, 1000, 400}, {0, 0, 324, 540}},
        {"1x1", hd, {10, 10, 1, 1}, {10, 10, 240, 400}},
        {"60x60", hd, {10, 10, 60, 60}, {10, 10, 240, 400}},
        {"a wide shape that fits", hd, {10, 10, 900, 500}, {10, 10, 900, 500}},
        {"below the bottom edge", hd, {100, 900, 480, 800}, {100, 280, 480, 800}},
        {"off the right of a second display", {1920, 0, 1280, 1024}, {3000, 0, 480, 800},
         {2720, 0, 480, 800}},
        {"beside a panel", {0, 40, 1920, 1040}, {0, 0, 480, 800}, {0, 40, 480, 800}},
    };
    for (const Case& c : cases) {
        const platform::WindowPlacement got = fit_to_display(c.kept, c.usable);
        EXPECT_EQ((std::vector<int>{got.x, got.y, got.width, got.height}),
                  (std::vector<int>{c.opens.x, c.opens.y, c.opens.width, c.opens.height}))
            << c.what;
    }
}

// The same in a real window: a stored 1x1 opens at the minimum, a stored 720x1280 inside the
// test's 1280x1024 display.
TEST_F(DesktopWindow, ARememberedSizeIsFittedToTheDisplay) {
    struct Case {
        int w, h, opens_w, opens_h;
    };
    for (const Case& c : {Case{1, 1, 240, 400}, Case{720, 1280, 552, 921}}) {
        platform::DesktopSettings kept;
        kept.window = {20, 20, c.w, c.h, false};
        std::filesystem::create_directories(save());
        platform::IniFile file(save().string());
        ASSERT_TRUE(platform::store_desktop_settings(file, kept));
        launch();
        const Placement p = placement();
        EXPECT_EQ(p.w, c.opens_w) << c.w << "x" << c.h;
        EXPECT_EQ(p.h, c.opens_h) << c.w << "x" << c.h;
        stop();
    }
}

// Under a window manager, which frames the window, the place is kept as it was: a start and
// fullscreen there and back again leave it where the player put it.
TEST_F(DesktopWindow, UnderAWindowManagerThePlaceStaysPut) {
    if (!on_path("openbox") || !on_path("xprop"))
        GTEST_SKIP() << "openbox or xprop is not installed (scripts/setup brings them)";
    Child manager({"openbox", "--sm-disable"}, {{"DISPLAY", x_->display()}},
                  dir_.path() / "wm-out.txt", dir_.path() / "wm-err.txt");
    // Set once openbox has taken the screen: a window mapped before that is never managed.
    const std::string check = "DISPLAY=" + x_->display() +
                              " xprop -root _OB_VERSION 2>/dev/null | grep -q '\"'";
    ASSERT_TRUE(eventually([&] { return std::system(check.c_str()) == 0; }))
        << "the window manager did not start";
    platform::DesktopSettings kept;
    kept.window = {70, 90, 300, 500, false};
    std::filesystem::create_directories(save());
    platform::IniFile file(save().string());
    ASSERT_TRUE(platform::store_desktop_settings(file, kept));
    auto where = [&] {
        const platform::WindowPlacement w = settings().window;
        return std::vector<int>{w.x, w.y, w.width, w.height};
    };
    for (int run = 0; run < 2; ++run) {
        launch();
        settle();
        stop();
        EXPECT_EQ(where(), (std::vector<int>{70, 90, 300, 500})) << "after start " << run + 1;
    }
    launch();
    for (int round = 0; round < 2; ++round) {
        focus_and_key("F11");
        settle();
        focus_and_key("F11");
        settle();
    }
    stop();
    EXPECT_FALSE(settings().window.fullscreen);
    EXPECT_EQ(where(), (std::vector<int>{70, 90, 300, 500})) << "after fullscreen and back";
}

// S mutes; the next run starts muted, so its S unmutes.
TEST_F(DesktopWindow, MuteIsAKeyAndIsRemembered) {
    launch();
    focus_and_key("s");
    settle();
    stop();
    EXPECT_TRUE(settings().muted);

    launch();
    focus_and_key("s");
    settle();
    stop();
    EXPECT_FALSE(settings().muted);
    EXPECT_EQ(settings().volume, 100);
}

// The highest view offset the trace shows on the world list.
double highest_view_y(const std::string& trace) {
    double highest = 0;
    for (std::size_t at = trace.find("\"view\":["); at != std::string::npos;
         at = trace.find("\"view\":[", at + 1)) {
        const auto comma = trace.find(',', at);
        highest = std::max(highest, std::atof(trace.c_str() + comma + 1));
    }
    return highest;
}

TEST_F(DesktopWindow, WheelScrollsTheWorldList) {
    launch({"--start", "seleccion_mundo"});
    x_->xdotool("mousemove --window " + window_ + " 100 200");
    x_->xdotool("click --repeat 3 --delay 30 5");  // turned toward the player: down the list
    EXPECT_TRUE(eventually([&] { return highest_view_y(trace()) >= 100; }))
        << "the list did not scroll: " << highest_view_y(trace());
    // Nothing opened: a wheel is no tap.
    stop();
    EXPECT_EQ(trace().find("\"to\":\"seleccion_nivel_"), std::string::npos);
}

// Unmapped, the game runs no frame; mapped again, it goes on from the next frame.
TEST_F(DesktopWindow, HiddenWindowStandsStill) {
    launch();
    x_->xdotool("windowunmap --sync " + window_);
    // The frame under way when the window went ends; then the trace stays put for a second...
    long before = -1;
    int still_polls = 0;
    ASSERT_TRUE(eventually([&] {
        const long now = trace_lines();
        still_polls = now == before ? still_polls + 1 : 0;
        before = now;
        return still_polls >= 20;
    }));
    // ... and no frame runs however long the window stays away.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(trace_lines(), before);
    x_->xdotool("windowmap --sync " + window_);
    EXPECT_TRUE(eventually([&] { return trace_lines() > before + 10; }));
    stop();
    // Every frame once, in order.
    std::istringstream lines(trace());
    std::string line;
    long expected = 0;
    while (std::getline(lines, line)) {
        EXPECT_EQ(line.rfind("{\"frame\":" + std::to_string(expected) + ",", 0), 0u)
            << "expected frame " << expected;
        ++expected;
    }
}

// The id of a top-level window titled `title` on `display`, "" for none. (SDL's message box
// names itself in UTF-8 only, which xdotool's search does not read.)
std::string window_titled(const std::string& display, const std::string& title) {
    const std::string cmd = "DISPLAY=" + display + " timeout 60 xwininfo -root -children";
    std::string id;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) {
            const std::string line = buf;
            if (line.find("\"" + title + "\"") == std::string::npos) continue;
            std::istringstream(line) >> id;
        }
        ::pclose(p);
    }
    return id;
}

// A fatal error at the start of a window run is shown in a message box besides its line on
// standard error (which comes first, and stays one line); a headless run shows none.
TEST_F(DesktopWindow, FatalStartErrorsAreShownInAMessageBox) {
    if (!on_path("xwininfo")) GTEST_SKIP() << "xwininfo is not installed (scripts/setup brings it)";
    const std::map<std::string, std::string> env = {{"DISPLAY", x_->display()},
                                                    {"SDL_VIDEODRIVER", "x11"},
                                                    {"SDL_AUDIODRIVER", "dummy"},
                                                    {"ASAN_OPTIONS", "detect_leaks=0"},
                                                    {"SUMFALL_ASSETS", "/nonexistent-data"}};
    const std::vector<std::string> argv = {SUMFALL_BINARY, "--save-dir", save().string()};
    {
        Child game(argv, env, dir_.path() / "out.txt", err_path());
        std::string box;
        ASSERT_TRUE(eventually([&] {
            box = window_titled(x_->display(), "Sumfall");
            return !box.empty() || !game.running();
        }));
        ASSERT_FALSE(box.empty()) << "no message box; stderr: " << read_text(err_path());
        const std::string err = read_text(err_path());
        EXPECT_NE(err.find("/nonexistent-data/sprites.txt"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        x_->xdotool("windowfocus " + box);
        x_->xdotool("key Return");
        EXPECT_TRUE(eventually([&] { return !game.running(); }, 30)) << "the box stays";
        EXPECT_EQ(game.wait(), 1);
    }
    std::vector<std::string> headless = argv;
    headless.push_back("--headless");
    Child game(headless, env, dir_.path() / "out.txt", err_path());
    EXPECT_TRUE(eventually([&] { return !game.running(); }, 30)) << "a box in a headless run";
    EXPECT_EQ(game.wait(), 1);
    EXPECT_TRUE(window_titled(x_->display(), "Sumfall").empty());
}

// Without a display the window mode does not fall back to a driver that shows nothing: one
// line, status 1, and no lock left behind it.
TEST(DesktopWithoutDisplay, IsOneLineAndStatus1) {
    ScratchFolder dir("sumfall-no-display");
    const std::string err = (dir.path() / "err.txt").string();
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
                            "SDL_AUDIODRIVER=dummy timeout 60 '" SUMFALL_BINARY "' --save-dir '" +
                            (dir.path() / "save").string() + "' --frames 600 2>'" + err + "'";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    const std::string text = read_text(err);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("--headless"), std::string::npos) << text;
}

// A saved Japanese language without the Japanese font package: one line naming the package,
// and the game goes on in the Latin faces.
TEST_F(DesktopWindow, MissingFontFamilyFallsBackToLatin) {
    std::filesystem::create_directories(save());
    std::ofstream(save() / "data.ini") << "[SEC7]\nglobal.language = 9\n";
    // A fontconfig that knows only the DejaVu faces.
    const auto conf = dir_.path() / "fonts.conf";
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                           "<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir>"
                           "<cachedir>"
                        << (dir_.path() / "fc-cache").string() << "</cachedir></fontconfig>\n";
    launch({"--frames", "90"}, {{"FONTCONFIG_FILE", conf.string()}});
    EXPECT_EQ(game_->wait(), 0);
    const std::string err = read_text(err_path());
    EXPECT_NE(err.find("fonts-mplus"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(trace().find("\"language\":9"), std::string::npos);
}

}  // namespace
}  // namespace sumfall::test
