// The game in a web page: the page's requestAnimationFrame drives fixed 60 Hz steps of one
// Game with the browser services, and the input the page hands over becomes the frames'
// input. The page holds the Page by the handle page_start returns; nothing here is global.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <string>

#include "app/page_tables.hpp"
#include "app/screens.hpp"
#include "app/trace.hpp"
#include "outreach/settings.hpp"
#include "platform/ini_file.hpp"
#include "platform/pointer_frames.hpp"
#include "platform/house_ads.hpp"
#include "platform/web/fixed_steps.hpp"
#include "platform/web/web_platform.hpp"
#include "state/game.hpp"

namespace sumfall::app {

namespace {

namespace web = platform::web;

constexpr std::string_view save_folder = page_tables::save_folder;

struct KeyAction {
    std::size_t key;
    bool down;
};

}  // namespace

class Page {
public:
    Page(rt::SpriteSet sprites, std::uint64_t seed, bool test_mode)
        : sprites_(std::move(sprites)), painter_(sprites_), test_mode_(test_mode) {
        services_.sound = web::make_sound();
        services_.ini = std::make_unique<platform::IniFile>(std::string(save_folder),
                                                            web::local_storage_files());
        services_.device = web::make_device();
        services_.links = web::make_links();
        services_.analytics = web::make_analytics(
            *SUMFALL_ANALYTICS_FILE ? std::string(save_folder) + "/" + SUMFALL_ANALYTICS_FILE : "");
        if (auto ads = platform::make_house_ads(sprites_, *services_.links)) {
            ads_ = ads.get();
            services_.device = platform::make_ad_display(std::move(services_.device), *ads);
            services_.ads = std::move(ads);
        } else {
            services_.ads = std::make_unique<platform::NoAds>();
        }
        game_ = std::make_unique<Game>(services_, sprites_, seed);
        game_->offline_play = outreach::settings::offline_play;
        register_screens(*game_);
        game_->world.start("menu");
    }

    // One animation frame: the game steps that the time since the last one asks for, then
    // the picture. Returns the number of steps run.
    int frame(double now_ms) {
        int steps = 0;
        for (int n = pacing_.steps(now_ms); n > 0 && !game_->world.ended(); --n) {
            step();
            ++steps;
        }
        paint();
        return steps;
    }

    void pause() { pacing_.pause(); }

    void resize(int w_px, int h_px, double css_per_px) {
        canvas_w_ = std::max(1, w_px);
        canvas_h_ = std::max(1, h_px);
        css_per_px_ = css_per_px > 0 ? css_per_px : 1;
        painter_.invalidate();
    }

    // Canvas device pixels -> view units, as the desktop window maps the mouse. The actions
    // go into the coming frame's input, or wait for a later frame as the desktop's do.
    void pointer(platform::PointerKind kind, double x_px, double y_px) {
        using platform::PointerKind;
        const platform::Geometry g = platform::Geometry::fit(canvas_w_, canvas_h_);
        const platform::PointerAction a{kind, (x_px - g.left) / g.scale, (y_px - g.top) / g.scale,
                                        y_px * css_per_px_};
        // Strict press / release turns: a second finger or a stray release changes nothing.
        if ((kind == PointerKind::press && down_) || (kind == PointerKind::release && !down_))
            return;
        if (kind != PointerKind::move) down_ = kind == PointerKind::press;
        pointer_frames_.add(a, input_);
    }

    void key(std::size_t k, bool down) {
        if (k < static_cast<std::size_t>(rt::Key::count)) key_queue_.push_back({k, down});
    }

    void set_online(bool online) { input_.online = online; }
    void image_loaded() { painter_.invalidate(); }

    // The trace line of the latest frame (test pages only).
    const char* trace() {
        if (!test_mode_) return "";
        trace_ = trace_line(*game_, frame_, false);
        return trace_.c_str();
    }

    bool ended() const { return game_->world.ended(); }

private:
    // The coming frame's input, and the next one opened behind it. Two actions of one key
    // never share a frame: the later one waits, and so does everything after it.
    rt::InputFrame take_input() {
        std::array<bool, static_cast<std::size_t>(rt::Key::count)> seen{};
        while (!key_queue_.empty() && !seen[key_queue_.front().key]) {
            const KeyAction k = key_queue_.front();
            seen[k.key] = true;
            (k.down ? input_.key_pressed : input_.key_released)[k.key] = true;
            key_queue_.pop_front();
        }
        input_.window_scale = platform::Geometry::fit(canvas_w_, canvas_h_).scale * css_per_px_;
        rt::InputFrame frame = input_;
        pointer_frames_.start_frame(input_);
        input_.key_pressed.fill(false);
        input_.key_released.fill(false);
        return frame;
    }

    void step() {
        rt::InputFrame input = take_input();
        ++frame_;
        if (ads_) ads_->filter_input(input);
        services_.ads->tick(frame_);
        game_->world.run_frame(input);
        // A save that failed is told in the console, as the desktop tells it on standard
        // error; the game goes on as if nothing happened.
        for (const rt::Event& e : game_->world.events().events) {
            const rt::Value* ok = e.arg("ok");
            if (e.type == "save" && ok && *ok == rt::Value(false))
                emscripten_log(EM_LOG_WARN, "sumfall: cannot save %s/data.ini: %s",
                               save_folder.data(), e.str("error").c_str());
        }
    }

    void paint() {
        // The ads draw over the game's picture for this paint only.
        rt::DrawList& picture = game_->world.draw_list();
        const auto game_ops = static_cast<std::ptrdiff_t>(picture.ops.size());
        if (ads_) ads_->append_overlay(picture);
        painter_.present(picture, canvas_w_, canvas_h_);
        picture.ops.erase(picture.ops.begin() + game_ops, picture.ops.end());
    }

    rt::SpriteSet sprites_;
    web::CanvasPainter painter_;
    bool test_mode_;
    platform::Services services_;
    platform::HouseAds* ads_ = nullptr;
    std::unique_ptr<Game> game_;
    unsigned long frame_ = 0;
    web::FixedSteps pacing_;
    int canvas_w_ = platform::view_width, canvas_h_ = platform::view_height;
    double css_per_px_ = 1;
    rt::InputFrame input_;  // the coming frame's
    bool down_ = false;
    platform::PointerFrames pointer_frames_;
    std::deque<KeyAction> key_queue_;
    std::string trace_;
};

}  // namespace sumfall::app

// The page's calls. page_start returns null, and logs why, when the game cannot start.
extern "C" {

EMSCRIPTEN_KEEPALIVE sumfall::app::Page* page_start(const char* manifest, double seed,
                                                    int test_mode) {
    try {
        auto sprites = sumfall::rt::SpriteSet::parse(manifest, "assets/sprites.txt");
        return new sumfall::app::Page(std::move(sprites), static_cast<std::uint64_t>(seed),
                                      test_mode != 0);
    } catch (const std::exception& e) {
        emscripten_log(EM_LOG_ERROR, "sumfall: %s", e.what());
        return nullptr;
    }
}

EMSCRIPTEN_KEEPALIVE int page_frame(sumfall::app::Page* p, double now_ms) {
    return p->frame(now_ms);
}
EMSCRIPTEN_KEEPALIVE void page_pause(sumfall::app::Page* p) { p->pause(); }
EMSCRIPTEN_KEEPALIVE void page_resize(sumfall::app::Page* p, int w, int h, double css_per_px) {
    p->resize(w, h, css_per_px);
}
EMSCRIPTEN_KEEPALIVE void page_pointer(sumfall::app::Page* p, int kind, double x, double y) {
    // The codes are the page's table's indices (page-tables.js, written from this table).
    const auto& codes = sumfall::app::page_tables::pointer_codes;
    const int last = static_cast<int>(codes.size()) - 1;
    p->pointer(codes[static_cast<std::size_t>(std::clamp(kind, 0, last))].kind, x, y);
}
EMSCRIPTEN_KEEPALIVE void page_key(sumfall::app::Page* p, int key, int down) {
    if (key >= 0) p->key(static_cast<std::size_t>(key), down != 0);
}
// The game's own codes of a browser key and of a pointer action, -1 for none: a test holds
// them against the codes the page's tables gave the page.
EMSCRIPTEN_KEEPALIVE int page_key_code(const char* name) {
    for (const auto& k : sumfall::app::page_tables::browser_keys)
        if (k.name == name) return static_cast<int>(k.key);
    return -1;
}
EMSCRIPTEN_KEEPALIVE int page_pointer_code(const char* name) {
    const auto& codes = sumfall::app::page_tables::pointer_codes;
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (codes[i].name == name) return static_cast<int>(i);
    return -1;
}
EMSCRIPTEN_KEEPALIVE void page_online(sumfall::app::Page* p, int online) {
    p->set_online(online != 0);
}
EMSCRIPTEN_KEEPALIVE void page_image_loaded(sumfall::app::Page* p) { p->image_loaded(); }
EMSCRIPTEN_KEEPALIVE const char* page_trace(sumfall::app::Page* p) { return p->trace(); }
EMSCRIPTEN_KEEPALIVE int page_ended(sumfall::app::Page* p) { return p->ended(); }
}
