// Turned pictures drawn straight into a 32-bit surface: bilinear, premultiplied, blended.
//
// SDL's software renderer turns a picture by making a turned copy of it every draw and then
// blending the copy in; the title's two turning logos made that most of a frame's work on a
// machine without a GPU. Here each output pixel inside the turned rectangle is sampled once
// from a premultiplied copy of the picture kept in the target's channel order, and blended in
// place. Tiles of the output over clear parts of the picture are passed over whole, and a
// pixel inside a flat patch of colour is copied rather than interpolated.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace sumfall::platform::sdl {

// A picture ready to be turned into surfaces of one pixel format.
struct TurnSource {
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
    int width = 0, height = 0;  // the picture's; `pixels` has a clear border of one more
    std::vector<std::uint32_t> pixels;
    bool opaque = false;  // every pixel of the picture fully covered
    // Counts of texel blocks (block x block, over the bordered pixels) holding any colour,
    // summed from the top left: (blocks_w + 1) x (blocks_h + 1).
    static constexpr int block = 4;
    int blocks_w = 0, blocks_h = 0;
    std::vector<std::uint32_t> filled;

    // From straight-alpha ARGB rows; false when `format` is not 32-bit with 8-bit channels.
    bool make(const std::uint32_t* argb, int w, int h, Uint32 format);
    // How far from the point (x, y) of the picture (its pixels) any colour lies, at most; a
    // little more, as blocks of texels are measured.
    double reach(double x, double y) const;
};

// The bounds of `rect` turned `degrees` clockwise about (cx, cy), as turn_into turns it.
struct TurnedBounds {
    double left, top, right, bottom;
};
TurnedBounds turned_bounds(const SDL_Rect& rect, double degrees, double cx, double cy);

// Whether turn_into can draw into surfaces of this format.
bool can_turn_into(const SDL_PixelFormat& format);

// Draws `source` as SDL_RenderCopyEx would draw its texture: stretched over `rect`, flipped
// inside it, turned `degrees` clockwise about `center` (relative to the rectangle's corner),
// colour- and alpha-modulated, blended over `target`, within `clip`.
void turn_into(SDL_Surface* target, const SDL_Rect& clip, const TurnSource& source,
               const SDL_Rect& rect, double degrees, SDL_Point center, SDL_RendererFlip flip,
               SDL_Color modulation);

// Draws `source` unturned and unstretched with its top-left corner at (x, y), as turn_into would:
// four pixels at a time, clear and opaque runs copied or passed over; an opaque picture drawn
// plain is copied row by row.
void blend_into(SDL_Surface* target, const SDL_Rect& clip, const TurnSource& source, int x, int y,
                SDL_Color modulation);

}  // namespace sumfall::platform::sdl
