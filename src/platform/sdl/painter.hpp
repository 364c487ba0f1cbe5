// Plays a draw list on an SDL renderer at a given output scale, caching rasterised sprites
// and text. The window and the offscreen screenshot share it.
//
// Sprites are rasterised when a paint first draws them, at the size it draws them; with a
// cache folder the pixels are kept on disk too, keyed by the SVG's content and the size, so
// the next start loads them. They are written once the scale has held for a second (and when
// the painter goes), so dragging a window's edge writes no sprites for the sizes it passes. A
// sprite file that is missing or unreadable is said once on stderr and left out; a font family that
// is missing is said once and its fallback stands in.
//
// Given the surface a software renderer draws into, turned sprites are drawn there directly
// (platform/sdl/turn.hpp) rather than through SDL's turned copy made every draw, pictures at
// their own size are blended or copied there too, and a paint repaints only the box around
// what changed since the last one.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/raster_cache.hpp"
#include "platform/sdl/fonts.hpp"
#include "platform/sdl/turn.hpp"
#include "platform/view.hpp"
#include "runtime/draw_list.hpp"
#include "runtime/sprites.hpp"

namespace sumfall::platform::sdl {

inline constexpr SDL_Color background_color{0x14, 0x1b, 0x33, 255};

class Painter {
public:
    // `cache_folder` "" keeps rasterised sprites in memory only. `target`, when given, returns
    // the surface `renderer` (a software one) draws into now.
    using TargetSurface = std::function<SDL_Surface*()>;
    Painter(SDL_Renderer* renderer, const rt::SpriteSet& sprites, std::string asset_dir,
            std::string cache_folder = "", TargetSurface target = {});
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Paints the output: black bars, the background colour over the view, then the list.
    // Changing the scale drops every cached texture, so all is rasterised anew at the new size.
    // Drawing into a target surface, which keeps its pixels, a paint like the last but for
    // some ops repaints only the box around what changed (every op clipped to it), with the
    // same pixels a whole paint gives.
    void paint(const rt::DrawList& list, double view_x, double view_y, const Geometry& geometry);
    // The next paint is a whole one (the output's pixels were lost or are doubted).
    void repaint_all() { last_.valid = false; }

private:
    struct Texture {
        SDL_Texture* texture = nullptr;  // null: a sprite that could not be read
        int w = 0, h = 0;
        unsigned long used = 0;  // the paint that last drew it
        bool opaque = false;     // every pixel fully covered: drawn unturned, it needs no blending
        // For drawing straight into `target`: made with the texture when it blends, else when
        // first drawn turned.
        std::shared_ptr<const TurnSource> turned;
        // turned->reach(reach_x, reach_y), kept: a sprite turns about the same point each time.
        double reach_x = -1, reach_y = -1, reach = 0;
    };

    void draw(const rt::SpriteOp& op);
    void draw(const rt::TextOp& op);
    void draw(const rt::RectOp& op);
    void draw(const rt::BarOp& op);
    void fill(double x1, double y1, double x2, double y2, rt::Color c, double alpha);
    double px(double x) const { return geo_.x(x, view_x_); }
    double py(double y) const { return geo_.y(y, view_y_); }

    // A sprite op's texture: which frame, at which pixel size; `text` is the memory key.
    struct SpriteKey {
        const rt::SpriteInfo* info = nullptr;
        int frame = 0, w = 0, h = 0;
        std::string text;
    };
    // Pixels or the reason there are none. Safe to make on any thread.
    struct Raster {
        std::optional<RasterCache::Image> image;
        std::string error;
        bool rasterised = false;  // made now, not loaded: the disk cache wants it
        std::uint64_t hash = 0;
        int w = 0, h = 0;  // the size asked for: the cache's key
    };
    void store_pending();
    // The output pixels an op may touch, none for an op that draws nothing; the same sprites
    // and texts as draw() uses.
    std::optional<SDL_Rect> op_box(const rt::DrawOp& op);
    // The box to repaint when `list` follows the last paint; none when all must be painted.
    std::optional<SDL_Rect> changed_box(const rt::DrawList& list, double view_x, double view_y,
                                        const Geometry& geometry);
    // Whether the list's first op is an opaque picture, already in memory, covering `view`.
    bool opens_with_cover(const rt::DrawList& list, const SDL_Rect& view) const;

    std::optional<SpriteKey> sprite_key(const rt::SpriteOp& op) const;  // none: nothing to draw
    std::string sprite_path(const SpriteKey& k) const;
    Texture& sprite_texture(const SpriteKey& k);
    SDL_Surface* turn_target();  // null: let SDL turn sprites
    const TurnSource* turn_source(const SpriteKey& k, Texture& t, Uint32 format);
    void check_target();
    void prepare(const rt::DrawList& list);
    const Texture& text_texture(const rt::FontDesc& font, int pixel_size, std::string_view text);
    Raster rasterise(const std::string& path, int w, int h) const;
    Texture texture_of(const std::string& path, Raster raster);  // no texture: told once
    SDL_Texture* upload(const std::uint32_t* argb, int w, int h, Uint32 format);
    TTF_Font* font(const rt::FontDesc& desc, int pixel_size);
    const std::string& font_file(const rt::FontDesc& desc);
    void drop_textures();
    void trim(std::unordered_map<std::string, Texture>& cache, std::size_t bound);

    SDL_Renderer* renderer_;
    const rt::SpriteSet& sprites_;
    std::string asset_dir_;
    FontFiles font_files_;
    bool ttf_ready_ = false;
    RasterCache disk_cache_;
    std::vector<Raster> pending_;              // rasterised at the current scale, not yet on disk
    Uint64 scale_since_ = 0;                   // when the current scale began (SDL ticks)
    std::set<std::string, std::less<>> told_;  // missing files and families already reported

    TargetSurface target_;
    bool target_checked_ = false;
    // Opaque pictures are kept in the target's own format when it lays out colours as ARGB
    // does: copying them is then a copy of rows, not a conversion of every pixel.
    Uint32 opaque_format_ = SDL_PIXELFORMAT_ARGB8888;
    Uint32 target_format_ = SDL_PIXELFORMAT_UNKNOWN;  // once the target is trusted
    SDL_Rect clip_{};

    Geometry geo_;
    double cached_scale_ = 0;
    double view_x_ = 0, view_y_ = 0;
    unsigned long paint_count_ = 0;

    // What the target holds: the last paint's list and where it was painted.
    struct Shown {
        bool valid = false;
        rt::DrawList list;
        double view_x = 0, view_y = 0;
        Geometry geometry;
        SDL_Surface* surface = nullptr;
        int w = 0, h = 0, pitch = 0;
    };
    Shown last_;

    std::unordered_map<std::string, Texture> sprite_cache_;
    std::unordered_map<std::string, Texture> text_cache_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

}  // namespace sumfall::platform::sdl
