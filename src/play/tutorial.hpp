// The tutorial card put up at the start of every level.
#pragma once

#include "state/game.hpp"

namespace sumfall::play {

class tutorial : public GameEntity {
public:
    static constexpr std::string_view kind = "tutorial";
    void on_create() override;
    void on_update() override;
    void on_draw() override;
};

}  // namespace sumfall::play
