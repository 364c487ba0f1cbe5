// Players: who chooses the next push. A player sees the board and may try moves out on
// snapshots of the game, but plays only through LabGame::play.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lab/lab_game.hpp"
#include "runtime/random.hpp"

namespace sumfall::lab {

class Player {
public:
    virtual ~Player() = default;
    // The next push on the settled board of `game`, or nothing when no push is legal. The
    // game must stand as it was when the call began once it returns.
    virtual std::optional<Move> choose(LabGame& game) = 0;
};

// The names make_player knows, in the order the lab lists them.
const std::vector<std::string_view>& player_names();
// A fresh player for one game with `seed`; null for an unknown name.
std::unique_ptr<Player> make_player(std::string_view name, std::uint64_t seed);

// Any legal push, each with the same chance, from a generator of its own.
class RandomPlayer : public Player {
public:
    explicit RandomPlayer(std::uint64_t seed) : random_(seed) {}
    std::optional<Move> choose(LabGame& game) override;

private:
    rt::Random random_;
};

// Tries every legal push on a snapshot until the board has settled again and keeps the best:
// a win, then more of the orders made, then values that can still grow into an open target,
// then more moves left; the first such push on a tie.
class GreedyPlayer : public Player {
public:
    std::optional<Move> choose(LabGame& game) override;

    // How good the game stands after a try, compared as a tuple, larger is better.
    struct Score {
        int won = 0;
        int made = 0;  // minus the merges the open orders still want
        // Squares of the values below the highest open target: merging two of them into one
        // that stays below raises it, so values are built up rather than spread out.
        int reach = 0;
        int moves_left = 0;
        auto operator<=>(const Score&) const = default;
    };
    static Score score(LabGame& game);
};

}  // namespace sumfall::lab
