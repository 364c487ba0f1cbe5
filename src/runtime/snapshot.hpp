// A whole world copied between frames, to be put back later: the lab's search and its tests.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "runtime/world.hpp"

namespace sumfall::rt {

// Taken and restored by World::snapshot() and World::restore(). The platform takes no part:
// whatever the game asked of it stays asked.
struct WorldSnapshot {
    const World* world = nullptr;  // the world it was taken from, the only one it restores
    std::vector<std::unique_ptr<Entity>> entities;
    std::size_t joined = 0;
    unsigned long frame = 0, next_serial = 1;
    Random random;
    std::string screen, first_screen, request_screen;
    World::Request request = World::Request::none;
    bool ended = false;
    double view_x = 0, view_y = 0;
    std::array<Layer, World::layer_count> layers{};
    InputFrame input;
    EventLog events;
    DrawList draw_list;

    WorldSnapshot() = default;
    WorldSnapshot(WorldSnapshot&&) = default;
    WorldSnapshot& operator=(WorldSnapshot&&) = default;

private:
    friend class World;
    // Calls f(world's field, snapshot's field) for every field copied as it is.
    template <class W, class S, class F>
    static void pair_fields(W& w, S& s, F&& f);
};

}  // namespace sumfall::rt
