// The twelve level screens nivel_100 .. nivel_1200: one controller, the world as parameter.
#pragma once

#include <array>
#include <string_view>

#include "state/game.hpp"

namespace sumfall::play {

// HUD places of order slots 1..5; a closed slot leaves its place empty.
inline constexpr std::array<double, 5> slot_x = {205, 260, 315, 370, 425};

// The level controller of world `mundo` (1..12): sets the level up from the level table,
// decides victory and defeat every frame and draws the background and the HUD.
class nivel : public GameEntity {
public:
    // Deeper than anything else on the screen: the HUD lies beneath blocks and the card.
    static constexpr int hud_depth = 1000;

    explicit nivel(int mundo) : mundo_(mundo) {}
    int mundo() const { return mundo_; }

    void on_create() override;
    void on_update() override;
    void on_draw() override;

private:
    // The level number within this world, wide enough for any id a player's --set can give.
    long long level_number() const;

    int mundo_;
};

// Sets the level screen of world `mundo` (1..12) up.
void set_up_level(rt::World& world, int mundo);

}  // namespace sumfall::play
