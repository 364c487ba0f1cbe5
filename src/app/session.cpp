// The session: services, launch, the frame loop (headless or fixed-step in a window), trace.
#include "app/session.hpp"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <stdexcept>
#include <thread>

#include "app/screens.hpp"
#include "app/text.hpp"
#include "platform/analytics_file.hpp"
#include "platform/desktop_settings.hpp"
#include "platform/folder_lock.hpp"
#include "platform/ini_file.hpp"
#include "platform/sdl/desktop_ads.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "platform/user_folders.hpp"
#include "state/save.hpp"

namespace sumfall::app {

namespace {

std::uint64_t clock_seed() {
    // The one place the game's randomness meets the clock: a run without --seed.
    std::random_device device;
    const auto t =
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return t ^ (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

}  // namespace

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

Session::Session(Options options, SessionExtras extras)
    : options_(std::move(options)), extras_(std::move(extras)) {
    seed_ = options_.seed ? *options_.seed : clock_seed();
    asset_dir_ = asset_folder();

    // Input script and trace first: their errors are the user's, reported before any window.
    if (extras_.script_text) {
        script_ = Script::parse(*extras_.script_text, "script");
        has_script_ = true;
    } else if (!options_.script.empty()) {
        script_ = Script::load(options_.script);
        has_script_ = true;
    }
    player_.emplace(script_);
    if (extras_.trace) {
        trace_.emplace(*extras_.trace, options_.trace_draw);
    } else if (!options_.trace.empty()) {
        trace_file_.open(options_.trace, std::ios::binary | std::ios::trunc);
        if (!trace_file_) throw OptionError("--trace: cannot write '" + options_.trace + "'");
        trace_.emplace(trace_file_, options_.trace_draw);
    }
    // The picture is written after the last frame; a path it cannot go to is refused now.
    if (!options_.screenshot.empty()) {
        const std::filesystem::path shot(options_.screenshot);
        const std::filesystem::path folder = shot.parent_path().empty() ? "." : shot.parent_path();
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec) || std::filesystem::is_directory(shot, ec))
            throw OptionError("--screenshot: cannot write '" + options_.screenshot + "'");
    }

    if (extras_.sprites) {
        sprites_ = extras_.sprites;
    } else {
        own_sprites_ = rt::SpriteSet::load(asset_dir_ + "/sprites.txt");
        sprites_ = &own_sprites_;
    }

    save_dir_ = options_.save_dir;
    if (save_dir_.empty()) save_dir_ = platform::user_data_folder();
    if (save_dir_.empty()) save_dir_ = ".";
    // Two games on one folder would each save over the other's progress: the later one leaves.
    // Where no lock can be taken the game runs as before.
    folder_lock_ = std::make_unique<platform::FolderLock>(save_dir_);
    if (folder_lock_->status() == platform::FolderLock::Status::busy)
        throw std::runtime_error("the save folder '" + save_dir_ +
                                 "' is in use by another game; close that one first");
    auto ini = std::make_unique<platform::IniFile>(save_dir_);
    if (folder_lock_->status() == platform::FolderLock::Status::held)
        ini->remove_leftovers(save_file_name);

    auto ads = std::make_unique<platform::headless::HeadlessAds>();
    ads_ = ads.get();
    if (options_.headless) {
        services_ = platform::headless::make_services(std::move(ini));
    } else {
        platform::IniFile settings_file(save_dir_);
        settings_ = platform::load_desktop_settings(settings_file);
        platform::sdl::WindowSetup setup;
        setup.placement = settings_.window;
        setup.icon_svg = asset_dir_ + "/sumfall.svg";
        if (const std::string cache = platform::user_cache_folder(); !cache.empty())
            setup.cache_folder = cache + "sprites/";
        window_ = std::make_unique<platform::sdl::Window>(*sprites_, asset_dir_, std::move(setup));
        auto sound = platform::sdl::make_sound();
        sound->set_volume(settings_.volume);
        sound->set_muted(settings_.muted);
        window_->attach_sound(sound.get());
        desktop_sound_ = sound.get();
        services_.sound = std::move(sound);
        services_.ini = std::move(ini);
        services_.device = platform::sdl::make_device();
        services_.links = platform::sdl::make_links();
        std::string analytics_error;
        services_.analytics =
            platform::make_analytics_file(save_dir_, SUMFALL_ANALYTICS_FILE, &analytics_error);
        if (!analytics_error.empty()) std::cerr << error_line(analytics_error);
        network_ = platform::sdl::make_network();
    }
    services_.ads = std::move(ads);
    // A window shows the desktop house ads (none when the build turned ads off); a replayed
    // script keeps the headless twin, so the script's ad status still holds.
    if (window_ && !has_script_) {
        spare_ads_ = std::move(services_.ads);
        if (auto desktop = platform::sdl::make_desktop_ads(*sprites_, *services_.links)) {
            desktop_ads_ = desktop.get();
            services_.device =
                platform::sdl::make_ad_display(std::move(services_.device), *desktop);
            services_.ads = std::move(desktop);
        } else {
            services_.ads = std::make_unique<platform::sdl::NoAds>();
        }
    }

    game_ = std::make_unique<Game>(services_, *sprites_, seed_);
    register_screens(*game_);
    if (extras_.before_launch) extras_.before_launch(*game_);
    launch();
}

Session::~Session() {
    if (window_) window_->attach_sound(nullptr);
}

void Session::launch() {
    Game& g = *game_;
    auto apply_sets = [&] {
        for (auto& [field, value] : options_.sets)
            if (!g.state.set_field(field, value))
                throw OptionError("--set: cannot set " + field + "=" + value);
    };
    if (!options_.start.empty()) {
        if (!g.world.has_screen(options_.start))
            throw OptionError("--start: unknown screen '" + options_.start + "'");
        // As at launch: defaults, then the save file, then the fields asked for.
        g.state.write_defaults();
        script_cargar_datos(g);
        apply_sets();
        g.world.start(options_.start);
    } else {
        apply_sets();
        g.world.start("menu");
    }
    write_trace();
}

void Session::write_trace() {
    // A save that failed is told once, outside the game, which goes on as if nothing happened.
    for (const rt::Event& e : events()) {
        const rt::Value* ok = e.arg("ok");
        if (e.type == "save" && ok && *ok == rt::Value(false))
            std::cerr << error_line("cannot save '" +
                                    (std::filesystem::path(save_dir_) / save_file_name).string() +
                                    "': " + e.str("error"));
    }
    if (!trace_) return;
    // Each line is flushed, so a full device shows at the first line it refuses: stop there,
    // not frames later with a trace that ends anywhere.
    errno = 0;
    trace_->write(*game_, frame_);
    if (trace_->good()) return;
    const int e = errno;
    const std::string name = options_.trace.empty() ? "the trace" : "'" + options_.trace + "'";
    throw std::runtime_error("--trace: cannot write " + name + ": " +
                             (e ? std::strerror(e) : "write failed"));
}

bool Session::step() {
    if (ended()) return false;
    return advance(player_->next(frame_ + 1));
}

bool Session::step(const rt::InputFrame& input) {
    if (ended()) return false;
    player_->next(frame_ + 1);  // the script still moves on: its ad status and network hold
    return advance(input);
}

bool Session::advance(const rt::InputFrame& input) {
    ++frame_;
    // The script's ad status is read in every frame, whoever supplies the pointer.
    ads_->set_fixed_status(player_->ad_status());
    services_.ads->tick(frame_);
    game_->world.run_frame(input);
    write_trace();
    return true;
}

bool Session::done() const { return ended() || (options_.frames && frame_ >= *options_.frames); }

int Session::run() {
    if (window_) {
        run_window();
    } else {
        const unsigned long last = options_.frames ? *options_.frames : script_.last_frame();
        // Without --frames the script plays out, moves put off past its last frame included.
        auto more = [&] {
            return frame_ < last || (!options_.frames && player_->pointer_waiting());
        };
        while (more() && step()) {
        }
    }
    if (!options_.screenshot.empty()) screenshot();
    return 0;
}

void Session::run_window() {
    using clock = std::chrono::steady_clock;
    constexpr auto tick = std::chrono::nanoseconds(1'000'000'000 / 60);
    // After a stall (a dragged window, a debugger) run a few frames, not the whole backlog.
    constexpr auto max_backlog = 5 * tick;

    rt::InputFrame window_input;  // the pump keeps the pointer state from frame to frame
    auto last = clock::now();
    clock::duration backlog{};
    bool open = true;
    while (open && !done()) {
        if (window_->hidden()) {
            // Away from the screen the game stands still: no frames, no drawing, no spinning.
            // What came meanwhile is read by the next frame's pump, so no edge is lost.
            window_->wait_until_shown();
            last = clock::now();
            backlog = {};
            continue;
        }
        const auto now = clock::now();
        backlog = std::min<clock::duration>(backlog + (now - last), max_backlog);
        last = now;
        while (open && backlog >= tick && !done()) {
            backlog -= tick;
            open = window_->pump(window_input);
            if (!open) break;
            if (has_script_) {
                step();  // a replayed script drives the game; the window only shows it
            } else {
                window_input.online = network_->connected();
                // The window's input carries over frames; the ads filter this frame's copy.
                rt::InputFrame input = window_input;
                if (desktop_ads_) desktop_ads_->filter_input(input);
                step(input);
            }
        }
        // The ads draw over the game's picture for this present only.
        rt::DrawList& picture = game_->world.draw_list();
        const auto game_ops = static_cast<std::ptrdiff_t>(picture.ops.size());
        if (desktop_ads_) desktop_ads_->append_overlay(picture);
        window_->present(picture, picture.view_x, picture.view_y);
        picture.ops.erase(picture.ops.begin() + game_ops, picture.ops.end());
        // Vsync already paced the present; without it, sleep rather than spin.
        const auto spare = tick - backlog - (clock::now() - last);
        if (spare > std::chrono::milliseconds(2))
            std::this_thread::sleep_for(spare - std::chrono::milliseconds(1));
    }
    remember_desktop();
}

void Session::remember_desktop() {
    settings_.window = window_->placement();
    settings_.muted = desktop_sound_->muted();
    settings_.volume = desktop_sound_->volume();
    platform::IniFile file(save_dir_);
    if (!platform::store_desktop_settings(file, settings_))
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
