// A session: one game from launch to its last frame, headless or in a window.
//
// main() runs one with the command line; tests run them in-process (tests/scenario.hpp).
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "app/script.hpp"
#include "app/trace.hpp"
#include "platform/headless/headless_services.hpp"
#include "platform/services.hpp"
#include "runtime/sprites.hpp"
#include "state/game.hpp"

namespace sumfall::platform {
class FolderLock;
}

namespace sumfall::app {

// What an in-process caller can give a session beyond the command line.
struct SessionExtras {
    std::optional<std::string> script_text;  // the input script itself, instead of --script
    std::ostream* trace = nullptr;           // the trace goes here instead of --trace
    const rt::SpriteSet* sprites = nullptr;  // instead of the manifest; must outlive the session
    // Runs once the game is built, before the launch: e.g. a test registers its own screen.
    std::function<void(Game&)> before_launch;
};

class Session {
public:
    // Builds the services (headless ones with --headless, SDL ones and the window otherwise),
    // the game, and launches it: frame 0 is written to the trace before this returns.
    // Throws OptionError for a bad script, an unknown --start screen, an unwritable trace or a
    // screenshot path without its folder (exit status 2), std::runtime_error for a missing
    // asset or window, a save folder that another game holds, or a trace line that cannot be
    // written (exit status 1).
    explicit Session(Options options, SessionExtras extras = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The whole run: frames until --frames is reached (headless without it: the script's last
    // frame; in a window: until it is closed) or the game ends, then the screenshot.
    // Returns the exit status 0; throws std::runtime_error when the screenshot or the trace
    // cannot be written.
    int run();

    // One frame with the script's input (the ad status too). False, and nothing run, once the
    // game has ended. Throws std::runtime_error when the frame's trace line cannot be written.
    bool step();
    // One frame with the given input; the script's ad status still applies.
    bool step(const rt::InputFrame& input);

    Game& game() { return *game_; }
    unsigned long frame() const { return frame_; }  // frames run; 0 right after the launch
    bool ended() const { return game_->world.ended(); }
    // The events and the draw list of the latest frame (after the launch: its set-up events).
    const std::vector<rt::Event>& events() const { return game_->world.events().events; }
    const rt::DrawList& draw_list() const { return game_->world.draw_list(); }
    // The recording ad service: the game's headless, and a window's replaying a script (a
    // window without a script has none: it shows the desktop's house ads).
    platform::headless::HeadlessAds& ads() { return *ads_; }
    const std::string& save_dir() const { return save_dir_; }

private:
    // The constructor's steps, in order.
    void read_script_and_open_trace();
    void refuse_unwritable_screenshot() const;
    void load_sprites();
    std::unique_ptr<platform::IniStorage> open_save_folder();
    std::unique_ptr<platform::AdService> make_ad_twin();
    void launch();
    bool advance(const rt::InputFrame& input);
    void write_trace();
    bool done() const;
    // The window side lives in session_window.cpp (SDL) or session_node.cpp (the web build's
    // command line, which has none), so the headless session builds without SDL.
    struct WindowSide;
    struct WindowSideDeleter {
        void operator()(WindowSide* side) const;
    };
    void open_window(std::unique_ptr<platform::IniStorage> ini);
    void run_window();
    void remember_desktop();  // the window's place, fullscreen and the sound, for next time
    void screenshot();

    Options options_;
    SessionExtras extras_;
    std::uint64_t seed_ = 0;
    std::string asset_dir_, save_dir_;
    bool told_unreadable_save_ = false;  // a data.ini that cannot be read is told once
    rt::SpriteSet own_sprites_;
    const rt::SpriteSet* sprites_ = nullptr;
    Script script_;
    bool has_script_ = false;
    std::optional<ScriptPlayer> player_;
    std::ofstream trace_file_;
    std::optional<TraceWriter> trace_;

    std::unique_ptr<platform::FolderLock> folder_lock_;  // held for the session's life
    platform::Services services_;
    platform::headless::HeadlessAds* ads_ = nullptr;
    // Null when headless. Declared after the services, so it goes first and lets go of the
    // sound while the sound still stands.
    std::unique_ptr<WindowSide, WindowSideDeleter> window_;
    std::unique_ptr<Game> game_;
    unsigned long frame_ = 0;
};

// The folder holding sprites.txt: $SUMFALL_ASSETS when set, else the installed data folder
// beside the program when there is one (on the desktop), else the build's asset folder.
std::string asset_folder();

}  // namespace sumfall::app
