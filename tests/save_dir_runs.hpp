// Several runs of the headless game over one save folder, as a player quitting and coming back.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/session.hpp"
#include "input_frames.hpp"
#include "scratch_folder.hpp"

namespace sumfall::test {

// One run: a session and every event it produced, launch included.
class GameRun {
public:
    GameRun(const std::string& save_dir, std::string start,
            std::vector<std::pair<std::string, std::string>> sets, std::uint64_t seed) {
        app::Options o;
        o.headless = true;
        o.seed = seed;
        o.save_dir = save_dir;
        o.start = std::move(start);
        o.sets = std::move(sets);
        app::SessionExtras extras;
        extras.script_text = std::string();
        session_ = std::make_unique<app::Session>(std::move(o), std::move(extras));
        keep();
    }

    void step(const rt::InputFrame& input = {}) {
        session_->step(input);
        keep();
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    // A press and a release at (x, y), one frame each.
    void tap(double x, double y) {
        step(pointer(x, y, true, false));
        step(pointer(x, y, false, true));
    }

    Game& game() { return session_->game(); }
    GameState& state() { return game().state; }
    std::string_view screen() { return game().world.screen(); }

    std::vector<rt::Event> events(std::string_view type, std::string_view arg = {},
                                  std::string_view value = {}) const {
        std::vector<rt::Event> out;
        for (auto& e : log_)
            if (e.type == type && (arg.empty() || e.str(arg) == value)) out.push_back(e);
        return out;
    }

private:
    void keep() {
        for (auto& e : session_->events()) log_.push_back(e);
    }
    std::unique_ptr<app::Session> session_;
    std::vector<rt::Event> log_;
};

class SaveDirRuns {
public:
    // A launch as the player makes it (on `menu`), or with --start and --set.
    GameRun launch(std::string start = {},
                   std::vector<std::pair<std::string, std::string>> sets = {},
                   std::uint64_t seed = 1) {
        return GameRun(dir().string(), std::move(start), std::move(sets), seed);
    }

    const std::filesystem::path& dir() const { return dir_.path(); }
    std::string save_text() const { return read_text(dir() / "data.ini"); }

private:
    ScratchFolder dir_{"sumfall-runs"};
};

}  // namespace sumfall::test
