// The lab's game: a headless level, its board read the way the trace writes it, and moves
// played frame by frame through the pointer, exactly as an input script would play them.
#include "lab/lab_game.hpp"

#include <memory>
#include <sstream>
#include <stdexcept>
#include <variant>

#include "app/screens.hpp"
#include "play/block_kinds.hpp"
#include "platform/headless/headless_services.hpp"
#include "play/board.hpp"
#include "state/levels.hpp"
#include "state/save.hpp"
#include "state/screen_names.hpp"
#include "state/screen_rules.hpp"

namespace sumfall::lab {

namespace {

// A save folder with nothing in it that keeps nothing: a lab game starts as a fresh install
// and leaves no file behind.
class NoSaveFile : public platform::IniStorage {
public:
    void open(std::string_view) override {}
    double read_real(std::string_view, std::string_view, double fallback) override {
        return fallback;
    }
    void write_real(std::string_view, std::string_view, double) override {}
    bool close() override { return true; }
};

// Takes the fields a board needs from an entity's or the state's trace description.
class BoardSink : public rt::FieldSink {
public:
    explicit BoardSink(Board& board) : board_(board) {}
    BoardBlock* block = nullptr;  // the block being described, or null for the state

    void field(std::string_view name, const rt::Value& v) override {
        if (block) {
            if (name == "numero") block->numero = as_int(v);
            if (name == "spr" && std::holds_alternative<std::string>(v))
                block->spr = std::get<std::string>(v);
            return;
        }
        if (name == "contadores") board_.contadores = as_int(v);
        if (name == "bloqueo") board_.bloqueo = as_int(v);
        // numero_final_0k and numero_veces_0k, k = 1..5
        for (const auto& [prefix, target] : {std::pair{std::string_view("numero_final_0"), true},
                                             std::pair{std::string_view("numero_veces_0"), false}})
            if (name.size() == prefix.size() + 1 && name.substr(0, prefix.size()) == prefix) {
                const int k = name.back() - '1';
                if (k < 0 || k >= 5) continue;
                BoardOrder& o = board_.orders[static_cast<std::size_t>(k)];
                (target ? o.target : o.count) = as_int(v);
            }
    }

private:
    static int as_int(const rt::Value& v) {
        if (auto* i = std::get_if<long long>(&v)) return static_cast<int>(*i);
        if (auto* d = std::get_if<double>(&v)) return static_cast<int>(*d);
        return 0;
    }
    Board& board_;
};

bool holds(const BoardBlock& b, double x, double y) {
    using play::half_cell;
    return x >= b.x - half_cell && x < b.x + half_cell && y >= b.y - half_cell &&
           y < b.y + half_cell;
}

}  // namespace

// --- the board --------------------------------------------------------------------------------

int Board::open_count() const {
    int n = 0;
    for (const BoardOrder& o : orders)
        if (o.count > 0) n += o.count;
    return n;
}

const BoardBlock* Board::block_at(double x, double y) const {
    for (const BoardBlock& b : blocks)
        if (holds(b, x, y)) return &b;
    return nullptr;
}

bool Board::still() const {
    // Speeds first: while anything moves, that settles it without the search for support.
    for (const BoardBlock& b : blocks)
        if (b.hspeed != 0 || b.vspeed != 0) return false;
    for (const BoardBlock& b : blocks)
        if (b.y <= play::floor_y && !block_at(b.x, b.y + play::half_cell))
            return false;  // the fall rule would act
    return true;
}

std::string_view direction_name(Direction d) {
    switch (d) {
        case Direction::right:
            return "right";
        case Direction::left:
            return "left";
        case Direction::down:
            return "down";
        case Direction::up:
            return "up";
    }
    return "?";
}

namespace {
// Where the pointer slides to for a push, and whether the push test of that direction holds.
struct PushTest {
    double px, py;  // the pointer
    double bx, by;  // the point that no solid block may cover
    bool bounds;    // the block's own bound of that direction
};
PushTest push_test(double x, double y, Direction d) {
    using play::probe;
    const double s = LabGame::slide;
    switch (d) {
        case Direction::right:
            return {x + s, y, x + probe, y, x < view_width};
        case Direction::left:
            return {x - s, y, x - probe, y, x > 0};
        case Direction::down:
            return {x, y + s, x, y + probe, y < play::push_down_below};
        case Direction::up:
            return {x, y - s, x, y - probe, y > play::push_up_above};
    }
    return {};
}
}  // namespace

bool push_within_bounds(double x, double y, Direction d) {
    const PushTest t = push_test(x, y, d);
    return t.bounds && t.px >= 0 && t.px <= view_width && t.py >= 0 && t.py <= view_height;
}

std::vector<Move> legal_moves(const Board& board) {
    std::vector<Move> out;
    if (board.bloqueo != 1) return out;
    for (const BoardBlock& b : board.blocks) {
        const play::BlockKind* row = play::find_block_kind(b.kind, b.spr);
        if (!row || !row->draggable || b.hspeed != 0 || b.vspeed != 0) continue;
        for (Direction d : directions) {
            if (!push_within_bounds(b.x, b.y, d)) continue;
            const PushTest t = push_test(b.x, b.y, d);
            const BoardBlock* in_way = board.block_at(t.bx, t.by);
            const play::BlockKind* way_row =
                in_way ? play::find_block_kind(in_way->kind, in_way->spr) : nullptr;
            if (way_row && way_row->stops_push) continue;
            out.push_back({b.x, b.y, d});
        }
    }
    return out;
}

// --- the game ----------------------------------------------------------------------------------

namespace {
platform::Services lab_services() {
    return platform::headless::make_services(std::make_unique<NoSaveFile>());
}

std::string screen_of(int level) {
    const auto w = world_of_level(level);
    if (!w) throw std::invalid_argument("no level " + std::to_string(level));
    return std::string(screen_names::of_world(screen_names::nivel, *w));
}
}  // namespace

LabGame::LabGame(const rt::SpriteSet& sprites, int level, std::uint64_t seed)
    : level_(level),
      level_screen_(screen_of(level)),
      services_(lab_services()),
      game_(services_, sprites, seed) {
    register_screens(game_);
    game_.world.drawing = false;  // nothing reads the picture
    // As the command line's --start: the defaults, the save file (none), then --set.
    game_.state.write_defaults();
    script_cargar_datos(game_);
    game_.state.nivel = level;
    game_.world.start(level_screen_);
}

Board LabGame::board() { return read_board(true); }
Board LabGame::motion() { return read_board(false); }

Board LabGame::read_board(bool fields) {
    Board b;
    b.blocks.reserve(96);  // a full board holds 72
    BoardSink sink(b);
    if (fields) {
        b.screen = std::string(game_.world.screen());
        game_.state.describe(sink);
    }
    game_.world.each([&](rt::Entity& e) {
        if (!play::is_block_kind(e.kind())) return;
        BoardBlock& bb = b.blocks.emplace_back();
        bb.kind = e.kind();
        bb.x = e.x();
        bb.y = e.y();
        bb.hspeed = e.hspeed;
        bb.vspeed = e.vspeed;
        if (!fields) return;
        sink.block = &bb;
        e.describe(sink);
        sink.block = nullptr;
    });
    return b;
}

void LabGame::frame_with(bool pressed, bool held, bool released, double x, double y) {
    rt::InputFrame in;
    in.pressed = pressed;
    in.held = held;
    in.released = released;
    in.x = pointer_x_ = x;
    in.y = in.window_y = pointer_y_ = y;
    game_.world.run_frame(in);
    ++frames_run_;
}

void LabGame::dismiss_card() {
    card_tap_ = frame() + 1;
    frame_with(true, true, false, view_centre_x, view_centre_y);
    frame_with(false, false, true, view_centre_x, view_centre_y);
}

void LabGame::play(const Move& m) {
    moves_.push_back({frame() + 1, m});
    const PushTest t = push_test(m.x, m.y, m.direction);
    frame_with(true, true, false, m.x, m.y);
    frame_with(false, true, false, t.px, t.py);
    frame_with(false, false, true, t.px, t.py);
}

bool LabGame::settle() {
    // Still, and unchanged over a frame: a block the spawner has just made stands still in
    // its first frame, but falls in the next.
    Board before = motion();
    for (int i = 0; i < settle_limit; ++i) {
        if (over()) return true;
        frame_with(false, false, false, pointer_x_, pointer_y_);
        Board now = motion();
        if (now.still() && now.blocks == before.blocks) return true;
        before = std::move(now);
    }
    return over();
}

LabGame::Snapshot LabGame::snapshot() const {
    return {game_.snapshot(), moves_.size(), pointer_x_, pointer_y_};
}

void LabGame::restore(const Snapshot& s) {
    game_.restore(s.game);
    moves_.resize(std::min(moves_.size(), s.moves));
    pointer_x_ = s.pointer_x;
    pointer_y_ = s.pointer_y;
}

std::string LabGame::script() const {
    std::ostringstream out;
    out << "# level " << level_ << ": " << moves_.size() << " moves\n";
    if (card_tap_)
        out << card_tap_ << " press " << view_centre_x << ' ' << view_centre_y << '\n'
            << card_tap_ + 1 << " release " << view_centre_x << ' ' << view_centre_y << '\n';
    for (const PlayedMove& pm : moves_) {
        const PushTest t = push_test(pm.move.x, pm.move.y, pm.move.direction);
        out << pm.frame << " press " << pm.move.x << ' ' << pm.move.y << "  # "
            << direction_name(pm.move.direction) << '\n'
            << pm.frame + 1 << " move " << t.px << ' ' << t.py << '\n'
            << pm.frame + 2 << " release " << t.px << ' ' << t.py << '\n';
    }
    return out.str();
}

}  // namespace sumfall::lab
