// The Game: owns the runtime world, GameState and the services, and records every service call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/services.hpp"
#include "runtime/snapshot.hpp"
#include "runtime/world.hpp"
#include "state/game_state.hpp"

namespace sumfall {

class Game : public rt::Owner {
public:
    // `services` must outlive the game; `sprites` too.
    Game(platform::Services& services, const rt::SpriteSet& sprites, std::uint64_t seed);

    rt::World world;
    GameState state;

    // Services, each call recorded as an event of the current frame.
    void play_sound(std::string_view name, int priority = 50, bool loop = false);
    void play_music(std::string_view name, bool loop = false);
    void send_event(std::string_view name);  // analytics
    void open_link(std::string_view url);

    void ad_init(std::string_view interstitial_unit_id);
    void ad_add_banner(std::string_view banner_unit_id, int banner_type);
    int ad_banner_width();
    void ad_move_banner(int x, int y);
    void ad_remove_banner();
    void ad_load_interstitial();
    std::string ad_interstitial_status();
    void ad_show_interstitial();

    platform::IniStorage& ini() { return *services_.ini; }
    const platform::Device& device() const { return *services_.device; }
    // The save routines report how many keys they wrote and, when the store failed, why.
    void record_save(int keys, bool ok = true, const std::string& error = {});

    // The device's network status in this frame.
    bool online() const { return world.input().online; }
    // Every screen may be played without a network: a build setting of a build without ads,
    // which the app sets from outreach::settings::offline_play before the launch.
    bool offline_play = false;

    void on_game_restart() override;

    // The whole game between two frames, the services aside: the world and GameState.
    struct Snapshot {
        rt::WorldSnapshot world;
        GameState state;
    };
    Snapshot snapshot() const { return {world.snapshot(), state}; }
    void restore(const Snapshot& s) {
        world.restore(s.world);
        state = s.state;
    }

private:
    platform::Services& services_;
};

// Base of every game kind: reaches the Game, its state and its world.
class GameEntity : public rt::Entity {
protected:
    Game& game() const { return static_cast<Game&>(world().owner()); }
    GameState& state() const { return game().state; }
};

}  // namespace sumfall
