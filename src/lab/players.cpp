// The random and the greedy player.
#include "lab/players.hpp"

#include <algorithm>

#include "play/block_kinds.hpp"

namespace sumfall::lab {

const std::vector<std::string_view>& player_names() {
    static const std::vector<std::string_view> names = {"random", "greedy"};
    return names;
}

std::unique_ptr<Player> make_player(std::string_view name, std::uint64_t seed) {
    if (name == "random") return std::make_unique<RandomPlayer>(seed);
    if (name == "greedy") return std::make_unique<GreedyPlayer>();
    return nullptr;
}

std::optional<Move> RandomPlayer::choose(LabGame& game) {
    const std::vector<Move> moves = legal_moves(game.board());
    if (moves.empty()) return std::nullopt;
    return moves[static_cast<std::size_t>(random_.range(0, static_cast<int>(moves.size()) - 1))];
}

GreedyPlayer::Score GreedyPlayer::score(LabGame& game) {
    Score s;
    s.won = game.won() ? 1 : 0;
    const Board b = game.board();
    s.made = -b.open_count();
    s.moves_left = b.contadores;
    int highest = 0;
    for (const BoardOrder& o : b.orders)
        if (o.count > 0) highest = std::max(highest, o.target);
    for (const BoardBlock& block : b.blocks)
        if (const auto* row = play::find_block_kind(block.kind, block.spr);
            row && row->has_value && block.numero < highest)
            s.reach += block.numero * block.numero;
    return s;
}

std::optional<Move> GreedyPlayer::choose(LabGame& game) {
    const std::vector<Move> moves = legal_moves(game.board());
    if (moves.empty()) return std::nullopt;
    const LabGame::Snapshot start = game.snapshot();
    std::optional<Move> best;
    Score best_score;
    for (const Move& m : moves) {
        game.play(m);
        game.settle();
        const Score s = score(game);
        if (!best || s > best_score) {
            best = m;
            best_score = s;
        }
        game.restore(start);
    }
    return best;
}

}  // namespace sumfall::lab
