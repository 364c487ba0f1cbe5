// The session: launch order of defaults, save file and --set, and where a run stops.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/session.hpp"
#include "app_probe.hpp"
#include "scenario.hpp"
#include "scratch_folder.hpp"

namespace sumfall::test {
namespace {

// Ends the game in its third update; remembers `nivel` as the screen set it up.
struct Ender : GameEntity {
    static constexpr std::string_view kind = "ender";
    int nivel_at_create = 0;
    int updates = 0;
    void on_create() override { nivel_at_create = state().nivel; }
    void on_update() override {
        if (++updates == 3) world().end_game();
    }
};

void add_ender_screens(Game& game) {
    add_probe_screens(game);
    game.world.add_screen("app_ender", [](rt::World& w) { w.create<Ender>(0, 0); });
    // Stands in for the title screen, to see what the first screen is set up with.
    game.world.add_screen("menu", [](rt::World& w) { w.create<Ender>(0, 0); });
}

TEST(AppSession, SetFieldsComeAfterTheDefaultsAndBeforeTheFirstScreen) {
    ScenarioOptions o;
    o.sprites = &probe_sprites();
    o.before_launch = [](Game& g) {
        add_ender_screens(g);
        g.state.nivel = 99;  // --start writes the defaults over this
    };
    o.start = "app_ender";
    o.set = {{"nivel", "7"}};
    Scenario with_start{1, "", o};
    EXPECT_EQ(with_start.screen(), "app_ender");
    EXPECT_EQ(with_start.first_of<Ender>()->nivel_at_create, 7);

    o.start.clear();
    Scenario at_menu{1, "", o};
    EXPECT_EQ(at_menu.screen(), "menu");
    EXPECT_EQ(at_menu.first_of<Ender>()->nivel_at_create, 7);
}

TEST(AppSession, UnknownStartScreenIsAnOptionError) {
    ScenarioOptions o;
    o.sprites = &probe_sprites();
    o.start = "no_such_screen";
    EXPECT_THROW((Scenario{1, "", o}), app::OptionError);
}

app::Session headless_session(const std::string& script, std::optional<unsigned long> frames,
                              const std::string& start, const std::filesystem::path& save) {
    app::Options o;
    o.headless = true;
    o.seed = 1;
    o.frames = frames;
    o.start = start;
    o.save_dir = save.string();
    app::SessionExtras x;
    x.script_text = script;
    x.sprites = &probe_sprites();
    x.before_launch = add_ender_screens;
    return app::Session(std::move(o), std::move(x));
}

TEST(AppSession, RunStopsAtFramesAtTheScriptsEndOrWhenTheGameEnds) {
    const auto save = std::filesystem::temp_directory_path() /
                      ("sumfall-app-session-" + std::to_string(::getpid()));
    {
        auto s = headless_session("7 move 1 1\n", 4, "app_probe", save);
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(s.frame(), 4u);
    }
    {
        auto s = headless_session("# headless without --frames: through the script\n7 move 1 1\n",
                                  std::nullopt, "app_probe", save);
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(s.frame(), 7u);
    }
    {
        // The move after the last frame's press is played in the frame after it.
        auto s = headless_session("7 press 1 1\n7 move 2 2\n", std::nullopt, "app_probe", save);
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(s.frame(), 8u);
    }
    {
        auto s = headless_session("", 100, "app_ender", save);
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(s.frame(), 3u);
        EXPECT_TRUE(s.ended());
        ASSERT_FALSE(s.events().empty());
        EXPECT_EQ(s.events().back().type, "end");
        EXPECT_FALSE(s.step());  // nothing more runs once the game has ended
    }
    std::filesystem::remove_all(save);
}

// A device that takes so many lines, then refuses every byte: a disk filling up.
class FillingDevice : public std::streambuf {
public:
    explicit FillingDevice(int lines) : room_(lines) {}

protected:
    int_type overflow(int_type c) override {
        if (room_ == 0) return traits_type::eof();
        if (c == '\n') --room_;
        return c;
    }

private:
    int room_;
};

TEST(AppSession, ATraceLineThatCannotBeWrittenStopsTheRunThere) {
    const auto save = std::filesystem::temp_directory_path() /
                      ("sumfall-app-session-trace-" + std::to_string(::getpid()));
    auto session_on = [&](std::ostream& trace) {
        app::Options o;
        o.headless = true;
        o.seed = 1;
        o.frames = 100;
        o.save_dir = save.string();
        o.start = "app_probe";
        app::SessionExtras x;
        x.trace = &trace;
        x.sprites = &probe_sprites();
        x.before_launch = add_probe_screens;
        return app::Session(std::move(o), std::move(x));
    };
    {
        FillingDevice full(0);
        std::ostream trace(&full);
        try {
            session_on(trace);
            ADD_FAILURE() << "launched with a trace that took no line";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("--trace: cannot write"), std::string::npos)
                << e.what();
        }
    }
    {
        FillingDevice room_for_three(3);  // frames 0, 1 and 2
        std::ostream trace(&room_for_three);
        auto s = session_on(trace);
        EXPECT_TRUE(s.step());
        EXPECT_TRUE(s.step());
        EXPECT_THROW(s.step(), std::runtime_error);
        EXPECT_EQ(s.frame(), 3u);
    }
    std::filesystem::remove_all(save);
}

// In a window the screensaver may come on the title and the lists, not while a level is played.
TEST(AppSession, TheScreensaverWaitsOnlyWhileALevelIsPlayed) {
    struct Case {
        const char* start;
        bool allowed;
    };
    for (const Case& c : {Case{"menu", true}, Case{"nivel_100", false},
                          Case{"seleccion_mundo", true}, Case{"seleccion_nivel_01", true}}) {
        ScratchFolder save("sumfall-screensaver");
        app::Options o;
        o.seed = 1;
        o.frames = 5;
        o.start = c.start;
        o.sets = {{"nivel", "101"}};
        o.save_dir = save.path().string();
        app::Session session(std::move(o));
        ASSERT_EQ(session.game().world.screen(), c.start);
        session.run();
        // The window is still open: the setting of its last frame holds.
        EXPECT_EQ(SDL_IsScreenSaverEnabled() == SDL_TRUE, c.allowed) << c.start;
    }
}

}  // namespace
}  // namespace sumfall::test
