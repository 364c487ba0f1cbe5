// One level played headless for the lab: the board as the trace shows it, moves played as a
// finger plays them, waiting for the board to settle, and snapshots for trying moves out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.hpp"
#include "play/board.hpp"
#include "runtime/sprites.hpp"
#include "state/game.hpp"
#include "state/screen_names.hpp"

namespace sumfall::lab {

// A block as the trace writes it: kind, position, speeds and its value and look.
struct BoardBlock {
    std::string_view kind;
    double x = 0, y = 0, hspeed = 0, vspeed = 0;
    int numero = 0;
    std::string spr;
    friend bool operator==(const BoardBlock&, const BoardBlock&) = default;
};

// One order slot as the trace's state shows it: open while count is above 0.
struct BoardOrder {
    int target = 0, count = 0;
    friend bool operator==(const BoardOrder&, const BoardOrder&) = default;
};

struct Board {
    std::string screen;
    std::vector<BoardBlock> blocks;  // creation order
    std::array<BoardOrder, 5> orders{};
    int contadores = 0;  // moves left
    int bloqueo = 0;     // 1 while blocks accept drags

    int open_count() const;  // how many merges the open orders still want
    // The block whose shape (a 60-unit square on its position) holds the point, or null.
    const BoardBlock* block_at(double x, double y) const;
    // Every block stands still and rests on the floor or on another block.
    bool still() const;
};

enum class Direction { right, left, down, up };
inline constexpr std::array<Direction, 4> directions = {Direction::right, Direction::left,
                                                        Direction::down, Direction::up};
std::string_view direction_name(Direction d);

// A push: press on the block at (x, y), slide toward `direction`, release.
struct Move {
    double x = 0, y = 0;
    Direction direction = Direction::right;
    friend bool operator==(const Move&, const Move&) = default;
};

// Whether a finger can push the block at (x, y) toward `d` at all: the block's own bound of
// that direction, and a pointer that stays on the screen (a finger cannot slide past the
// edge, so the outer columns never push out). Whether a solid block stands in the way is the
// board's matter.
bool push_within_bounds(double x, double y, Direction d);

// The pushes the game would act on, in creation order of the blocks, then right, left, down,
// up: a resting block that can be dragged, a push test that holds, and a pointer that stays
// on the screen (a finger cannot slide past the edge, so the outer columns never push out).
std::vector<Move> legal_moves(const Board& board);

// A move that was played, with the frame of its press.
struct PlayedMove {
    unsigned long frame = 0;
    Move move;
};

class LabGame {
public:
    // How far past the block the pointer slides: beyond the pull, and close enough that a
    // block pushed once is no longer pushed in the next frame.
    static constexpr double slide = play::pull + play::push_speed;
    // The board of a level that never settles within this many frames is left as it stands.
    static constexpr int settle_limit = 1200;

    // Enters level `level` as `sumfall --headless --start nivel_W00 --set nivel=LEVEL --seed
    // SEED` does, with no save file: frame 0 is the set-up. `sprites` must outlive the game.
    LabGame(const rt::SpriteSet& sprites, int level, std::uint64_t seed);

    int level() const { return level_; }
    std::string_view level_screen() const { return level_screen_; }
    unsigned long frame() const { return game_.world.frame(); }
    // Every frame run, tries that a restore took back included.
    unsigned long frames_run() const { return frames_run_; }
    Game& game() { return game_; }

    Board board();
    // Only the blocks' kinds, positions and speeds: enough to tell whether the board is still,
    // at a fraction of a full board's cost.
    Board motion();
    // True once the game has left the level screen (for victoria, derrota or elsewhere).
    bool over() const { return game_.world.screen() != level_screen_; }
    bool won() const { return game_.world.screen() == screen_names::victoria; }

    // Dismisses the tutorial card with a tap (press, release) in the middle of the screen.
    void dismiss_card();
    // Plays a push: press on the block, hold beyond it, release: three frames.
    void play(const Move& m);
    // Frames with the pointer up until the board is still again, the level is over or the
    // limit is reached; false in the last case.
    bool settle();

    // The whole game and what the lab knows of it, to try moves out and take them back.
    struct Snapshot {
        Game::Snapshot game;
        std::size_t moves = 0;
        double pointer_x = 0, pointer_y = 0;
    };
    Snapshot snapshot() const;
    void restore(const Snapshot& s);

    // The moves played so far; a restore drops those played after its snapshot.
    const std::vector<PlayedMove>& moves() const { return moves_; }

    // The input script of what was played: the card's tap and every move, in the format
    // that `sumfall --script` reads.
    std::string script() const;

private:
    void frame_with(bool pressed, bool held, bool released, double x, double y);
    Board read_board(bool fields);

    int level_;
    std::string level_screen_;
    platform::Services services_;
    Game game_;
    std::vector<PlayedMove> moves_;
    unsigned long card_tap_ = 0;  // frame of the card's press; 0 before it
    unsigned long frames_run_ = 0;
    double pointer_x_ = 0, pointer_y_ = 0;  // where the pointer last was, as a script keeps it
};

}  // namespace sumfall::lab
