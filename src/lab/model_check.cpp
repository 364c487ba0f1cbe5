// The model against the game, push by push.
#include "lab/model_check.hpp"

#include <algorithm>
#include <sstream>

#include "lab/board_model.hpp"
#include "state/levels.hpp"

namespace sumfall::lab {

namespace {

std::string describe(const Push& p) {
    // Column and row are 8-bit integers, which a stream would print as characters, so they are
    // widened to int first.
    std::ostringstream out;
    out << "push of column " << int(p.column) << " row " << int(p.row) << ' '
        << direction_name(p.direction);
    return out.str();
}

// What differs between the game's board and the model's, or "".
std::string difference(const BoardModel& game, const BoardModel& model,
                       const std::array<bool, BoardModel::cell_count>& redrawn, int refill_column) {
    // Orders and moves left are checked before the cells and must match exactly, since nothing
    // excuses a difference there. The first difference found is the one reported.
    if (game.orders() != model.orders()) return "orders differ";
    if (game.moves_left() != model.moves_left()) return "moves left differ";
    for (int c = 0; c < play::column_count; ++c)
        for (int r = 0; r < row_count; ++r) {
            // Cells are numbered column by column, the layout in which the caller's redrawn marks
            // are looked up.
            const auto i = static_cast<std::size_t>(c * row_count + r);
            if (c == refill_column && r == row_count - 1) continue;  // new: any of the mix
            const Cell g = game.at(c, r), m = model.at(c, r);
            // The kind has to agree in a redrawn cell too; only its value is excused, because game
            // and model draw it from separate generators.
            if (g.type != m.type || (!redrawn[i] && g.value != m.value)) {
                std::ostringstream out;
                out << "cell " << c << ',' << r << ": game "
                    << play::block_kind(g.type).label << ' ' << int(g.value) << ", model "
                    << play::block_kind(m.type).label << ' ' << int(m.value);
                return out.str();
            }
        }
    return "";
}

}  // namespace

// Each pass of the outer loop is a fresh game; inside it the model is rebuilt from the game's own
// board before every push, so one push is judged at a time and no error carries over to the next.
// A failed comparison after a push ends that game, and the run goes on with the next level and
// seed.
ModelCheck check_model(const rt::SpriteSet& sprites, long pushes, std::uint64_t seed) {
    ModelCheck check;
    // One generator picks the pushes, the other feeds the model's draws. Neither follows the
    // game's own, which is why freshly drawn values cannot be compared.
    rt::Random chooser(seed ^ 0x5eedULL), model_random(seed + 7);
    std::vector<Push> legal;
    std::vector<Move> game_legal;
    auto disagree = [&](int level, std::uint64_t s, const std::string& what) {
        // Every disagreement is counted, but only the first one's text is kept.
        if (check.disagreements++ == 0)
            check.first = "level " + std::to_string(level) + " seed " + std::to_string(s) + ": " +
                          what;
    };
    for (long round = 0; check.pushes < pushes; ++round) {
        // The world changes each round and the level number once all worlds have had a turn: round
        // 0 is world 1 level 1, round 11 world 12 level 1, round 12 world 1 level 2. After 216
        // rounds the levels repeat, with other seeds.
        const int world = static_cast<int>(round % world_count) + 1;
        const int level = level_id(world, static_cast<int>((round / world_count) % 18) + 1);
        const std::uint64_t game_seed = seed + static_cast<std::uint64_t>(round);
        LabGame game(sprites, level, game_seed);
        ++check.games;
        game.dismiss_card();
        if (!game.settle()) {
            disagree(level, game_seed, "the board never settled");
            continue;
        }
        while (!game.over() && check.pushes < pushes) {
            const Board board = game.board();
            const auto model = BoardModel::from_board(board, world);
            if (!model) {
                disagree(level, game_seed, "the settled board is no full grid");
                break;
            }
            model->legal_pushes(legal);
            game_legal = legal_moves(board);
            std::vector<Move> model_moves;
            for (const Push& p : legal) model_moves.push_back(move_of(p));
            auto order = [](const Move& a, const Move& b) {
                return std::tie(a.x, a.y, a.direction) < std::tie(b.x, b.y, b.direction);
            };
            // The two lists may come in different orders, so both are sorted before they are
            // compared. A mismatch is counted, but the game goes on.
            std::sort(model_moves.begin(), model_moves.end(), order);
            std::sort(game_legal.begin(), game_legal.end(), order);
            if (model_moves != game_legal) disagree(level, game_seed, "legal pushes differ");
            if (legal.empty()) break;

            // Now and then a push the model refuses though a finger could make it (a block that
            // is not dragged, a solid block in the way): the game must not move.
            if (chooser.range(1, 8) == 1) {
                // The cell and direction are drawn blindly, so many draws are legal or out of a
                // finger's reach and are passed over; fewer than one turn in eight really tries a
                // refused push.
                const Push p{static_cast<std::int8_t>(chooser.range(0, play::column_count - 1)),
                             static_cast<std::int8_t>(chooser.range(0, row_count - 1)),
                             directions[static_cast<std::size_t>(chooser.range(0, 3))]};
                const Move m = move_of(p);
                if (push_within_bounds(m.x, m.y, p.direction) && !model->legal(p)) {
                    const LabGame::Snapshot before = game.snapshot();
                    game.play(m);
                    game.settle();
                    const auto after = BoardModel::from_board(game.board(), world);
                    ++check.refused;
                    // Nothing may have been redrawn by a refused push, so here the whole board is
                    // compared, values included.
                    if (!after || !(*after == *model))
                        disagree(level, game_seed, "refused " + describe(p) + " changed the game");
                    // Taking the trial back lets the real push below start from the board the
                    // model was built from.
                    game.restore(before);
                }
            }

            const Push p = legal[static_cast<std::size_t>(
                chooser.range(0, static_cast<int>(legal.size()) - 1))];
            BoardModel next = *model;
            std::array<bool, BoardModel::cell_count> redrawn{};
            next.push(p, model_random, &redrawn);
            game.play(move_of(p));
            const bool settled = game.settle();
            // Counted before the comparison, so a push that ends in a disagreement still brings
            // the run nearer its end.
            ++check.pushes;
            if (game.over()) {
                // The model must have ended as well, and with the same result; a game lost while
                // the model plays on is a disagreement.
                if (game.won() != next.won() || !next.over())
                    disagree(level, game_seed, describe(p) + ": the game ends otherwise");
                break;
            }
            const auto after = settled ? BoardModel::from_board(game.board(), world) : std::nullopt;
            if (!after) {
                disagree(level, game_seed, describe(p) + ": no full grid after it");
                break;
            }
            // The opposite case, which comparing the cells would not reveal.
            if (next.over()) {
                disagree(level, game_seed, describe(p) + ": the model ends, the game goes on");
                break;
            }
            const std::string d = difference(*after, next, redrawn, p.column);
            if (!d.empty()) {
                disagree(level, game_seed, describe(p) + ": " + d);
                break;
            }
        }
    }
    return check;
}

}  // namespace sumfall::lab
