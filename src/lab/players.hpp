// Players: who chooses the next push. A player sees the board and may try moves out on
// snapshots of the game, but plays only through LabGame::play.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "lab/board_model.hpp"
#include "lab/lab_game.hpp"
#include "runtime/random.hpp"

namespace sumfall::lab {

// What a player that searches the game's own future learnt of the level with this seed.
enum class Verdict { none, winnable, unwinnable, unknown };

class Player {
public:
    virtual ~Player() = default;
    virtual Verdict verdict() const { return Verdict::none; }
    // The next push on the settled board of `game`, or nothing when no push is legal. The
    // game must stand as it was when the call began once it returns.
    virtual std::optional<Move> choose(LabGame& game) = 0;
};

// How the expert searches; the defaults are the measured best at its cost.
struct ExpertSettings {
    int width = 80;    // boards kept at each depth
    int futures = 2;   // sampled futures, each searched on its own, voting on the first push
    int depth = 12;    // pushes looked ahead at most
};

// What the players that search are given.
struct PlayerSettings {
    ExpertSettings expert;
    long budget = 20'000;  // the solver's tries at most
};

// The names make_player knows, in the order the lab lists them.
const std::vector<std::string_view>& player_names();
// A fresh player for one game with `seed`; null for an unknown name.
std::unique_ptr<Player> make_player(std::string_view name, std::uint64_t seed,
                                    const PlayerSettings& settings = {});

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
// then more moves left; the first such push on a tie. Each try draws the new blocks and red
// values from a generator of the player's own, never the game's, which a player cannot know.
class GreedyPlayer : public Player {
public:
    explicit GreedyPlayer(std::uint64_t seed) : random_(seed) {}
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

private:
    rt::Random random_;
};

// A determinized beam search on the board model: for each sampled future (new blocks and red
// values drawn from the player's own generator) it keeps the best `width` boards, push after
// push, to a win or the depth; each future votes for the first push of its best board. It
// replans at every move and the game plays only the push it chose.
class ExpertPlayer : public Player {
public:
    explicit ExpertPlayer(std::uint64_t seed, ExpertSettings settings = {})
        : random_(seed), settings_(settings) {}
    std::optional<Move> choose(LabGame& game) override;

private:
    rt::Random random_;
    ExpertSettings settings_;
};

// Not a player one could be: an exhaustive search on the game itself, seed and all, for a
// line of pushes that wins. It prunes a game with more merges wanted than moves left and a
// position met before, and gives up after `budget` tries. With a line it plays it; without,
// the first legal push, to the end.
class SolverPlayer : public Player {
public:
    explicit SolverPlayer(long budget) : budget_(budget) {}
    std::optional<Move> choose(LabGame& game) override;
    Verdict verdict() const override { return verdict_; }
    long tries() const { return tries_; }

private:
    // Depth first from the game as it stands; true with the rest of the winning line in
    // `line_` (in reverse), false when none or out of tries.
    bool search(LabGame& game);

    long budget_;
    long tries_ = 0;
    Verdict verdict_ = Verdict::none;
    std::vector<Move> line_;  // the winning line still to play, last push first
    std::unordered_set<std::uint64_t> seen_;  // positions met
};

}  // namespace sumfall::lab
