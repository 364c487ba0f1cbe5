// The Game's service calls, each recorded as an event before it reaches the platform.
#include "state/game.hpp"

namespace sumfall {

namespace {
rt::Event ev(std::string type) { return rt::Event{std::move(type), {}}; }
}  // namespace

Game::Game(platform::Services& services, const rt::SpriteSet& sprites, std::uint64_t seed)
    : world(*this, sprites, seed), services_(services) {
    world.set_first_screen("menu");
    register_all_screens(*this);
}

void Game::play_sound(std::string_view name, int priority, bool loop) {
    auto e = ev("sound");
    e.args = {{"name", std::string(name)},
              {"priority", static_cast<long long>(priority)},
              {"loop", loop}};
    world.events().add(std::move(e));
    services_.sound->play(name, priority, loop);
}

void Game::play_music(std::string_view name, bool loop) {
    auto e = ev("sound");
    e.args = {{"name", std::string(name)}, {"loop", loop}, {"channel", std::string("music")}};
    world.events().add(std::move(e));
    services_.sound->play_music(name, loop);
}

void Game::send_event(std::string_view name) {
    auto e = ev("analytics");
    e.args = {{"name", std::string(name)}};
    world.events().add(std::move(e));
    services_.analytics->event(name);
}

void Game::open_link(std::string_view url) {
    auto e = ev("link");
    e.args = {{"url", std::string(url)}};
    world.events().add(std::move(e));
    services_.links->open(url);
}

void Game::ad_init(std::string_view id) {
    auto e = ev("ads");
    e.args = {{"call", std::string("init")}, {"id", std::string(id)}};
    world.events().add(std::move(e));
    services_.ads->init(id);
}

void Game::ad_add_banner(std::string_view id, int type) {
    auto e = ev("ads");
    e.args = {{"call", std::string("add_banner")},
              {"id", std::string(id)},
              {"banner_type", static_cast<long long>(type)}};
    world.events().add(std::move(e));
    services_.ads->add_banner(id, type);
}

int Game::ad_banner_width() { return services_.ads->banner_width(); }

void Game::ad_move_banner(int x, int y) {
    auto e = ev("ads");
    e.args = {{"call", std::string("move_banner")},
              {"x", static_cast<long long>(x)},
              {"y", static_cast<long long>(y)}};
    world.events().add(std::move(e));
    services_.ads->move_banner(x, y);
}

void Game::ad_remove_banner() {
    auto e = ev("ads");
    e.args = {{"call", std::string("remove_banner")}};
    world.events().add(std::move(e));
    services_.ads->remove_banner();
}

void Game::ad_load_interstitial() {
    auto e = ev("ads");
    e.args = {{"call", std::string("load_interstitial")}};
    world.events().add(std::move(e));
    services_.ads->load_interstitial();
}

std::string Game::ad_interstitial_status() { return services_.ads->interstitial_status(); }

void Game::ad_show_interstitial() {
    auto e = ev("ads");
    e.args = {{"call", std::string("show_interstitial")}};
    world.events().add(std::move(e));
    services_.ads->show_interstitial();
}

void Game::record_save(int keys) {
    auto e = ev("save");
    e.args = {{"keys", static_cast<long long>(keys)}};
    world.events().add(std::move(e));
}

void Game::on_game_restart() { state = GameState{}; }

}  // namespace sumfall
