// The blocks of the board and the spawner above each column.
#pragma once

#include "state/game.hpp"

namespace sumfall::play {

// Makes a new block whenever its spot at the top of the column is clear.
class crear_piezas : public GameEntity {
public:
    static constexpr std::string_view kind = "crear_piezas";
    void on_create() override;
    void on_update() override;
};

}  // namespace sumfall::play
