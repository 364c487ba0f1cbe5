// Scenario harness: a headless game in-process, driven by a seed and an input script.
//
//   sumfall::test::Scenario s{7, "1 press 240 400\n2 release 240 400\n"};
//   s.run(60);
//   EXPECT_EQ(s.game().world.screen(), "seleccion_mundo");
//   EXPECT_EQ(s.all_events("analytics").size(), 1u);
//
// Each scenario gets a fresh, empty save folder of its own, removed afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/session.hpp"
#include "input_frames.hpp"
#include "scratch_folder.hpp"

namespace sumfall::test {

struct ScenarioOptions {
    std::string start;                                     // --start SCREEN; empty: menu
    std::vector<std::pair<std::string, std::string>> set;  // --set FIELD=VALUE, in order
    std::string save_ini;     // data.ini as it stands before the launch; empty: no file
    bool trace = false;       // keep the trace in memory (see trace())
    bool trace_draw = false;  // with each frame's draw list (implies trace)
    const rt::SpriteSet* sprites = nullptr;    // instead of the asset manifest
    std::function<void(Game&)> before_launch;  // e.g. register a test-only screen
};

// A frame's event with the frame it happened in (0: the launch).
struct FrameEvent {
    unsigned long frame;
    rt::Event event;
};

class Scenario {
public:
    Scenario(std::uint64_t seed, std::string script = {}, ScenarioOptions options = {})
        : save_dir_("sumfall-scenario") {
        launch(seed, std::move(script), std::move(options));
    }
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    // One frame with the script's input; false once the game has ended.
    bool step() {
        if (!session_->step()) return false;
        record();
        return true;
    }
    // One frame with this input instead of the script's pointer and keys.
    bool step(const rt::InputFrame& input) {
        if (!session_->step(input)) return false;
        record();
        return true;
    }
    // Up to `frames` frames, fewer when the game ends; returns how many ran.
    int run(int frames) {
        int n = 0;
        while (n < frames && step()) ++n;
        return n;
    }
    // Frames until `done()` holds (checked before each frame), at most `limit`; true when it held.
    bool run_until(const std::function<bool()>& done, int limit = 6000) {
        for (int n = 0; n < limit; ++n) {
            if (done()) return true;
            if (!step()) return done();
        }
        return done();
    }

    Game& game() { return session_->game(); }
    rt::World& world() { return session_->game().world; }
    GameState& state() { return session_->game().state; }
    app::Session& session() { return *session_; }
    platform::headless::HeadlessAds& ads() { return session_->ads(); }
    unsigned long frame() const { return session_->frame(); }
    std::string_view screen() { return world().screen(); }

    // The latest frame's events and draw list.
    const std::vector<rt::Event>& events() const { return session_->events(); }
    const rt::DrawList& draw() const { return session_->draw_list(); }

    // Every event of `type` since the launch, in order.
    std::vector<rt::Event> all_events(std::string_view type) const {
        std::vector<rt::Event> out;
        for (auto& fe : log_)
            if (fe.event.type == type) out.push_back(fe.event);
        return out;
    }
    // Every event since the launch with its frame.
    const std::vector<FrameEvent>& event_log() const { return log_; }
    // The frames in which an event of `type` happened (a frame repeats for repeated events).
    std::vector<unsigned long> frames_of(std::string_view type) const {
        std::vector<unsigned long> out;
        for (auto& fe : log_)
            if (fe.event.type == type) out.push_back(fe.frame);
        return out;
    }

    // Live entities of a kind, in creation order.
    std::vector<rt::Entity*> find(std::string_view kind) {
        std::vector<rt::Entity*> out;
        world().each([&](rt::Entity& e) {
            if (e.kind() == kind) out.push_back(&e);
        });
        return out;
    }
    rt::Entity* first(std::string_view kind) {
        auto all = find(kind);
        return all.empty() ? nullptr : all.front();
    }
    template <class T>
    T* first_of() {
        return world().first_of<T>();
    }

    // The trace written so far (with ScenarioOptions::trace), one JSON object a line.
    std::string trace() const { return trace_.str(); }
    std::vector<std::string> trace_lines() const {
        std::vector<std::string> lines;
        std::istringstream in(trace_.str());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // The save folder and data.ini's text (empty when there is no file).
    const std::filesystem::path& save_dir() const { return save_dir_.path(); }
    std::string save_text() const { return read_text(save_dir() / "data.ini"); }

private:
    void launch(std::uint64_t seed, std::string script, ScenarioOptions options) {
        if (!options.save_ini.empty()) std::ofstream(save_dir() / "data.ini") << options.save_ini;
        app::Options o;
        o.headless = true;
        o.seed = seed;
        o.save_dir = save_dir().string();
        o.start = options.start;
        o.sets = options.set;
        o.trace_draw = options.trace_draw;
        app::SessionExtras extras;
        extras.script_text = std::move(script);
        extras.sprites = options.sprites;
        extras.before_launch = options.before_launch;
        if (options.trace || options.trace_draw) extras.trace = &trace_;
        session_ = std::make_unique<app::Session>(std::move(o), std::move(extras));
        record();
    }
    void record() {
        for (auto& e : session_->events()) log_.push_back({session_->frame(), e});
    }

    ScratchFolder save_dir_;  // first in, last out: it outlives the session
    std::ostringstream trace_;
    std::vector<FrameEvent> log_;
    std::unique_ptr<app::Session> session_;
};

}  // namespace sumfall::test
