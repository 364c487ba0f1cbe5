// The screen table: every screen of the game by name with the routine that sets it up.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "state/game.hpp"

namespace sumfall {

struct ScreenEntry {
    std::string_view name;
    std::function<void(rt::World&)> set_up;
};

// Every screen, in the order they are registered.
std::vector<ScreenEntry> screen_table();

// Registers every screen of the table with the game's world.
void register_screens(Game& game);

}  // namespace sumfall
