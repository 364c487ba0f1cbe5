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

template <class W, class S, class F>
void WorldSnapshot::pair_fields(W& w, S& s, F&& f) {
    f(w.joined_, s.joined);
    f(w.frame_, s.frame);
    f(w.next_serial_, s.next_serial);
    f(w.random_, s.random);
    f(w.screen_, s.screen);
    f(w.first_screen_, s.first_screen);
    f(w.request_screen_, s.request_screen);
    f(w.request_, s.request);
    f(w.ended_, s.ended);
    f(w.view_x, s.view_x);
    f(w.view_y, s.view_y);
    f(w.layers, s.layers);
    f(w.input_, s.input);
    f(w.events_, s.events);
    f(w.draw_list_, s.draw_list);
}

WorldSnapshot World::snapshot() const {
    WorldSnapshot s;
    s.world = this;
    s.entities.reserve(all_.size());
    for (const auto& e : all_) s.entities.push_back(copy_of(*e));
    WorldSnapshot::pair_fields(*this, s, [](const auto& mine, auto& kept) { kept = mine; });
    return s;
}

void World::restore(const WorldSnapshot& s) {
    if (s.world != this) throw std::logic_error("restore: the snapshot is of another world");
    // Fresh copies, so the snapshot can be restored again; kind names live in this world.
    all_.clear();
    all_.reserve(s.entities.size());
    for (const auto& e : s.entities) all_.push_back(copy_of(*e));
    WorldSnapshot::pair_fields(*this, s, [](auto& mine, const auto& kept) { mine = kept; });
    // The index and the draw order held the old entities, and a copy may be a removed one;
    // the per-frame scratch lists are refilled before use.
    entities_changed();
    may_hold_removed_ = true;
}

}  // namespace sumfall::rt
