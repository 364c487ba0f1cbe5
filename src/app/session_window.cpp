// The session's window side: the SDL window, its services and house ads, the fixed-step
// loop that feeds it, the desktop's settings kept for next time, and the screenshot through
// the real renderer.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "app/session.hpp"
#include "app/text.hpp"
#include "platform/analytics_file.hpp"
#include "platform/desktop_settings.hpp"
#include "platform/ini_file.hpp"
#include "platform/house_ads.hpp"
#include "platform/sdl/desktop_services.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "platform/user_folders.hpp"
#include "state/screen_names.hpp"

namespace sumfall::app {

struct Session::WindowSide {
    WindowSide(const rt::SpriteSet& sprites, const std::string& asset_dir,
               platform::sdl::WindowSetup setup, platform::DesktopSettings saved)
        : window(sprites, asset_dir, std::move(setup)), settings(saved), stored(std::move(saved)) {}
    ~WindowSide() { window.attach_sound(nullptr); }
    platform::sdl::Window window;
    platform::DesktopSettings settings;
    platform::DesktopSettings stored;              // as the file holds them
    platform::sdl::DesktopSound* sound = nullptr;  // in services_
    std::unique_ptr<platform::Network> network = platform::sdl::make_network();
    platform::HouseAds* house_ads = nullptr;  // in services_; null without them
};

std::string asset_folder() {
    if (const char* env = std::getenv("SUMFALL_ASSETS"); env && *env) return env;
    // The data lie beside the program: as the install laid them out (a moved copy too), or as
    // the build links them.
    const std::string bin = platform::sdl::program_folder();
    if (bin.empty())
        throw std::runtime_error("cannot tell the program's own folder to find its data in; "
                                 "SUMFALL_ASSETS names the data folder");
    std::string tried;
    for (const char* relative : {SUMFALL_ASSET_RELATIVE, "assets"}) {
        const auto beside = (std::filesystem::path(bin) / relative).lexically_normal();
        std::error_code ec;
        if (std::filesystem::is_regular_file(beside / "sprites.txt", ec)) return beside.string();
        tried += (tried.empty() ? "'" : " nor in '") + beside.string() + "'";
    }
    throw std::runtime_error("no game data (sprites.txt) in " + tried +
                             "; SUMFALL_ASSETS names the data folder");
}

void Session::WindowSideDeleter::operator()(WindowSide* side) const { delete side; }

void show_fatal_error(const std::string& message) {
    platform::sdl::show_error_box("Sumfall", message);
}

namespace {

// A level is being played: the screensaver waits; anywhere else it may come.
bool playing_a_level(const Game& game) {
    const std::string_view screen = game.world.screen();
    for (const std::string_view level : screen_names::nivel)
        if (screen == level) return true;
    return false;
}

}  // namespace

void Session::open_window(std::unique_ptr<platform::IniStorage> ini) {
    platform::IniFile settings_file(save_dir_);
    platform::DesktopSettings settings = platform::load_desktop_settings(settings_file);
    platform::sdl::WindowSetup setup;
    setup.placement = settings.window;
    setup.icon_svg = asset_dir_ + "/sumfall.svg";
    if (const std::string cache = platform::user_cache_folder(); !cache.empty())
        setup.cache_folder = cache + "sprites/";
    window_.reset(new WindowSide(*sprites_, asset_dir_, std::move(setup), std::move(settings)));
    std::string analytics_error;
    auto analytics =
        platform::make_analytics_file(save_dir_, SUMFALL_ANALYTICS_FILE, &analytics_error);
    if (!analytics_error.empty()) std::cerr << error_line(analytics_error);
    auto wired = platform::sdl::make_desktop_services(
        *sprites_, std::move(ini), std::move(analytics), has_script_ ? make_ad_twin() : nullptr);
    wired.sound->set_volume(window_->settings.volume);
    wired.sound->set_muted(window_->settings.muted);
    window_->window.attach_sound(wired.sound);
    window_->sound = wired.sound;
    window_->house_ads = wired.house_ads;
    services_ = std::move(wired.services);
}

void Session::run_window() {
    // The window's place and the sound are kept for next time however the loop ends, a write
    // that fails mid-run included.
    struct Remember {
        Session& session;
        ~Remember() {
            try {
                session.remember_desktop();
            } catch (const std::exception&) {
                // Nothing more to do on the way out: the game's own error is the one to tell.
            }
        }
    } remember{*this};

    using clock = std::chrono::steady_clock;
    constexpr auto tick = std::chrono::nanoseconds(1'000'000'000 / 60);
    // After a stall (a dragged window, a debugger) run a few frames, not the whole backlog.
    constexpr auto max_backlog = 5 * tick;

    rt::InputFrame window_input;  // the pump keeps the pointer state from frame to frame
    auto last = clock::now();
    clock::duration backlog{};
    bool open = true;
    while (open && !done()) {
        if (window_->window.hidden()) {
            // Away from the screen the game stands still: no frames, no drawing, no spinning.
            // What came meanwhile is read by the next frame's pump, so no edge is lost.
            window_->window.wait_until_shown();
            last = clock::now();
            backlog = {};
            continue;
        }
        const auto now = clock::now();
        backlog = std::min<clock::duration>(backlog + (now - last), max_backlog);
        last = now;
        while (open && backlog >= tick && !done()) {
            backlog -= tick;
            open = window_->window.pump(window_input);
            if (!open) break;
            if (has_script_) {
                step();  // a replayed script drives the game; the window only shows it
            } else {
                window_input.online = window_->network->connected();
                // The window's input carries over frames; the ads filter this frame's copy.
                rt::InputFrame input = window_input;
                if (window_->house_ads) window_->house_ads->filter_input(input);
                step(input);
            }
        }
        window_->window.allow_screensaver(!playing_a_level(*game_));
        // The ads draw over the game's picture for this present only.
        rt::DrawList& picture = game_->world.draw_list();
        const auto game_ops = static_cast<std::ptrdiff_t>(picture.ops.size());
        if (window_->house_ads) window_->house_ads->append_overlay(picture);
        window_->window.present(picture, picture.view_x, picture.view_y);
        picture.ops.erase(picture.ops.begin() + game_ops, picture.ops.end());
        // Vsync already paced the present; without it, sleep to the next frame rather than
        // spin through its last moments.
        const auto spare = tick - backlog - (clock::now() - last);
        if (spare > std::chrono::microseconds(100)) std::this_thread::sleep_for(spare);
    }
}

void Session::remember_desktop() {
    window_->settings.window = window_->window.placement();
    window_->settings.muted = window_->sound->muted();
    window_->settings.volume = window_->sound->volume();
    // Unchanged settings are on disk already: a quit needs no write (and its waits for the disk).
    if (window_->settings == window_->stored) return;
    platform::IniFile file(save_dir_);
    if (platform::store_desktop_settings(file, window_->settings))
        window_->stored = window_->settings;
    else
        std::cerr << error_line(platform::desktop_settings_failure(save_dir_, file));
}

void Session::screenshot() {
    std::string error;
    if (!platform::sdl::save_screenshot(draw_list(), draw_list().view_x, draw_list().view_y,
                                        *sprites_, asset_dir_, options_.screenshot, 1.0, &error))
        throw std::runtime_error(
            "--screenshot: " +
            (error.empty() ? "cannot write '" + options_.screenshot + "'" : error));
}

}  // namespace sumfall::app
