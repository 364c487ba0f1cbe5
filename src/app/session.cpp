// The session: services, launch, the headless frame loop and the trace.
#include "app/session.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <stdexcept>

#include "app/screens.hpp"
#include "app/text.hpp"
#include "outreach/settings.hpp"
#include "platform/desktop_settings.hpp"
#include "platform/folder_lock.hpp"
#include "platform/ini_file.hpp"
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

Session::Session(Options options, SessionExtras extras)
    : options_(std::move(options)), extras_(std::move(extras)) {
    seed_ = options_.seed ? *options_.seed : clock_seed();
    asset_dir_ = asset_folder();
    // The user's inputs first: their errors are reported before any window opens.
    read_script_and_open_trace();
    refuse_unwritable_screenshot();
    load_sprites();
    auto ini = open_save_folder();
    if (options_.headless) {
        services_ = platform::headless::make_services(std::move(ini));
        services_.ads = make_ad_twin();
    } else {
        open_window(std::move(ini));
    }
    game_ = std::make_unique<Game>(services_, *sprites_, seed_);
    game_->offline_play = outreach::settings::offline_play;
    register_screens(*game_);
    if (extras_.before_launch) extras_.before_launch(*game_);
    launch();
}

void Session::read_script_and_open_trace() {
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
}

// The picture is written after the last frame; a path it cannot go to is refused now.
void Session::refuse_unwritable_screenshot() const {
    if (options_.screenshot.empty()) return;
    const std::filesystem::path shot(options_.screenshot);
    const std::filesystem::path folder = shot.parent_path().empty() ? "." : shot.parent_path();
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec) || std::filesystem::is_directory(shot, ec))
        throw OptionError("--screenshot: cannot write '" + options_.screenshot + "'");
}

void Session::load_sprites() {
    if (extras_.sprites) {
        sprites_ = extras_.sprites;
    } else {
        own_sprites_ = rt::SpriteSet::load(asset_dir_ + "/sprites.txt");
        sprites_ = &own_sprites_;
    }
}

// Two games on one folder would each save over the other's progress: the later one leaves.
// Where no lock can be taken the game runs as before.
std::unique_ptr<platform::IniStorage> Session::open_save_folder() {
    save_dir_ = options_.save_dir;
    if (save_dir_.empty()) save_dir_ = platform::user_data_folder();
    if (save_dir_.empty()) save_dir_ = ".";
    folder_lock_ = std::make_unique<platform::FolderLock>(save_dir_);
    if (folder_lock_->status() == platform::FolderLock::Status::busy)
        throw std::runtime_error("the save folder '" + save_dir_ +
                                 "' is in use by another game; close that one first");
    auto ini = std::make_unique<platform::IniFile>(save_dir_);
    if (folder_lock_->status() == platform::FolderLock::Status::held)
        for (const std::string_view file : {save_file_name, platform::desktop_settings_file})
            ini->remove_leftovers(file);
    return ini;
}

// The recording ad service: the game's own headless, and a window's while it replays a script,
// so the script's ad status holds.
std::unique_ptr<platform::AdService> Session::make_ad_twin() {
    auto ads = std::make_unique<platform::headless::HeadlessAds>();
    ads_ = ads.get();
    return ads;
}

Session::~Session() = default;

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
    // A save file that cannot be read is told once for the whole game: every save then fails
    // for that one reason, which the trace keeps.
    // Named only when something is told: this runs every frame.
    const auto save_file = [this] {
        return (std::filesystem::path(save_dir_) / save_file_name).string();
    };
    const std::string unreadable = game_->ini().read_error();
    if (!unreadable.empty() && !told_unreadable_save_) {
        told_unreadable_save_ = true;
        std::cerr << error_line("cannot read '" + save_file() + "': " + unreadable +
                                "; the game goes on without it and leaves it as it is");
    }
    for (const rt::Event& e : events()) {
        const rt::Value* ok = e.arg("ok");
        if (e.type == "save" && ok && *ok == rt::Value(false) && unreadable.empty())
            std::cerr << error_line("cannot save '" + save_file() + "': " + e.str("error"));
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
    if (ads_) ads_->set_fixed_status(player_->ad_status());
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

}  // namespace sumfall::app
