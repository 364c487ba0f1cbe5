// The tutorial card put up at the start of every level: the goal, the four kinds of block and
// a blinking prompt; the first release anywhere takes it down and unlocks the board.
#pragma once

#include "state/game.hpp"

namespace sumfall::play {

class tutorial : public GameEntity {
public:
    static constexpr std::string_view kind = "tutorial";
    int parpadeo = 1;  // 1 while the prompt shows
    int rand = 5;      // the number on the red example block

    void on_create() override;
    void on_update() override;
    void on_timer(int i) override;
    void on_draw() override;
    void describe(rt::FieldSink& out) const override;
};

}  // namespace sumfall::play
