// The runtime: one screen of entities, the frame's nine phases, screens, view, layers and queries.
//
// Sections: kinds and creation · queries · freeze · screens · view and layers · drawing · the
// frame. The world knows no game kind: game code registers screens (layouts) and creates entities.
#pragma once

#include <array>
#include <bitset>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/draw_list.hpp"
#include "runtime/entity.hpp"
#include "runtime/events.hpp"
#include "runtime/input.hpp"
#include "runtime/random.hpp"
#include "runtime/spatial_index.hpp"
#include "runtime/sprites.hpp"

namespace sumfall::rt {

struct WorldSnapshot;

// Whoever owns the world (the game); entities reach it through World::owner().
class Owner {
public:
    virtual ~Owner() = default;
    // Runs when the game restarts, before the first screen is set up again.
    virtual void on_game_restart() {}
};

// A set of kinds to test against, built once with World::kinds().
using KindSet = std::bitset<512>;

// A background layer: an image with its top-left corner at (x, y), behind the entities
// or, with the foreground flag, in front of them.
struct Layer {
    std::string_view image;
    double x = 0, y = 0;
    bool foreground = false;
};

class World {
public:
    static constexpr int layer_count = 8;
    using Layout = std::function<void(World&)>;

    World(Owner& owner, const SpriteSet& sprites, std::uint64_t seed);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Owner& owner() const { return owner_; }
    const SpriteSet& sprites() const { return sprites_; }
    Random& random() { return random_; }
    EventLog& events() { return events_; }
    DrawList& draw_list() { return draw_list_; }
    unsigned long frame() const { return frame_; }

    // --- kinds and creation -------------------------------------------------------------
    int kind_id(std::string_view kind);
    KindSet kinds(std::initializer_list<std::string_view> names);

    // Creates an entity of kind T::kind (or the given kind name) at (x, y) and runs its
    // create handler at once. It joins the frame's phases from the next phase on.
    template <class T, class... Args>
    T& create(double x, double y, Args&&... args) {
        return create_named<T>(T::kind, x, y, std::forward<Args>(args)...);
    }
    template <class T, class... Args>
    T& create_named(std::string_view kind, double x, double y, Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& e = *owned;
        if constexpr (std::is_copy_constructible_v<T>)
            owned->cloner_ = [](const Entity& from) -> std::unique_ptr<Entity> {
                return std::make_unique<T>(static_cast<const T&>(from));
            };
        adopt(std::move(owned), kind, x, y);
        e.on_create();
        return e;
    }

    // Every live entity (not removed) in creation order, pending ones included.
    template <class F>
    void each(F&& f) {
        for (std::size_t i = 0; i < all_.size(); ++i)
            if (!all_[i]->removed_) f(*all_[i]);
    }
    // Every live entity of C++ type T: the runtime's "set a field on every entity of a kind".
    template <class T, class F>
    void each_of(F&& f) {
        for (std::size_t i = 0; i < all_.size(); ++i)
            if (!all_[i]->removed_)
                if (auto* t = dynamic_cast<T*>(all_[i].get())) f(*t);
    }
    template <class T>
    T* first_of() {
        for (auto& e : all_)
            if (!e->removed_)
                if (auto* t = dynamic_cast<T*>(e.get())) return t;
        return nullptr;
    }
    std::size_t count(std::string_view kind) const;
    std::size_t live_count() const;

    // --- queries (frozen and removed entities take no part) --------------------------------
    // The first entity of one of `kinds` whose shape holds the point (content units).
    Entity* find_at(double px, double py, const KindSet& kinds, const Entity* except = nullptr);
    bool point_in(double px, double py, const KindSet& kinds, const Entity* except = nullptr) {
        return find_at(px, py, kinds, except) != nullptr;
    }
    // The first entity of one of `kinds` whose shape overlaps `e`'s shape placed at (x, y).
    Entity* meeting_at(const Entity& e, double x, double y, const KindSet& kinds);
    Entity* meeting(const Entity& e, const KindSet& kinds) {
        return meeting_at(e, e.x(), e.y(), kinds);
    }

    // --- freeze -------------------------------------------------------------------------
    void freeze_all();  // every entity now on the screen, the caller included
    void wake_all();

    // --- screens ------------------------------------------------------------------------
    void add_screen(std::string name, Layout layout);
    bool has_screen(std::string_view name) const;
    std::string_view screen() const { return screen_; }
    // Requests take effect at the end of the frame; the last one stands.
    void go_to(std::string_view name);
    void restart_screen();
    void restart_game();
    void end_game();
    bool ended() const { return ended_; }
    // The screen a restart of the game begins with.
    void set_first_screen(std::string name) { first_screen_ = std::move(name); }
    // Launch: set up `name` now and run the game-start handlers of its entities.
    void start(std::string_view name);

    // --- view and layers ------------------------------------------------------------------
    double view_x = 0, view_y = 0;
    std::array<Layer, layer_count> layers{};

    // --- input (valid during a frame) -----------------------------------------------------
    const InputFrame& input() const { return input_; }
    double pointer_x() const { return input_.x + view_x; }  // content units
    double pointer_y() const { return input_.y + view_y; }

    // --- drawing (content units) ----------------------------------------------------------
    // Sprites and texts are drawn by every entity every frame: defined here, so a kind's
    // on_draw writes its op in place instead of passing the values on to a call.
    void draw_sprite(std::string_view name, int frame, double x, double y, double alpha = 1,
                     double xscale = 1, double yscale = 1, double angle = 0, Color tint = white) {
        draw_list_.ops.emplace_back(
            SpriteOp{name, frame, x, y, xscale, yscale, angle, tint, alpha});
    }
    void draw_text(std::string_view text, Font font, double x, double y, Color color = white,
                   double alpha = 1) {
        draw_list_.ops.emplace_back(TextOp{draw_list_.keep(text), font, x, y, color, alpha});
    }
    // The same for a text whose characters live as long as the program (a literal, a constant
    // table): the list keeps the view without a copy.
    void draw_lasting_text(std::string_view text, Font font, double x, double y,
                           Color color = white, double alpha = 1) {
        draw_list_.ops.emplace_back(TextOp{text, font, x, y, color, alpha});
    }
    void draw_rect(double x1, double y1, double x2, double y2, Color color, double alpha = 1);
    void draw_bar(double x1, double y1, double x2, double y2, double percent, Color back,
                  Color fill, double alpha = 1);

    // --- snapshots (runtime/snapshot.cpp) ------------------------------------------------------
    // Everything a frame reads or writes: entities, screen, requests, view, layers, input, the
    // frame's events and draw list, the frame count and the random generator. Throws
    // std::logic_error for an entity whose kind cannot be copied.
    WorldSnapshot snapshot() const;
    // Puts this world back as it was when `s` was taken; `s` stays usable for another restore.
    // Throws std::logic_error for a snapshot of another world.
    void restore(const WorldSnapshot& s);

    // --- the frame --------------------------------------------------------------------------
    // Whether frames build a draw list; a run that shows nothing and reads no picture (the
    // lab's games) turns it off.
    bool drawing = true;
    // Runs one frame: input, timers, updates, motion, contacts, animations, removal, drawing,
    // and the screen change. Clears the frame's events and draw list first.
    void run_frame(const InputFrame& input);

private:
    friend class Entity;
    friend struct WorldSnapshot;
    enum class Request { none, go_to, restart_screen, restart_game, end };

    void adopt(std::unique_ptr<Entity> e, std::string_view kind, double x, double y);
    void join_pending();
    void set_up(std::string_view name);
    void mark_moved() { index_dirty_ = true; }
    void mark_removed() {
        index_dirty_ = true;
        may_hold_removed_ = true;
    }
    // Entities came, went or were replaced: the index and the kept draw order are out of date.
    void entities_changed() {
        index_dirty_ = true;
        draw_order_stale_ = true;
    }
    bool draw_order_holds() const;
    const SpatialIndex& index();

    // The frame's phases, in the order run_frame calls them.
    void count_down_timers();
    void update_all();
    void move_all();
    void deliver_contacts();
    void advance_animations();
    void drop_removed();
    void draw_all();
    void apply_request();

    Owner& owner_;
    const SpriteSet& sprites_;
    Random random_;
    EventLog events_;
    DrawList draw_list_;
    InputFrame input_;
    unsigned long frame_ = 0;
    unsigned long next_serial_ = 1;

    std::deque<std::string> kind_names_;
    std::map<std::string, int, std::less<>> kind_ids_;

    // All entities in creation order; `joined_` of them take part in the current phase.
    std::vector<std::unique_ptr<Entity>> all_;
    std::size_t joined_ = 0;
    // Set by a removal, a newcomer (removed before it joined, perhaps) and a restore, so the
    // removal phase looks only in frames that had one.
    bool may_hold_removed_ = false;

    std::map<std::string, Layout, std::less<>> screens_;
    std::string screen_;
    std::string first_screen_;
    Request request_ = Request::none;
    std::string request_screen_;
    bool ended_ = false;

    // Rebuilt lazily after anything moved, came or went.
    SpatialIndex index_;
    bool index_dirty_ = true;

    // Reused every frame, so a frame allocates nothing once the screen has filled.
    std::vector<std::pair<Entity*, Entity*>> pairs_;
    // The draw order stays from frame to frame while the same entities take part and keep
    // their depths; one pass over it checks that, which costs less than sorting again.
    struct DrawSlot {
        Entity* entity;
        int depth;  // when sorted
    };
    std::vector<DrawSlot> draw_order_;
    bool draw_order_stale_ = true;
};

}  // namespace sumfall::rt
