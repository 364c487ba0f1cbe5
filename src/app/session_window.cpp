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
#include "platform/sdl/desktop_ads.hpp"
#include "platform/sdl/desktop_services.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "platform/user_folders.hpp"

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
    platform::sdl::DesktopAds* desktop_ads = nullptr;  // in services_; null without them
};

std::string asset_folder() {
    if (const char* env = std::getenv("SUMFALL_ASSETS"); env && *env) return env;
    // An installed or moved copy finds its data beside itself, as the install laid it out.
    if (const std::string bin = platform::sdl::program_folder(); !bin.empty()) {
        const std::filesystem::path beside = std::filesystem::path(bin) / SUMFALL_ASSET_RELATIVE;
        std::error_code ec;
        if (std::filesystem::is_regular_file(beside / "sprites.txt", ec))
            return beside.lexically_normal().string();
    }
    return SUMFALL_ASSET_DIR;
}

void Session::WindowSideDeleter::operator()(WindowSide* side) const { delete side; }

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
    window_->desktop_ads = wired.house_ads;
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
                if (window_->desktop_ads) window_->desktop_ads->filter_input(input);
                step(input);
            }
        }
        // The ads draw over the game's picture for this present only.
        rt::DrawList& picture = game_->world.draw_list();
        const auto game_ops = static_cast<std::ptrdiff_t>(picture.ops.size());
        if (window_->desktop_ads) window_->desktop_ads->append_overlay(picture);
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
    const platform::DesktopSettings& now = window_->settings;
    const platform::DesktopSettings& was = window_->stored;
    const platform::WindowPlacement &p = now.window, &q = was.window;
    if (p.x == q.x && p.y == q.y && p.width == q.width && p.height == q.height &&
        p.fullscreen == q.fullscreen && now.muted == was.muted && now.volume == was.volume)
        return;
    platform::IniFile file(save_dir_);
    if (platform::store_desktop_settings(file, window_->settings))
        window_->stored = window_->settings;
    else
        std::cerr << "sumfall: cannot store the window's settings in "
                  << (std::filesystem::path(save_dir_) / platform::desktop_settings_file).string()
                  << "\n";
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
