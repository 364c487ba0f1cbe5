// World snapshots: every entity cloned through its kind's copy, the rest copied field by field.
#include "runtime/snapshot.hpp"

#include <stdexcept>

namespace sumfall::rt {

namespace {
std::unique_ptr<Entity> copy_of(const Entity& e) {
    auto copy = e.clone();
    if (!copy)
        throw std::logic_error("snapshot: entities of kind " + std::string(e.kind()) +
                               " cannot be copied");
    return copy;
}
}  // namespace

WorldSnapshot World::snapshot() const {
    WorldSnapshot s;
    s.world = this;
    s.entities.reserve(all_.size());
    for (const auto& e : all_) s.entities.push_back(copy_of(*e));
    s.joined = joined_;
    s.frame = frame_;
    s.next_serial = next_serial_;
    s.random = random_;
    s.screen = screen_;
    s.first_screen = first_screen_;
    s.request_screen = request_screen_;
    s.request = static_cast<int>(request_);
    s.ended = ended_;
    s.view_x = view_x;
    s.view_y = view_y;
    s.layers = layers;
    s.input = input_;
    s.events = events_;
    s.draw_list = draw_list_;
    return s;
}

void World::restore(const WorldSnapshot& s) {
    if (s.world != this) throw std::logic_error("restore: the snapshot is of another world");
    // Fresh copies, so the snapshot can be restored again; kind names live in this world.
    all_.clear();
    all_.reserve(s.entities.size());
    for (const auto& e : s.entities) all_.push_back(copy_of(*e));
    joined_ = s.joined;
    frame_ = s.frame;
    next_serial_ = s.next_serial;
    random_ = s.random;
    screen_ = s.screen;
    first_screen_ = s.first_screen;
    request_screen_ = s.request_screen;
    request_ = static_cast<Request>(s.request);
    ended_ = s.ended;
    view_x = s.view_x;
    view_y = s.view_y;
    layers = s.layers;
    input_ = s.input;
    events_ = s.events;
    draw_list_ = s.draw_list;
    // The index held the old entities; the per-frame scratch lists are refilled before use.
    index_dirty_ = true;
}

}  // namespace sumfall::rt
