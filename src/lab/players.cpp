// The random player, the greedy one that tries pushes on the game, and the expert that
// searches the board model.
#include "lab/players.hpp"

#include <algorithm>
#include <tuple>
#include <unordered_set>

#include "play/block_kinds.hpp"
#include "state/levels.hpp"

namespace sumfall::lab {

// The list is built once, on the first call, and handed out by reference. Each name in it needs
// its branch in make_player, which returns null for a name it does not know.
const std::vector<std::string_view>& player_names() {
    static const std::vector<std::string_view> names = {"random", "greedy", "expert", "solver"};
    return names;
}

std::unique_ptr<Player> make_player(std::string_view name, std::uint64_t seed,
                                    const PlayerSettings& settings) {
    if (name == "random") return std::make_unique<RandomPlayer>(seed);
    if (name == "greedy") return std::make_unique<GreedyPlayer>(seed);
    if (name == "expert") return std::make_unique<ExpertPlayer>(seed, settings.expert);
    // The solver takes no seed because it draws nothing itself; it tries pushes in a fixed order.
    if (name == "solver") return std::make_unique<SolverPlayer>(settings.budget);
    return nullptr;
}

std::optional<Move> RandomPlayer::choose(LabGame& game) {
    const std::vector<Move> moves = legal_moves(game.board());
    if (moves.empty()) return std::nullopt;
    // The draw is even over pushes, not over blocks, so a block free in four directions is picked
    // four times as often as one free in a single direction.
    return moves[static_cast<std::size_t>(random_.range(0, static_cast<int>(moves.size()) - 1))];
}

GreedyPlayer::Score GreedyPlayer::score(LabGame& game) {
    Score s;
    s.won = game.won() ? 1 : 0;
    const Board b = game.board();
    // Negated, so that fewer merges still wanted makes a larger score.
    s.made = -b.open_count();
    s.moves_left = b.contadores;
    int highest = 0;
    for (const BoardOrder& o : b.orders)
        if (o.count > 0) highest = std::max(highest, o.target);
    for (const BoardBlock& block : b.blocks)
        if (const auto* row = play::find_block_kind(block.kind, block.spr);
            row && row->has_value && block.numero < highest)
            s.reach += block.numero * block.numero;
    // Squares favour one large value over several small ones. With a highest open target of 10,
    // blocks of 3, 5 and 12 give 9 + 25 = 34; the 12 is past the target and adds nothing.
    return s;
}

std::optional<Move> GreedyPlayer::choose(LabGame& game) {
    const std::vector<Move> moves = legal_moves(game.board());
    if (moves.empty()) return std::nullopt;
    const LabGame::Snapshot start = game.snapshot();
    std::optional<Move> best;
    Score best_score;
    for (const Move& m : moves) {
        // Each try gets its own luck, so the player does not choose by the draws the real push is
        // going to get.
        game.game().world.random().reseed(random_.next());
        game.play(m);
        game.settle();
        const Score s = score(game);
        // Only a strictly better score replaces the best, so of equal pushes the earliest in the
        // list wins.
        if (!best || s > best_score) {
            best = m;
            best_score = s;
        }
        // The pushes were listed for the starting board, so every try has to begin there again.
        game.restore(start);
    }
    return best;
}

// --- the expert ------------------------------------------------------------------------------

namespace {

// A board's worth, larger is better: a win above all (sooner is better), a loss below all,
// then fewer merges still wanted, then values built up toward the highest open target.
double model_score(const BoardModel& m) {
    if (m.won()) return 1e12 + m.moves_left();
    if (m.lost()) return -1e12;
    int highest = 0;
    for (const BoardOrder& o : m.orders())
        if (o.count > 0) highest = std::max(highest, o.target);
    // Built once, on the first call, because this function runs for every child the search makes.
    static const auto valued = [] {
        std::array<bool, play::block_kind_count> out{};
        for (const play::BlockKind& k : play::block_kinds())
            out[static_cast<std::size_t>(k.type)] = k.has_value;
        return out;
    }();
    int reach = 0;
    for (int c = 0; c < play::column_count; ++c)
        for (int r = 0; r < row_count; ++r) {
            const Cell cell = m.at(c, r);
            if (valued[static_cast<std::size_t>(cell.type)] && cell.value < highest)
                reach += cell.value * cell.value;
        }
    // One merge outweighs the built-up values while they stay below ten million: two merges open
    // with a reach of 150 score -19,999,850, less than one open merge with a reach of 0 at
    // -10,000,000.
    return -1e7 * m.open_count() + reach;
}

// FNV-style mixing over cells and order counts, in a fixed sequence so that position matters.
// Moves left are not mixed in; the search only compares boards that have had the same number of
// pushes.
std::size_t board_hash(const BoardModel& m) {
    std::size_t h = 1469598103934665603ULL;
    auto mix = [&](unsigned v) { h = (h ^ v) * 1099511628211ULL; };
    for (int c = 0; c < play::column_count; ++c)
        for (int r = 0; r < row_count; ++r)
            mix(static_cast<unsigned>(m.at(c, r).type) << 8 | m.at(c, r).value);
    for (const BoardOrder& o : m.orders()) mix(static_cast<unsigned>(o.count));
    return h;
}

// The generator travels with the board, so a push made again from the same node draws the same
// values as when it was scored.
struct Node {
    BoardModel board;
    rt::Random random;
    int first = 0;  // the root's push this board began with
    double score = 0;
};

// A child of a beam's board, kept as its parent, its push and its worth: only the boards
// that stay in the beam are made again.
struct Candidate {
    double score;
    int parent, push;
};

// A first of -1 means that no push was found.
struct Plan {
    int first = -1;
    double score = -1e300;
};

// One sampled future: the beam, depth after depth, to the earliest win or the horizon.
Plan search(const BoardModel& root, const std::vector<Push>& root_pushes, std::uint64_t future,
            const ExpertSettings& settings) {
    std::vector<Node> beam, next;
    beam.push_back({root, rt::Random(future), -1, 0});
    // Candidates refer to these lists by index, so they must stay unchanged until the kept boards
    // have been made again.
    std::vector<std::vector<Push>> pushes;
    std::vector<Candidate> candidates;
    std::unordered_set<std::size_t> seen;
    Plan best;
    // Looks no further than the moves left, but at least one push ahead: with a depth of 6 and 3
    // moves left the horizon is 3, with 0 left it is 1.
    const int horizon = std::max(1, std::min(settings.depth, root.moves_left()));
    for (int depth = 0; depth < horizon && !beam.empty(); ++depth) {
        candidates.clear();
        pushes.resize(beam.size());
        for (std::size_t n = 0; n < beam.size(); ++n) {
            const Node& node = beam[n];
            if (depth == 0)
                pushes[n] = root_pushes;
            else
                node.board.legal_pushes(pushes[n]);
            for (std::size_t i = 0; i < pushes[n].size(); ++i) {
                BoardModel child = node.board;
                rt::Random random = node.random;
                child.push(pushes[n][i], random);
                const double score = model_score(child);
                const int first = depth == 0 ? static_cast<int>(i) : node.first;
                // Depths are searched in order, so the first win met is also one of the soonest,
                // and nothing later need be looked at.
                if (child.won()) return {first, score};
                if (child.lost()) {
                    // A losing push is only a fallback, used when the beam runs empty; it never
                    // becomes a candidate.
                    if (best.first < 0) best = {first, score};
                    continue;
                }
                candidates.push_back({score, static_cast<int>(n), static_cast<int>(i)});
            }
        }
        // The best first; a board reached twice (pushes that commute) is kept once.
        const std::size_t keep = static_cast<std::size_t>(settings.width);
        // Sorting four times the width leaves spares for dropped duplicates: with a width of 100,
        // up to 400 candidates are ordered, and the beam still fills if 300 of them repeat.
        const std::size_t sorted = std::min(candidates.size(), keep * 4);
        std::partial_sort(candidates.begin(), candidates.begin() + static_cast<long>(sorted),
                          candidates.end(), [](const Candidate& a, const Candidate& b) {
                              if (a.score != b.score) return a.score > b.score;
                              // Equal scores fall back on parent and push, since partial_sort
                              // keeps no order among equals and the same seed should give the same
                              // play.
                              return std::tie(a.parent, a.push) < std::tie(b.parent, b.push);
                          });
        next.clear();
        seen.clear();
        for (std::size_t k = 0; k < sorted && next.size() < keep; ++k) {
            const Candidate& c = candidates[k];
            const Node& parent = beam[static_cast<std::size_t>(c.parent)];
            Node& child = next.emplace_back(parent);
            // Replays the push on copies of the parent's board and generator, which yields the
            // very board that was scored.
            child.board.push(pushes[static_cast<std::size_t>(c.parent)]
                                   [static_cast<std::size_t>(c.push)],
                             child.random);
            child.score = c.score;
            if (depth == 0) child.first = c.push;
            // Candidates come best first, so the copy that stays is the better placed one. Equal
            // hashes are taken as equal boards.
            if (!seen.insert(board_hash(child.board)).second) next.pop_back();
        }
        std::swap(beam, next);
    }
    // The beam was filled in sorted order, so its front is the best board at the last depth, and
    // it replaces any losing fallback.
    if (!beam.empty()) best = {beam.front().first, beam.front().score};
    return best;
}

}  // namespace

std::optional<Move> ExpertPlayer::choose(LabGame& game) {
    const Board board = game.board();
    const auto model =
        BoardModel::from_board(board, world_of_level(game.level()).value_or(1));
    if (!model) {
        // Not a settled grid: play what the game allows, first come.
        const std::vector<Move> moves = legal_moves(board);
        if (moves.empty()) return std::nullopt;
        return moves.front();
    }
    std::vector<Push> pushes;
    model->legal_pushes(pushes);
    if (pushes.empty()) return std::nullopt;
    if (pushes.size() == 1) return move_of(pushes.front());
    std::vector<int> votes(pushes.size());
    std::vector<double> worth(pushes.size());
    for (int f = 0; f < settings_.futures; ++f) {
        // Every future has its own seed, and all lines within one future start from the same
        // generator state, so they compete under like luck.
        const Plan plan = search(*model, pushes, random_.next(), settings_);
        if (plan.first < 0) continue;
        ++votes[static_cast<std::size_t>(plan.first)];
        worth[static_cast<std::size_t>(plan.first)] += plan.score;
    }
    std::size_t chosen = 0;
    // Most votes wins, then the larger summed worth, then the earlier push. If no future gave a
    // plan, all votes are 0 and the first push is played.
    for (std::size_t i = 1; i < pushes.size(); ++i)
        if (votes[i] > votes[chosen] || (votes[i] == votes[chosen] && worth[i] > worth[chosen]))
            chosen = i;
    return move_of(pushes[chosen]);
}

// --- the solver ------------------------------------------------------------------------------

namespace {

// The position: every block, the orders, the moves, and the game's generator (by the draws
// it would make next), since the same board with another future is another position.
std::uint64_t position_hash(LabGame& game) {
    std::uint64_t h = 1469598103934665603ULL;
    auto mix = [&](std::uint64_t v) { h = (h ^ v) * 1099511628211ULL; };
    const Board b = game.board();
    for (const BoardBlock& block : b.blocks) {
        mix(std::hash<std::string_view>{}(block.kind));
        mix(static_cast<std::uint64_t>(block.x) << 32 | static_cast<std::uint64_t>(block.y));
        mix(static_cast<std::uint64_t>(block.numero));
        mix(std::hash<std::string>{}(block.spr));
    }
    for (const BoardOrder& o : b.orders) mix(static_cast<std::uint64_t>(o.count));
    mix(static_cast<std::uint64_t>(b.contadores));
    // A copy, so that peeking at the next two draws leaves the game's own generator where it was.
    rt::Random future = game.game().world.random();
    mix(future.next());
    mix(future.next());
    return h;
}

}  // namespace

std::optional<Move> SolverPlayer::choose(LabGame& game) {
    // The search runs once, on the first call; later calls only play out the line it found.
    // Unwinnable is concluded only if the search finished within its budget.
    if (verdict_ == Verdict::none) {
        const bool won = search(game);
        verdict_ = won ? Verdict::winnable
                       : tries_ > budget_ ? Verdict::unknown : Verdict::unwinnable;
    }
    if (!line_.empty()) {
        // The line was stored from the winning push backwards: a win by A, B, C is held as C, B,
        // A, so the next move is at the back.
        const Move m = line_.back();
        line_.pop_back();
        return m;
    }
    const std::vector<Move> moves = legal_moves(game.board());
    if (moves.empty()) return std::nullopt;
    return moves.front();
}

// Depth-first search on the real game, stopping at the first win. It hands the game back as it
// found it, win or not, so the caller can then play the line.
bool SolverPlayer::search(LabGame& game) {
    const std::vector<Move> moves = legal_moves(game.board());
    const LabGame::Snapshot start = game.snapshot();
    for (const Move& m : moves) {
        // The count runs over the whole search, not over one depth: with a budget of 1000, a
        // thousand pushes are played and the next one stops it.
        if (++tries_ > budget_) break;
        // Unlike the greedy player, no reseeding: the line holds only if the real pushes meet the
        // same draws as the tried ones.
        game.play(m);
        game.settle();
        bool won = game.won();
        if (!won && !game.over()) {
            const Board b = game.board();
            // A branch is dropped when it wants more merges than it has moves, for instance 4
            // merges with 3 moves left.
            if (b.open_count() <= b.contadores) {
                // A position met before is not searched again, since a win below it would already
                // have ended the search.
                if (seen_.insert(position_hash(game)).second) won = search(game);
            }
        }
        game.restore(start);
        if (won) {
            line_.push_back(m);
            return true;
        }
        if (tries_ > budget_) break;
    }
    return false;
}

}  // namespace sumfall::lab
