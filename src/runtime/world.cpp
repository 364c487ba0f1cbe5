// The runtime's frame: nine phases in a fixed order, deferred removal, screens and queries.
#include "runtime/world.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sumfall::rt {

// --- entity ---------------------------------------------------------------------------------

void Entity::set_position(double x, double y) {
    x_ = x;
    y_ = y;
    if (world_) world_->mark_moved();
}

void Entity::use_box(Box box) {
    shape_mode_ = ShapeMode::box;
    box_ = box;
    if (world_) world_->mark_moved();
}

void Entity::use_sprite_shape() {
    shape_mode_ = ShapeMode::sprite;
    if (world_) world_->mark_moved();
}

void Entity::use_no_shape() {
    shape_mode_ = ShapeMode::none;
    if (world_) world_->mark_moved();
}

bool Entity::bounds(Box& out) const {
    switch (shape_mode_) {
        case ShapeMode::none:
            return false;
        case ShapeMode::box:
            out = {x_ + box_.left, y_ + box_.top, x_ + box_.right, y_ + box_.bottom};
            return true;
        case ShapeMode::sprite: {
            if (sprite.empty() || !world_) return false;
            const SpriteInfo* s = world_->sprites().find(sprite);
            if (!s) return false;
            out = {x_ - s->origin_x, y_ - s->origin_y, x_ - s->origin_x + s->width,
                   y_ - s->origin_y + s->height};
            return true;
        }
    }
    return false;
}

bool Entity::contains(double px, double py) const {
    Box b;
    return bounds(b) && px >= b.left && px < b.right && py >= b.top && py < b.bottom;
}

void Entity::remove() {
    if (removed_) return;
    removed_ = true;
    if (world_) world_->mark_removed();
}

// --- world ----------------------------------------------------------------------------------

World::World(Owner& owner, const SpriteSet& sprites, std::uint64_t seed)
    : owner_(owner), sprites_(sprites), random_(seed) {}

World::~World() = default;

int World::kind_id(std::string_view kind) {
    if (auto it = kind_ids_.find(kind); it != kind_ids_.end()) return it->second;
    const int id = static_cast<int>(kind_names_.size());
    if (static_cast<std::size_t>(id) >= KindSet().size())
        throw std::length_error("too many entity kinds");
    kind_names_.emplace_back(kind);
    kind_ids_.emplace(kind_names_.back(), id);
    return id;
}

KindSet World::kinds(std::initializer_list<std::string_view> names) {
    KindSet set;
    for (auto n : names) set.set(static_cast<std::size_t>(kind_id(n)));
    return set;
}

void World::adopt(std::unique_ptr<Entity> e, std::string_view kind, double x, double y) {
    e->world_ = this;
    e->kind_id_ = kind_id(kind);
    e->kind_ = kind_names_[static_cast<std::size_t>(e->kind_id_)];
    e->serial_ = next_serial_++;
    e->x_ = x;
    e->y_ = y;
    all_.push_back(std::move(e));
    entities_changed();
    may_hold_removed_ = true;
}

void World::join_pending() { joined_ = all_.size(); }

std::size_t World::count(std::string_view kind) const {
    return static_cast<std::size_t>(std::count_if(
        all_.begin(), all_.end(), [&](auto& e) { return !e->removed_ && e->kind_ == kind; }));
}

std::size_t World::live_count() const {
    return static_cast<std::size_t>(
        std::count_if(all_.begin(), all_.end(), [](auto& e) { return !e->removed_; }));
}

// --- queries --------------------------------------------------------------------------------

namespace {
bool takes_part(const Entity& e) { return !e.removed() && !e.frozen(); }
}  // namespace

const SpatialIndex& World::index() {
    if (index_dirty_) {
        index_.rebuild(all_);
        index_dirty_ = false;
    }
    return index_;
}

Entity* World::find_at(double px, double py, const KindSet& kinds, const Entity* except) {
    Entity* best = nullptr;
    index().visit_point(px, py, [&](const std::vector<SpatialIndex::Slot>& cell) {
        for (const auto& s : cell) {
            Entity* e = s.entity;
            if (!holds(s.box, px, py) || e == except || !takes_part(*e) ||
                !kinds[static_cast<std::size_t>(e->kind_id_)])
                continue;
            if (!best || e->serial_ < best->serial_) best = e;
        }
    });
    return best;
}

Entity* World::meeting_at(const Entity& self, double x, double y, const KindSet& kinds) {
    Box mine;
    {
        // The shape of `self` as if it stood at (x, y).
        Box here;
        if (!self.bounds(here)) return nullptr;
        mine = {here.left - self.x_ + x, here.top - self.y_ + y, here.right - self.x_ + x,
                here.bottom - self.y_ + y};
    }
    Entity* best = nullptr;
    index().visit_box(mine, [&](const std::vector<SpatialIndex::Slot>& cell) {
        for (const auto& s : cell) {
            Entity* e = s.entity;
            if (!overlaps(mine, s.box) || e == &self || !takes_part(*e) ||
                !kinds[static_cast<std::size_t>(e->kind_id_)])
                continue;
            if (!best || e->serial_ < best->serial_) best = e;
        }
    });
    return best;
}

// --- freeze -----------------------------------------------------------------------------------

void World::freeze_all() {
    for (auto& e : all_) e->frozen_ = true;
    draw_order_stale_ = true;
}

void World::wake_all() {
    for (auto& e : all_) e->frozen_ = false;
    draw_order_stale_ = true;
}

// --- screens ----------------------------------------------------------------------------------

void World::add_screen(std::string name, Layout layout) {
    screens_[std::move(name)] = std::move(layout);
}

bool World::has_screen(std::string_view name) const {
    return screens_.find(name) != screens_.end();
}

void World::go_to(std::string_view name) {
    if (!has_screen(name)) throw std::invalid_argument("unknown screen " + std::string(name));
    request_ = Request::go_to;
    request_screen_ = std::string(name);
}

void World::restart_screen() { request_ = Request::restart_screen; }
void World::restart_game() { request_ = Request::restart_game; }
void World::end_game() { request_ = Request::end; }

void World::set_up(std::string_view name) {
    auto it = screens_.find(name);
    if (it == screens_.end()) throw std::invalid_argument("unknown screen " + std::string(name));
    all_.clear();
    joined_ = 0;
    entities_changed();
    view_x = view_y = 0;
    layers = {};
    screen_ = std::string(name);
    it->second(*this);
    join_pending();
}

void World::start(std::string_view name) {
    set_up(name);
    // Game-start handlers run once, for the entities that the first screen placed.
    const std::size_t n = all_.size();
    for (std::size_t i = 0; i < n; ++i)
        if (!all_[i]->removed_) all_[i]->on_game_start();
    join_pending();
}

// 9. The last requested screen change, restart or end takes effect.
void World::apply_request() {
    const Request r = request_;
    request_ = Request::none;
    switch (r) {
        case Request::none:
            return;
        case Request::go_to:
            events_.add({"screen", {{"to", request_screen_}}});
            set_up(request_screen_);
            return;
        case Request::restart_screen: {
            const std::string again = screen_;
            events_.add({"screen", {{"to", again}}});
            set_up(again);
            return;
        }
        case Request::restart_game:
            events_.add({"restart", {}});
            owner_.on_game_restart();
            if (first_screen_.empty()) first_screen_ = screen_;
            start(first_screen_);
            return;
        case Request::end:
            events_.add({"end", {}});
            ended_ = true;
            return;
    }
}

// --- drawing ----------------------------------------------------------------------------------

void World::draw_rect(double x1, double y1, double x2, double y2, Color color, double alpha) {
    draw_list_.ops.emplace_back(RectOp{x1, y1, x2, y2, color, alpha});
}

void World::draw_bar(double x1, double y1, double x2, double y2, double percent, Color back,
                     Color fill, double alpha) {
    draw_list_.ops.emplace_back(BarOp{x1, y1, x2, y2, percent, back, fill, alpha});
}

// --- the frame --------------------------------------------------------------------------------

void World::run_frame(const InputFrame& input) {
    events_.clear();
    draw_list_.clear();
    if (ended_) return;
    ++frame_;
    join_pending();
    input_ = input;  // 1. input
    count_down_timers();
    update_all();
    move_all();
    deliver_contacts();
    advance_animations();
    drop_removed();
    if (drawing) draw_all();
    apply_request();
}

// 2. Timers count down; those reaching zero fire.
void World::count_down_timers() {
    for (std::size_t i = 0, n = joined_; i < n; ++i) {
        Entity& e = *all_[i];
        if (!e.timers_running_) continue;
        bool counting = false;
        for (int t = 0; t < Entity::timer_count; ++t) {
            if (!takes_part(e)) {
                counting = true;  // frozen or gone: look again once it runs
                break;
            }
            int& left = e.timers_[static_cast<std::size_t>(t)];
            if (left > 0 && --left == 0) {
                left = -1;
                e.on_timer(t);
            }
            counting = counting || left > 0;
        }
        // A handler may have set a timer again: set_timer raised the flag for it.
        if (!counting)
            e.timers_running_ =
                std::any_of(e.timers_.begin(), e.timers_.end(), [](int left) { return left > 0; });
    }
    join_pending();
}

// 3. Updates, in creation order.
void World::update_all() {
    for (std::size_t i = 0, n = joined_; i < n; ++i)
        if (takes_part(*all_[i])) all_[i]->on_update();
    join_pending();
}

// 4. Motion: each entity moves by its speeds.
void World::move_all() {
    for (std::size_t i = 0, n = joined_; i < n; ++i) {
        Entity& e = *all_[i];
        if ((e.hspeed == 0 && e.vspeed == 0) || !takes_part(e)) continue;  // most rest
        e.x_ += e.hspeed;
        e.y_ += e.vspeed;
        index_dirty_ = true;
    }
}

// 5. Contacts: find every overlapping pair first, then deliver to both entities of each pair,
// so an entity removed by an earlier delivery still gets the ones found for it.
void World::deliver_contacts() {
    auto& pairs = pairs_;
    pairs.clear();
    index().each_overlapping_pair([](const Entity& e) { return e.takes_contacts && takes_part(e); },
                                  [&](Entity& a, Entity& b) {
                                      if (a.serial_ < b.serial_)
                                          pairs.emplace_back(&a, &b);
                                      else
                                          pairs.emplace_back(&b, &a);
                                  });
    // Delivered in the order of the older entity's creation, then the younger's.
    std::sort(pairs.begin(), pairs.end(), [](auto& p, auto& q) {
        return p.first->serial_ != q.first->serial_ ? p.first->serial_ < q.first->serial_
                                                    : p.second->serial_ < q.second->serial_;
    });
    for (auto& [p, q] : pairs) {
        p->on_contact(*q);
        q->on_contact(*p);
    }
    join_pending();
}

// 6. Animations advance; one that runs past its last image notifies its entity.
void World::advance_animations() {
    for (std::size_t i = 0, n = joined_; i < n; ++i) {
        Entity& e = *all_[i];
        if (e.image_speed == 0 || !takes_part(e) || e.sprite.empty()) continue;  // most are still
        const SpriteInfo* s = sprites_.find(e.sprite);
        const double frames = s ? s->frames : 1;
        e.image_index += e.image_speed;
        if (e.image_index >= frames || e.image_index < 0) {
            e.image_index = std::fmod(e.image_index, frames);
            if (e.image_index < 0) e.image_index += frames;
            e.on_animation_end();
        }
    }
    join_pending();
}

// 7. Removed entities are dropped.
void World::drop_removed() {
    if (may_hold_removed_) {
        if (std::erase_if(all_, [](auto& e) { return e->removed_; }) > 0) entities_changed();
        may_hold_removed_ = false;
    }
    join_pending();
}

// Whether the kept draw order still holds: every entity has the depth it had when sorted. Who
// takes part needs no look: every change of it (creation, removal, freeze, wake, screen,
// restore) marks the order stale, and the draw loop skips an entity removed meanwhile.
bool World::draw_order_holds() const {
    for (const DrawSlot& d : draw_order_)
        if (d.entity->depth != d.depth) return false;
    return true;
}

// 8. Draw: background layers, entities by depth (deeper first, ties in creation order), then
// foreground layers.
void World::draw_all() {
    auto draw_layers = [&](bool foreground) {
        for (auto& l : layers) {
            if (l.image.empty() || l.foreground != foreground) continue;
            SpriteOp op;
            op.name = l.image;
            op.x = l.x;
            op.y = l.y;
            op.from_corner = true;
            draw_list_.ops.emplace_back(op);
        }
    };
    draw_list_.view_x = view_x;
    draw_list_.view_y = view_y;
    draw_layers(false);
    auto& order = draw_order_;
    if (draw_order_stale_ || !draw_order_holds()) {
        // A stable insertion sort of the creation order: entities mostly come in depth order
        // already, so this is one pass plus a move for each entity out of place.
        order.clear();
        for (auto& e : all_) {
            if (!takes_part(*e)) continue;
            const DrawSlot p{e.get(), e->depth};
            std::size_t j = order.size();
            order.push_back(p);
            for (; j > 0 && order[j - 1].depth < p.depth; --j) order[j] = order[j - 1];
            order[j] = p;
        }
        draw_order_stale_ = false;
    }
    for (const DrawSlot& d : order)
        if (takes_part(*d.entity)) d.entity->on_draw();
    draw_layers(true);
    join_pending();
}

}  // namespace sumfall::rt
