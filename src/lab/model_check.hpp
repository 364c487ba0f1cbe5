// Holds the board model to the game: random pushes played through both, every settled board
// compared.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/sprites.hpp"

namespace sumfall::lab {

struct ModelCheck {
    long pushes = 0;         // legal pushes played through both
    long refused = 0;        // pushes the model calls illegal, tried on the game
    long games = 0;
    long disagreements = 0;  // pushes after which game and model differ
    std::string first;       // what differed first, with level, seed and push
};

// Plays games round the twelve worlds (levels 1..18 in turn, seeds from `seed` on) with
// random legal pushes until `pushes` have been played. After each push the game's settled
// board must be the model's, but for the values that are drawn anew (the new top block's
// kind and value, a red block's value): the kind of every block that was there, its look
// and value, the orders, the moves left, and a win or a loss. A push the model calls illegal
// must leave the game's board as it was.
ModelCheck check_model(const rt::SpriteSet& sprites, long pushes, std::uint64_t seed = 1);

}  // namespace sumfall::lab
