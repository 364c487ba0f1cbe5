// The renderer: turns draw-list ops into SDL calls at the output's real pixel size.
#include "platform/sdl/painter.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

namespace sumfall::platform::sdl {

namespace {

// Cached textures kept across paints; past the bound, those the last paint did not use go.
constexpr std::size_t sprite_cache_bound = 1024;
// A text takes one entry for each font pattern and pixel size it is drawn with, so a running
// counter adds an entry for each value it shows.
constexpr std::size_t text_cache_bound = 512;
// These work beside the painting thread, so at most eight threads rasterise at once.
constexpr std::size_t max_raster_helpers = 7;
// Rasters made after a scale change wait this long before going to disk. If the scale changes
// again first, as while a window is dragged larger, they are dropped instead of filling the folder
// with sizes nobody keeps.
constexpr Uint64 scale_settles_ms = 1000;
constexpr std::uintmax_t disk_cache_bytes = 64ull << 20;

// Where SDL is asked to draw a placed sprite.
SDL_Rect sprite_rect(const SpritePlacement& p) {
    // Corner and size are rounded apart, so the right edge can differ from the rounded exact one:
    // left 0.4 and width 1.4 give 0 and 1, an edge at 1, though 1.8 would round to 2. draw(),
    // op_box() and opens_with_cover() share this function so that they agree on the pixels.
    return {static_cast<int>(std::lround(p.left)), static_cast<int>(std::lround(p.top)),
            static_cast<int>(std::lround(p.width)), static_cast<int>(std::lround(p.height))};
}

// Out-of-range values are clamped before the cast; 0.5 gives 127.5, which rounds to 128.
Uint8 alpha_byte(double alpha) {
    return static_cast<Uint8>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
}

}  // namespace

Painter::Painter(SDL_Renderer* renderer, const rt::SpriteSet& sprites, std::string asset_dir,
                 std::string cache_folder, TargetSurface target)
    : renderer_(renderer),
      sprites_(sprites),
      asset_dir_(std::move(asset_dir)),
      disk_cache_(std::move(cache_folder)),
      target_(std::move(target)) {
    if (TTF_Init() != 0) throw std::runtime_error(std::string("SDL_ttf: ") + TTF_GetError());
    ttf_ready_ = true;
}

// The order matters: pending rasters are saved first, and fonts are closed before TTF_Quit ends
// the library they belong to. The renderer must still exist, since textures are destroyed through
// it.
Painter::~Painter() {
    store_pending();
    drop_textures();
    if (ttf_ready_) TTF_Quit();
}

// Sprite entries can hold a null texture, left by an image that could not be read; text entries
// cannot, because text_texture() throws before adding one. Fonts go too, being opened at a pixel
// size that follows the scale.
void Painter::drop_textures() {
    for (auto& [key, t] : sprite_cache_)
        if (t.texture) SDL_DestroyTexture(t.texture);
    for (auto& [key, t] : text_cache_) SDL_DestroyTexture(t.texture);
    for (auto& [key, f] : fonts_) TTF_CloseFont(f);
    sprite_cache_.clear();
    text_cache_.clear();
    fonts_.clear();
}

// Relies on being called after the ops are drawn, when everything in use carries the current
// paint_count_. A paint that needs more than the bound keeps them all, so the cache may stay above
// it.
void Painter::trim(std::unordered_map<std::string, Texture>& cache, std::size_t bound) {
    if (cache.size() <= bound) return;
    for (auto it = cache.begin(); it != cache.end();) {
        if (it->second.used != paint_count_) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
}

void Painter::paint(const rt::DrawList& list, double view_x, double view_y,
                    const Geometry& geometry) {
    // Raster and font sizes derive from the scale, so nothing cached fits a new one. Pending
    // rasters are dropped unsaved, and the settling clock starts again.
    if (geometry.scale != cached_scale_) {
        drop_textures();
        pending_.clear();
        scale_since_ = SDL_GetTicks64();
        cached_scale_ = geometry.scale;
    }
    // Set before changed_box(), because op_box() measures ops with these members. The old list's
    // ops are measured with them too, which is right because changed_box() gives up first if the
    // geometry or view has moved.
    geo_ = geometry;
    view_x_ = view_x;
    view_y_ = view_y;
    ++paint_count_;

    const SDL_Rect view{geo_.left, geo_.top, geo_.width, geo_.height};
    const std::optional<SDL_Rect> part = changed_box(list, view_x, view_y, geometry);
    // last_ keeps the older list here. That holds even if the lists differ in ops that show
    // nothing, since the pixels on the target still match it.
    if (part && (part->w <= 0 || part->h <= 0)) return;  // nothing changed
    const SDL_Rect area = part ? *part : view;
    // fill() leaves the renderer in blend mode, so the mode is set again before these plain
    // overwrites.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    if (!part) {
        // Black bars beside the view, then the view's own colour: each pixel filled once,
        // which on a renderer without a GPU is a pass over the whole window saved every frame.
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        const int right = view.x + view.w, bottom = view.y + view.h;
        // For a 1000x600 output with the view at {200, 0, 600, 600}, right is 800 and bottom 600:
        // the top and bottom bars have no height and are skipped, and the side bars are {0, 0,
        // 200, 600} and {800, 0, 200, 600}.
        for (const SDL_Rect& bar :
             {SDL_Rect{0, 0, ow, view.y}, SDL_Rect{0, bottom, ow, oh - bottom},
              SDL_Rect{0, view.y, view.x, view.h}, SDL_Rect{right, view.y, ow - right, view.h}})
            if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
    }
    // The view's colour, unless the list opens with an opaque picture over all of it (the first
    // paint fills it always: the target is checked against it).
    if (!target_checked_ || !opens_with_cover(list, area)) {
        SDL_SetRenderDrawColor(renderer_, background_color.r, background_color.g,
                               background_color.b, 255);
        SDL_RenderFillRect(renderer_, &area);
    }
    // In a partial paint the whole list is drawn again, but pixels outside the area stay as they
    // were. clip_ repeats the rectangle for turn_into() and blend_into(), which write to the
    // surface directly and so are not held by SDL's clip.
    SDL_RenderSetClipRect(renderer_, &area);
    clip_ = area;
    // Must sit between the fill and the first op, while the corner pixel it reads is still
    // background. It must also precede prepare(), because the formats it finds decide how new
    // textures are made.
    check_target();
    prepare(list);
    // List order is stacking order: later ops land on top of earlier ones.
    for (const auto& op : list.ops) std::visit([this](const auto& o) { draw(o); }, op);
    SDL_RenderSetClipRect(renderer_, nullptr);
    // check_target() may have cleared target_, and then each paint is a full one. Otherwise the
    // surface's address, size and pitch are kept with the list, so that a replaced surface is
    // noticed next time.
    if (SDL_Surface* s = target_ ? target_() : nullptr) {
        last_.valid = true;
        last_.list = list;  // into the last copy's room: nothing allocated once it has grown
        last_.view_x = view_x;
        last_.view_y = view_y;
        last_.geometry = geometry;
        last_.surface = s;
        last_.w = s->w;
        last_.h = s->h;
        last_.pitch = s->pitch;
    } else {
        last_.valid = false;
    }

    trim(sprite_cache_, sprite_cache_bound);
    trim(text_cache_, text_cache_bound);
    // The folder's bound is kept after the first picture, which never waits for it.
    if (paint_count_ == 2) disk_cache_.trim(disk_cache_bytes);
    if (!pending_.empty() && SDL_GetTicks64() - scale_since_ >= scale_settles_ms) store_pending();
}

// Finds what must be repainted: nullopt means the whole view, an empty rectangle means nothing,
// and anything else is one box around all changes. A box {10, 10, 20, 20} that moves to {40, 10,
// 20, 20} gives {10, 10, 50, 20}, covering both the place left and the place taken.
std::optional<SDL_Rect> Painter::changed_box(const rt::DrawList& list, double view_x, double view_y,
                                             const Geometry& geometry) {
    if (!target_ || !target_checked_ || !last_.valid) return std::nullopt;
    const Geometry& g = last_.geometry;
    if (g.scale != geometry.scale || g.left != geometry.left || g.top != geometry.top ||
        g.width != geometry.width || g.height != geometry.height || last_.view_x != view_x ||
        last_.view_y != view_y)
        return std::nullopt;
    SDL_Surface* s = target_();
    // A new or resized surface does not hold the last picture, so there is nothing to build on.
    if (!s || s != last_.surface || s->w != last_.w || s->h != last_.h || s->pitch != last_.pitch)
        return std::nullopt;
    // Starts inside out, so if no op adds a box, x0 < x1 fails below and the result stays empty.
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    auto add = [&](const rt::DrawOp& op) {
        if (const auto box = op_box(op)) {
            x0 = std::min(x0, box->x);
            y0 = std::min(y0, box->y);
            x1 = std::max(x1, box->x + box->w);
            y1 = std::max(y1, box->y + box->h);
        }
    };
    // Ops alike at the same place in both lists paint alike; any other op, old or new, marks
    // its box. A pixel outside every marked box is then covered by the same ops in the same
    // order as before.
    const auto& before = last_.list.ops;
    // Ops are compared by position in the list. One inserted at the front shifts the rest and
    // marks each op that differs from its new counterpart: more repainting, but still a correct
    // picture.
    for (std::size_t i = 0; i < std::max(before.size(), list.ops.size()); ++i) {
        const rt::DrawOp* was = i < before.size() ? &before[i] : nullptr;
        const rt::DrawOp* now = i < list.ops.size() ? &list.ops[i] : nullptr;
        if (was && now && *was == *now) continue;
        if (was) add(*was);
        if (now) add(*now);
    }
    const SDL_Rect view{geometry.left, geometry.top, geometry.width, geometry.height};
    SDL_Rect part{0, 0, 0, 0};
    if (x0 < x1 && y0 < y1) {
        const SDL_Rect box{x0, y0, x1 - x0, y1 - y0};
        // A change wholly outside the view has no intersection and counts as no change.
        if (!SDL_IntersectRect(&box, &view, &part)) part = {0, 0, 0, 0};
    }
    return part;
}

// Bounds the pixels an op can touch, or gives nullopt if it draws nothing. A box too large costs
// only time, while one too small leaves stale pixels behind, so its tests and rounding must follow
// those of the draw() overloads.
std::optional<SDL_Rect> Painter::op_box(const rt::DrawOp& op) {
    // Bilinear edges and rounding reach a pixel or so past the exact box.
    constexpr int margin = 2;
    // Rounds outward and then adds the margin: l = 10.3 and r = 20.2 give x = 8 and a width of 21
    // + 2 - 8 = 15, so the box ends at 23.
    auto around = [](double l, double t, double r, double b) {
        const int x = static_cast<int>(std::floor(l)) - margin;
        const int y = static_cast<int>(std::floor(t)) - margin;
        return SDL_Rect{x, y, static_cast<int>(std::ceil(r)) + margin - x,
                        static_cast<int>(std::ceil(b)) + margin - y};
    };
    if (const auto* sprite = std::get_if<rt::SpriteOp>(&op)) {
        const auto key = sprite_key(*sprite);
        if (!key) return std::nullopt;
        const auto place = place_sprite(*sprite, *key->info, geo_, view_x_, view_y_);
        if (!place) return std::nullopt;
        const SDL_Rect dst = sprite_rect(*place);
        if (std::fmod(sprite->angle, 360.0) == 0)
            return around(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h);
        // The pivot is rounded just as draw() rounds its center, so the box turns about the same
        // point as the picture.
        const double cx = dst.x + std::lround(place->pivot_x),
                     cy = dst.y + std::lround(place->pivot_y);
        // Our angles turn counterclockwise, the window's clockwise.
        auto [l, t, r, b] = turned_bounds(dst, -sprite->angle, cx, cy);
        // Colour within a circle about the pivot turns within it: for a round picture, a
        // much smaller box than the turned rectangle's.
        const auto it = sprite_cache_.find(key->text);
        // Needs a turn source already in the cache; without one the larger turned rectangle
        // stands. Flipped pictures are left out because the pivot below is mapped onto the
        // unflipped image, and the size tests guard the divisions.
        if (it != sprite_cache_.end() && it->second.turned && !place->flip_x && !place->flip_y &&
            dst.w > 0 && dst.h > 0) {
            Texture& tex = it->second;
            // Raster pixels for each screen pixel. A 200-pixel raster drawn 100 wide has kx = 2,
            // so a pivot 50 pixels into dst lies at 100 in the raster.
            const double kx = static_cast<double>(tex.turned->width) / dst.w;
            const double ky = static_cast<double>(tex.turned->height) / dst.h;
            const double at_x = (cx - dst.x) * kx, at_y = (cy - dst.y) * ky;
            // The reach is kept for the last pivot used, so a sprite spinning in place does not
            // have it worked out again for each paint.
            if (tex.reach_x != at_x || tex.reach_y != at_y) {
                tex.reach = tex.turned->reach(at_x, at_y);
                tex.reach_x = at_x;
                tex.reach_y = at_y;
            }
            // Dividing by the smaller ratio gives the larger screen radius, which still covers a
            // picture stretched unevenly. A reach of 80 with both ratios at 2 becomes 80 / 2 + 1 =
            // 41 pixels.
            const double far = tex.reach / std::min(kx, ky) + 1;
            l = std::max(l, cx - far);
            r = std::min(r, cx + far);
            t = std::max(t, cy - far);
            b = std::min(b, cy + far);
            if (l >= r || t >= b) return std::nullopt;
        }
        return around(l, t, r, b);
    }
    if (const auto* text = std::get_if<rt::TextOp>(&op)) {
        if (text->text.empty() || !text->font || text->alpha <= 0) return std::nullopt;
        const int size = std::max(1, static_cast<int>(std::lround(text->font->size * geo_.scale)));
        // The extent of a text is known only from its rendered texture, so measuring may create
        // one; draw() then finds it in the cache.
        const Texture& t = text_texture(*text->font, size, text->text);
        const double l = std::lround(px(text->x) - t.w / 2.0),
                     top = std::lround(py(text->y) - t.h / 2.0);
        return around(l, top, l + t.w, top + t.h);
    }
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (const auto* rect = std::get_if<rt::RectOp>(&op)) {
        if (rect->alpha <= 0) return std::nullopt;
        x1 = rect->x1, y1 = rect->y1, x2 = rect->x2, y2 = rect->y2;
    } else if (const auto* bar = std::get_if<rt::BarOp>(&op)) {
        if (bar->alpha <= 0) return std::nullopt;
        x1 = bar->x1, y1 = bar->y1, x2 = bar->x2, y2 = bar->y2;
    }
    // Corners may come in either order, so they are sorted here as in fill().
    return around(px(std::min(x1, x2)), py(std::min(y1, y2)), px(std::max(x1, x2)),
                  py(std::max(y1, y2)));
}

// Looks only in the cache and never rasterises, so a backdrop not loaded yet counts as no cover.
// Any doubt returns false, which costs one extra fill; a wrong true would leave old pixels
// showing. The rectangle passed may be just the changed part of the view.
bool Painter::opens_with_cover(const rt::DrawList& list, const SDL_Rect& view) const {
    const auto* op = list.ops.empty() ? nullptr : std::get_if<rt::SpriteOp>(&list.ops.front());
    if (!op || op->alpha < 1 || std::fmod(op->angle, 360.0) != 0) return false;
    const auto key = sprite_key(*op);
    if (!key) return false;
    const auto it = sprite_cache_.find(key->text);
    if (it == sprite_cache_.end() || !it->second.texture || !it->second.opaque) return false;
    const auto place = place_sprite(*op, *key->info, geo_, view_x_, view_y_);
    if (!place) return false;
    const SDL_Rect dst = sprite_rect(*place);
    return dst.x <= view.x && dst.y <= view.y && dst.x + dst.w >= view.x + view.w &&
           dst.y + dst.h >= view.y + view.h;
}

// Runs on the painting thread, from paint() once the scale has settled and from the destructor.
// The list is emptied even if a store fails, so nothing is tried twice.
void Painter::store_pending() {
    for (const Raster& r : pending_) disk_cache_.store(r.hash, r.w, r.h, *r.image);
    pending_.clear();
}

// --- sprites ----------------------------------------------------------------------------

std::optional<Painter::SpriteKey> Painter::sprite_key(const rt::SpriteOp& op) const {
    const rt::SpriteInfo& info = sprites_.get(op.name);
    const double sx = std::abs(op.xscale), sy = std::abs(op.yscale);
    // A zero scale or no alpha means nothing to draw, and callers take the empty key as a reason
    // to skip the op.
    if (sx == 0 || sy == 0 || op.alpha <= 0) return std::nullopt;
    SpriteKey k;
    k.info = &info;
    // Wraps frames in both directions. The second step is needed because % keeps the sign: with 4
    // frames, -1 gives -1, then 3, and 5 gives 1.
    k.frame = ((op.frame % info.frames) + info.frames) % info.frames;
    // The raster size depends on geo_, so a key is valid only for the geometry of the current
    // paint.
    k.w = raster_side(info.width, geo_.scale * scale_bucket(sx));
    k.h = raster_side(info.height, geo_.scale * scale_bucket(sy));
    k.text = info.name;
    // The separator keeps name and frame apart: without it, "a" with frame 12 and "a1" with frame
    // 2 would both begin "a12".
    k.text += '\x1f';
    k.text += std::to_string(k.frame);
    k.text += '\x1f';
    k.text += std::to_string(k.w);
    k.text += 'x';
    k.text += std::to_string(k.h);
    return k;
}

std::string Painter::sprite_path(const SpriteKey& k) const {
    return asset_dir_ + "/sprites/" + k.info->name + "_" + std::to_string(k.frame) + ".svg";
}

// A picture that cannot be read is cached as well, with a null texture, so its file is not tried
// again in each paint; callers must test for that. The reference survives later insertions but not
// trim() or drop_textures().
Painter::Texture& Painter::sprite_texture(const SpriteKey& k) {
    auto it = sprite_cache_.find(k.text);
    if (it == sprite_cache_.end()) {
        const std::string path = sprite_path(k);
        it = sprite_cache_.emplace(k.text, texture_of(path, rasterise(path, k.w, k.h))).first;
    }
    it->second.used = paint_count_;
    return it->second;
}

// The target is trusted once a pixel of the view, filled through the renderer, is seen there.
void Painter::check_target() {
    if (!target_ || target_checked_) return;
    // Set before the test, so the target is judged once and a refusal is final.
    target_checked_ = true;
    // turn_target() flushes the renderer's queued draws; without that the background fill might
    // not have reached the surface yet.
    SDL_Surface* s = turn_target();
    bool same = false;
    if (s && clip_.x >= 0 && clip_.y >= 0 && clip_.x < s->w && clip_.y < s->h &&
        (!SDL_MUSTLOCK(s) || SDL_LockSurface(s) == 0)) {
        // Compares the colour channels alone, since the remaining byte of a pixel may hold
        // anything.
        const std::uint32_t rgb = s->format->Rmask | s->format->Gmask | s->format->Bmask;
        std::uint32_t seen = 0;
        std::memcpy(&seen, static_cast<const Uint8*>(s->pixels) + clip_.y * s->pitch + clip_.x * 4,
                    sizeof seen);
        same = (seen & rgb) ==
               (SDL_MapRGB(s->format, background_color.r, background_color.g, background_color.b) &
                rgb);
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    }
    if (!same) {
        // Without a target, sprites are drawn by SDL alone, and changed_box() asks for the full
        // view each time.
        target_ = nullptr;
        return;
    }
    const SDL_PixelFormat& f = *s->format;
    if (can_turn_into(f)) target_format_ = f.format;
    // An opaque picture needs no alpha, and these masks put its colours in the same bits as
    // ARGB8888. Its pixels can therefore be uploaded unchanged in the target's own format, sparing
    // SDL a conversion in each copy.
    if (f.BytesPerPixel == 4 && f.Rmask == 0xff0000u && f.Gmask == 0xff00u && f.Bmask == 0xffu)
        opaque_format_ = f.format;
}

SDL_Surface* Painter::turn_target() {
    if (!target_) return nullptr;
    SDL_RenderFlush(renderer_);  // what was drawn before lands first
    // Asked for afresh at each use, because the surface may have been replaced since. A null
    // result sends the caller to SDL's own drawing.
    SDL_Surface* s = target_();
    return s && can_turn_into(*s->format) ? s : nullptr;
}

// Keeps one source for each texture and rebuilds it if the target's format differs. The pixels are
// not kept beside the texture, so a rebuild goes through rasterise(), which tries pending_ and the
// disk before the SVG. On null, draw() falls back to SDL.
const TurnSource* Painter::turn_source(const SpriteKey& k, Texture& t, Uint32 format) {
    if (t.turned && t.turned->format == format) return t.turned.get();
    t.turned.reset();
    Raster raster = rasterise(sprite_path(k), k.w, k.h);
    if (!raster.image) return nullptr;
    auto source = std::make_shared<TurnSource>();
    if (!source->make(raster.image->pixels.data(), raster.image->width, raster.image->height,
                      format))
        return nullptr;
    t.turned = std::move(source);
    return t.turned.get();
}

// The sprites a list draws that are not in memory yet are rasterised side by side (each on its
// own SVG parser and rasteriser; only the textures are made here, on the renderer's thread).
void Painter::prepare(const rt::DrawList& list) {
    std::vector<SpriteKey> missing;
    // A picture drawn twenty times in the list is rasterised once.
    std::set<std::string, std::less<>> seen;
    for (const auto& op : list.ops) {
        const auto* sprite = std::get_if<rt::SpriteOp>(&op);
        if (!sprite) continue;
        auto k = sprite_key(*sprite);
        if (!k || sprite_cache_.count(k->text) || !seen.insert(k->text).second) continue;
        missing.push_back(std::move(*k));
    }
    if (missing.size() < 2) return;  // one sprite is drawn as well on the way
    // Each slot is written by the one thread that drew its index from next, so the results need no
    // lock.
    std::vector<Raster> done(missing.size());
    std::atomic<std::size_t> next{0};
    // A helper's failure (out of memory included) stops the others and is thrown here, on
    // the painting thread, as one of its own would be.
    std::mutex failed_lock;
    std::exception_ptr failed;
    auto work = [&] {
        try {
            for (std::size_t i; (i = next++) < missing.size();)
                done[i] = rasterise(sprite_path(missing[i]), missing[i].w, missing[i].h);
        } catch (...) {
            // Moves the counter past the end: the other threads finish the picture in hand and
            // find no more. The first failure stored is the one thrown.
            next = missing.size();
            const std::lock_guard<std::mutex> hold(failed_lock);
            if (!failed) failed = std::current_exception();
        }
    };
    // With 8 hardware threads and 5 missing sprites this is min(7, min(4, 7)) = 4 helpers, five
    // workers with this thread. An unknown thread count reads as 0 and is raised to 1, which gives
    // no helpers.
    const unsigned helpers = std::min<unsigned>(
        std::max(1u, std::thread::hardware_concurrency()) - 1,
        static_cast<unsigned>(std::min<std::size_t>(missing.size() - 1, max_raster_helpers)));
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back([&] {
                work();
                SDL_TLSCleanup();  // SDL's error text of this thread, freed only on its own
            });
        } catch (const std::system_error&) {
            break;  // no more threads to be had: this one rasterises what is left
        }
    }
    // This thread takes work too, so the list is finished even if no helper could be started.
    work();
    // Joined before anything is thrown or returned: the helpers use this function's locals, and
    // destroying a thread still joinable ends the program.
    for (auto& t : threads) t.join();
    if (failed) std::rethrow_exception(failed);
    // Only after the joins, because texture_of() may add to pending_, which rasterise() reads on
    // the helpers without a lock.
    for (std::size_t i = 0; i < missing.size(); ++i) {
        const SpriteKey& k = missing[i];
        sprite_cache_.emplace(k.text, texture_of(sprite_path(k), std::move(done[i])));
    }
}

SDL_Texture* Painter::upload(const std::uint32_t* argb, int w, int h, Uint32 format) {
    SDL_Texture* texture = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!texture)
        throw std::runtime_error(std::string("cannot make a sprite texture: ") + SDL_GetError());
    // The pitch is exactly w pixels of four bytes, so the caller's rows must be packed.
    SDL_UpdateTexture(texture, nullptr, argb, w * static_cast<int>(sizeof(std::uint32_t)));
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

Painter::Texture Painter::texture_of(const std::string& path, Raster raster) {
    Texture t;
    if (!raster.image) {
        // told_ limits the message to one for each path, though the picture may be asked for again
        // at other sizes.
        if (told_.insert(path).second)
            std::cerr << "sumfall: " << raster.error << "; it is left out of the picture\n";
        return t;
    }
    const RasterCache::Image& image = *raster.image;
    // One pixel with alpha below 255 makes the picture count as not opaque. The flag lets draw()
    // copy instead of blend and lets opens_with_cover() skip the background fill.
    t.opaque = std::all_of(image.pixels.begin(), image.pixels.end(),
                           [](std::uint32_t argb) { return (argb >> 24) == 0xff; });
    t.texture = upload(image.pixels.data(), image.width, image.height,
                       t.opaque ? opaque_format_ : Uint32{SDL_PIXELFORMAT_ARGB8888});
    t.w = image.width;
    t.h = image.height;
    // Opaque ones too: copied into the target here, they stay in the cache for what is drawn
    // over them, where SDL's copy streams past it.
    if (target_format_ != SDL_PIXELFORMAT_UNKNOWN) {
        auto source = std::make_shared<TurnSource>();
        if (source->make(image.pixels.data(), image.width, image.height, target_format_))
            t.turned = std::move(source);
    }
    // Comes last because image refers into raster, which is moved away here. Pictures loaded from
    // disk or found in pending_ are not marked rasterised, so they are not queued again.
    if (raster.rasterised && !disk_cache_.folder().empty()) pending_.push_back(std::move(raster));
    return t;
}

// Tries the rasters waiting in pending_, then the disk cache, then the SVG itself. prepare() runs
// it on several threads at once, so it changes no member and returns its error as text for
// texture_of() to print on the painting thread.
Painter::Raster Painter::rasterise(const std::string& path, int w, int h) const {
    Raster out;
    // The SVG is read even when its raster is cached, because the key is a hash of its content: an
    // edited file gets a new key and never meets its old pixels.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out.error = "missing sprite image " + path;
        return out;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string svg = buf.str();

    out.hash = content_hash(svg);
    out.w = w;
    out.h = h;
    for (const Raster& r : pending_)  // made this run, not on disk yet
        if (r.hash == out.hash && r.w == w && r.h == h) {
            out.image = r.image;
            return out;
        }
    if ((out.image = disk_cache_.load(out.hash, w, h))) return out;

    SDL_ClearError();  // so a failure below names its own cause
    // The stream reads svg's bytes in place, so the string must outlive it. The SVG loader does
    // not close the stream, which is done below whether or not it succeeded.
    SDL_RWops* file = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* drawn = file ? IMG_LoadSizedSVG_RW(file, w, h) : nullptr;
    if (file) SDL_RWclose(file);
    SDL_Surface* argb =
        drawn ? SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (drawn) SDL_FreeSurface(drawn);
    if (!argb) {
        out.error = "cannot read sprite image " + path + ": " + IMG_GetError();
        return out;
    }
    // Rows packed, as the cache keeps them.
    RasterCache::Image image;
    image.width = argb->w;
    image.height = argb->h;
    image.pixels.resize(static_cast<std::size_t>(argb->w) * static_cast<std::size_t>(argb->h));
    const auto row_bytes = static_cast<std::size_t>(argb->w) * sizeof(std::uint32_t);
    // Copied row by row because SDL may pad its rows: pitch can exceed the 4 * w bytes that hold
    // pixels.
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(
            image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(argb->w),
            static_cast<const Uint8*>(argb->pixels) + y * argb->pitch, row_bytes);
    SDL_FreeSurface(argb);
    out.image = std::move(image);
    out.rasterised = true;
    return out;
}

// Takes one of three ways: a turned sprite is written straight into the target surface, one at its
// raster's own size is blended straight into it, and the rest go through SDL. The first two need a
// usable target and turn source, and fall through to SDL without them.
void Painter::draw(const rt::SpriteOp& op) {
    const auto key = sprite_key(op);
    if (!key) return;
    const auto place = place_sprite(op, *key->info, geo_, view_x_, view_y_);
    Texture& t = sprite_texture(*key);
    if (!t.texture || !place) return;

    // SDL flips inside the rectangle, then turns it about `center`.
    const SDL_Rect dst = sprite_rect(*place);
    const SDL_Point center{static_cast<int>(std::lround(place->pivot_x)),
                           static_cast<int>(std::lround(place->pivot_y))};
    const auto flip = static_cast<SDL_RendererFlip>((place->flip_x ? SDL_FLIP_HORIZONTAL : 0) |
                                                    (place->flip_y ? SDL_FLIP_VERTICAL : 0));
    // Whole turns such as 360 or -720 count as unturned.
    const bool turned = std::fmod(op.angle, 360.0) != 0;
    if (turned) {
        if (SDL_Surface* target = turn_target()) {
            if (const TurnSource* source = turn_source(*key, t, target->format->format)) {
                turn_into(target, clip_, *source, dst, -op.angle, center, flip,
                          {op.tint.r, op.tint.g, op.tint.b, alpha_byte(op.alpha)});
                return;
            }
        }
    }
    // A picture drawn at its own size unturned and unflipped: one that blends, or an opaque
    // one drawn plain.
    const bool plain = op.alpha >= 1 && op.tint == rt::white;
    // Equal sizes mean one raster pixel for each screen pixel, so no scaling is needed. An opaque
    // picture that is tinted or faded is left to SDL.
    if (!turned && flip == SDL_FLIP_NONE && t.turned && dst.w == t.w && dst.h == t.h &&
        (!t.opaque || plain)) {
        if (SDL_Surface* target = turn_target();
            target && target->format->format == t.turned->format) {
            blend_into(target, clip_, *t.turned, dst.x, dst.y,
                       {op.tint.r, op.tint.g, op.tint.b, alpha_byte(op.alpha)});
            return;
        }
    }
    // Colour and alpha mods stay on the texture, which many ops share, so both are set before each
    // copy.
    SDL_SetTextureColorMod(t.texture, op.tint.r, op.tint.g, op.tint.b);
    SDL_SetTextureAlphaMod(t.texture, alpha_byte(op.alpha));
    // An opaque picture drawn whole and unturned is copied, not blended: the same pixels, and
    // on a renderer without a GPU a full-window backdrop costs a copy instead of a blend.
    const bool copy = t.opaque && op.alpha >= 1 && !turned;
    SDL_SetTextureBlendMode(t.texture, copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // Our angles turn counterclockwise on screen, SDL's clockwise.
    SDL_RenderCopyEx(renderer_, t.texture, nullptr, &dst, -op.angle, &center, flip);
}

// --- text -------------------------------------------------------------------------------

TTF_Font* Painter::font(const rt::FontDesc& desc, int pixel_size) {
    // Stored under the pattern asked for even when the fallback's file was opened, so later calls
    // find it here without resolving again.
    auto key = std::make_pair(std::string(desc.pattern), pixel_size);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const std::string& file = font_file(desc);
    TTF_Font* f = TTF_OpenFont(file.c_str(), pixel_size);
    if (!f) throw std::runtime_error("cannot open font file " + file + ": " + TTF_GetError());
    TTF_SetFontWrappedAlign(f, TTF_WRAPPED_ALIGN_CENTER);
    fonts_.emplace(std::move(key), f);
    return f;
}

// Falls back only if the description names a fallback; otherwise the first error goes on to the
// caller, as does a failure of the fallback itself. The notice is keyed by family, so its bold and
// regular faces are reported once, and the prefix keeps these keys apart from the image paths in
// told_.
const std::string& Painter::font_file(const rt::FontDesc& desc) {
    try {
        return font_files_.resolve(desc.pattern);
    } catch (const std::runtime_error& e) {
        if (desc.fallback.empty()) throw;
        if (told_.insert("family " + std::string(desc.family)).second)
            std::cerr << "sumfall: " << e.what() << "; the " << desc.family << " texts use \""
                      << desc.fallback << "\" in this run\n";
        return font_files_.resolve(desc.fallback);
    }
}

// The reference is good until trim() or drop_textures() removes the entry.
const Painter::Texture& Painter::text_texture(const rt::FontDesc& desc, int pixel_size,
                                              std::string_view text_view) {
    std::string key(desc.pattern);
    key += '\x1f';
    key += std::to_string(pixel_size);
    key += '\x1f';
    key += text_view;
    auto it = text_cache_.find(key);
    if (it == text_cache_.end()) {
        const std::string text(text_view);  // SDL_ttf wants it NUL-terminated
        // Rendered in white; the op's colour is applied as a colour mod, so one texture
        // serves every colour of the same text.
        TTF_Font* f = font(desc, pixel_size);
        const SDL_Color white{255, 255, 255, 255};
        // The plain renderer does not break lines, so text with a newline takes the wrapped one.
        // Its width of 0 breaks at newlines only, and font() has set the lines to be centred.
        SDL_Surface* surface = text.find('\n') == std::string::npos
                                   ? TTF_RenderUTF8_Blended(f, text.c_str(), white)
                                   : TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, 0);
        if (!surface)
            throw std::runtime_error("cannot render text \"" + text + "\": " + TTF_GetError());
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
        const int w = surface->w, h = surface->h;
        SDL_FreeSurface(surface);
        if (!texture)
            throw std::runtime_error(std::string("cannot make a text texture: ") + SDL_GetError());
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        Texture t;
        t.texture = texture;
        t.w = w;
        t.h = h;
        it = text_cache_.emplace(std::move(key), std::move(t)).first;
    }
    it->second.used = paint_count_;
    return it->second;
}

void Painter::draw(const rt::TextOp& op) {
    if (op.text.empty() || !op.font || op.alpha <= 0) return;
    const int size = std::max(1, static_cast<int>(std::lround(op.font->size * geo_.scale)));
    const Texture& t = text_texture(*op.font, size, op.text);
    // Set for each draw, because the white texture still carries the colour of whichever op used
    // it last.
    SDL_SetTextureColorMod(t.texture, op.color.r, op.color.g, op.color.b);
    SDL_SetTextureAlphaMod(t.texture, alpha_byte(op.alpha));
    // Centres the text on the op's point: 25 pixels wide at x = 100 starts at 87.5, rounded to 88.
    // Whole pixels keep the glyphs from being resampled.
    const SDL_Rect dst{static_cast<int>(std::lround(px(op.x) - t.w / 2.0)),
                       static_cast<int>(std::lround(py(op.y) - t.h / 2.0)), t.w, t.h};
    SDL_RenderCopy(renderer_, t.texture, nullptr, &dst);
}

// --- rectangles and bars ----------------------------------------------------------------

void Painter::fill(double x1, double y1, double x2, double y2, rt::Color c, double alpha) {
    if (alpha <= 0) return;
    const double l = px(std::min(x1, x2)), r = px(std::max(x1, x2));
    const double t = py(std::min(y1, y2)), b = py(std::max(y1, y2));
    // Edges stay fractional here, unlike those of sprites and texts; op_box() allows for this by
    // rounding outward.
    const SDL_FRect rect{static_cast<float>(l), static_cast<float>(t), static_cast<float>(r - l),
                         static_cast<float>(b - t)};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, alpha_byte(alpha));
    SDL_RenderFillRectF(renderer_, &rect);
}

void Painter::draw(const rt::RectOp& op) { fill(op.x1, op.y1, op.x2, op.y2, op.color, op.alpha); }

void Painter::draw(const rt::BarOp& op) {
    // The back covers the whole bar and the filled part goes over it, so with alpha below 1 the
    // back shows through the fill. An empty filled_part() leaves the back alone.
    fill(op.x1, op.y1, op.x2, op.y2, op.back, op.alpha);
    if (const auto part = rt::filled_part(op))
        fill(part->x1, part->y1, part->x2, part->y2, op.fill, op.alpha);
}

}  // namespace sumfall::platform::sdl
