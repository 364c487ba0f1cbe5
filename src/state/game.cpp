// The Game's service calls, each recorded as an event before it reaches the platform.
#include "state/game.hpp"

#include "state/screen_names.hpp"

namespace sumfall {

namespace {
// Values are spelt out as std::string or long long: a bare literal would become a bool.
void record(rt::World& world, std::string type,
            std::vector<std::pair<std::string, rt::Value>> args) {
    // Both arguments arrive by value and are moved on into the event, so the lists the callers
    // build inline are handed over without a second copy.
    world.events().add({std::move(type), std::move(args)});
}
}  // namespace

// Members are built in declaration order, so world comes first and is given *this while state and
// services_ are not yet constructed. Nothing may use those two through the owner until this
// constructor's body runs.
Game::Game(platform::Services& services, const rt::SpriteSet& sprites, std::uint64_t seed)
    : world(*this, sprites, seed), services_(services) {
    world.set_first_screen(std::string(screen_names::menu));
}

void Game::play_sound(std::string_view name, int priority, bool loop) {
    // The loop flag is a real bool, so it goes in bare, while the name and the priority need their
    // explicit types.
    record(world, "sound",
           {{"name", std::string(name)},
            {"priority", static_cast<long long>(priority)},
            {"loop", loop}});
    services_.sound->play(name, priority, loop);
}

void Game::play_music(std::string_view name, bool loop) {
    // Music shares the "sound" event type with effects. The channel entry tells the two apart, and
    // a music event carries no priority.
    record(world, "sound",
           {{"name", std::string(name)}, {"loop", loop}, {"channel", std::string("music")}});
    services_.sound->play_music(name, loop);
}

void Game::send_event(std::string_view name) {
    record(world, "analytics", {{"name", std::string(name)}});
    services_.analytics->event(name);
}

void Game::open_link(std::string_view url) {
    record(world, "link", {{"url", std::string(url)}});
    services_.links->open(url);
}

void Game::ad_init(std::string_view id) {
    record(world, "ads", {{"call", std::string("init")}, {"id", std::string(id)}});
    services_.ads->init(id);
}

void Game::ad_add_banner(std::string_view id, int type) {
    record(world, "ads",
           {{"call", std::string("add_banner")},
            {"id", std::string(id)},
            {"banner_type", static_cast<long long>(type)}});
    services_.ads->add_banner(id, type);
}

// A plain query, like ad_interstitial_status: it passes the service's answer through and adds no
// event.
int Game::ad_banner_width() { return services_.ads->banner_width(); }

void Game::ad_move_banner(int x, int y) {
    record(world, "ads",
           {{"call", std::string("move_banner")},
            {"x", static_cast<long long>(x)},
            {"y", static_cast<long long>(y)}});
    services_.ads->move_banner(x, y);
}

void Game::ad_remove_banner() {
    record(world, "ads", {{"call", std::string("remove_banner")}});
    services_.ads->remove_banner();
}

void Game::ad_load_interstitial() {
    record(world, "ads", {{"call", std::string("load_interstitial")}});
    services_.ads->load_interstitial();
}

std::string Game::ad_interstitial_status() { return services_.ads->interstitial_status(); }

void Game::ad_show_interstitial() {
    record(world, "ads", {{"call", std::string("show_interstitial")}});
    services_.ads->show_interstitial();
}

// Logs the outcome of a store that has already been tried; it writes nothing itself. A success
// carries just the key count, so a reader of the events must take a missing "ok" as success, while
// a failure adds ok = false and the error text.
void Game::record_save(int keys, bool ok, const std::string& error) {
    // Whole lists, not grown in place: g++ 12 sees a false overflow in a growing vector here.
    if (ok)
        record(world, "save", {{"keys", static_cast<long long>(keys)}});
    else
        record(world, "save",
               {{"keys", static_cast<long long>(keys)}, {"ok", false}, {"error", error}});
}

// Replaces the whole record, so progress, language, the level in play and bannerId all go back to
// a fresh GameState with Latin fonts and English texts. The services and offline_play are not part
// of it and keep their values.
void Game::on_game_restart() { state = GameState{}; }

}  // namespace sumfall
