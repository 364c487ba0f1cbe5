// An entity: a kind, a position, speeds, a shape, timers and the handlers a kind overrides.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "runtime/events.hpp"

namespace sumfall::rt {

class World;

// A collision box relative to the position, half-open: [left, right) x [top, bottom).
struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
};

class Entity {
public:
    static constexpr int timer_count = 12;

    Entity() { timers_.fill(-1); }
    virtual ~Entity() = default;
    Entity& operator=(const Entity&) = delete;

    std::string_view kind() const { return kind_; }
    int kind_id() const { return kind_id_; }
    unsigned long serial() const { return serial_; }  // creation order
    World& world() const { return *world_; }

    double x() const { return x_; }
    double y() const { return y_; }
    void set_position(double x, double y);

    double hspeed = 0;  // units per frame, positive to the right
    double vspeed = 0;  // units per frame, positive downward
    int depth = 0;      // deeper (larger) is drawn first

    // The entity's image: gives its default shape and its animation.
    std::string_view sprite;
    double image_index = 0;
    double image_speed = 0;  // frames advanced per frame

    // Shape: by default the sprite's bounding box at the position; none without a sprite.
    // Queries see shapes as they were when the world last indexed them (after anything moved,
    // came or went): set `sprite` in the constructor or on_create, or call use_sprite_shape()
    // after changing it later.
    void use_box(Box box);
    void use_sprite_shape();
    void use_no_shape();
    // The absolute box, or false when the entity has no shape.
    bool bounds(Box& out) const;
    bool contains(double px, double py) const;

    bool takes_contacts = false;

    bool frozen() const { return frozen_; }
    bool removed() const { return removed_; }
    void remove();

    // Timer i fires after `frames` frames; -1 switches it off.
    void set_timer(int i, int frames) {
        timers_.at(static_cast<std::size_t>(i)) = frames;
        if (frames > 0) timers_running_ = true;
    }
    int timer(int i) const { return timers_.at(static_cast<std::size_t>(i)); }

    virtual void on_create() {}
    virtual void on_update() {}
    virtual void on_draw() {}
    virtual void on_timer(int /*i*/) {}
    virtual void on_contact(Entity& /*other*/) {}
    virtual void on_animation_end() {}
    virtual void on_game_start() {}

    // The kind's own fields, by name, for the trace.
    virtual void describe(FieldSink& /*out*/) const {}

    // A copy of this entity with every field, timer and shape, for snapshots; null when its
    // kind cannot be copied. World::create sets it from the kind's copy constructor, so a kind
    // that keeps a pointer to another entity would copy the pointer as it is: none does.
    std::unique_ptr<Entity> clone() const { return cloner_ ? cloner_(*this) : nullptr; }

protected:
    // Only clone() copies an entity, so a kind's class stays copyable for it alone.
    Entity(const Entity&) = default;

private:
    friend class World;
    enum class ShapeMode { sprite, box, none };

    World* world_ = nullptr;
    std::string_view kind_;
    int kind_id_ = -1;
    unsigned long serial_ = 0;
    double x_ = 0, y_ = 0;
    ShapeMode shape_mode_ = ShapeMode::sprite;
    Box box_{};
    bool frozen_ = false;
    bool removed_ = false;
    std::array<int, timer_count> timers_{};
    bool timers_running_ = false;  // some timer may be counting: the timer phase looks
    std::unique_ptr<Entity> (*cloner_)(const Entity&) = nullptr;
};

}  // namespace sumfall::rt
