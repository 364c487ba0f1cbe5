// Bilinear turning of a premultiplied picture straight into a 32-bit surface.
#include "platform/sdl/turn.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sumfall::platform::sdl {

namespace {

constexpr std::uint32_t lanes = 0x00ff00ffu;

// The byte the alpha sits in: the mask's, or the one the colours leave free (an X11 window's
// padding byte, written as alpha and never read).
int alpha_shift(const SDL_PixelFormat& f) {
    return f.Amask ? f.Ashift : 48 - f.Rshift - f.Gshift - f.Bshift;
}

// a + (b - a) * f / 256 in each byte, two bytes per multiply.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
    const std::uint32_t g = 256 - f;
    const std::uint32_t even = (((a & lanes) * g + (b & lanes) * f) >> 8) & lanes;
    const std::uint32_t odd = (((a >> 8) & lanes) * g + ((b >> 8) & lanes) * f) & ~lanes;
    return even | odd;
}

// Each byte times k / 256, k in 0..256.
std::uint32_t times(std::uint32_t p, std::uint32_t k) {
    return (((p & lanes) * k >> 8) & lanes) | ((((p >> 8) & lanes) * k) & ~lanes);
}

// The X values, as a closed range, for which f0 + X * df lies within [lo, hi].
void keep_within(double f0, double df, double lo, double hi, double& from, double& to) {
    if (std::abs(df) < 1e-12) {
        if (f0 < lo || f0 > hi) to = from - 1;
        return;
    }
    const double a = (lo - f0) / df, b = (hi - f0) / df;
    from = std::max(from, std::min(a, b));
    to = std::min(to, std::max(a, b));
}

}  // namespace

bool can_turn_into(const SDL_PixelFormat& f) {
    if (f.BytesPerPixel != 4) return false;
    auto byte_mask = [](Uint32 mask, int shift) { return shift % 8 == 0 && mask == 0xffu << shift; };
    if (!byte_mask(f.Rmask, f.Rshift) || !byte_mask(f.Gmask, f.Gshift) ||
        !byte_mask(f.Bmask, f.Bshift) || (f.Amask && !byte_mask(f.Amask, f.Ashift)))
        return false;
    const int a = alpha_shift(f);
    return a >= 0 && a <= 24 && a % 8 == 0 && a != f.Rshift && a != f.Gshift && a != f.Bshift &&
           f.Rshift != f.Gshift && f.Gshift != f.Bshift && f.Rshift != f.Bshift;
}

bool TurnSource::make(const std::uint32_t* argb, int w, int h, Uint32 target_format) {
    SDL_PixelFormat* f = SDL_AllocFormat(target_format);
    if (!f) return false;
    const bool usable = can_turn_into(*f) && w > 0 && h > 0;
    const int rs = f->Rshift, gs = f->Gshift, bs = f->Bshift, as = alpha_shift(*f);
    SDL_FreeFormat(f);
    if (!usable) return false;
    format = target_format;
    width = w;
    height = h;
    const auto pw = static_cast<std::size_t>(w) + 2;
    pixels.assign(pw * (static_cast<std::size_t>(h) + 2), 0);
    for (int y = 0; y < h; ++y) {
        std::uint32_t* out = pixels.data() + (static_cast<std::size_t>(y) + 1) * pw + 1;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                         static_cast<std::size_t>(x)];
            const std::uint32_t a = p >> 24;
            auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            out[x] = pre((p >> 16) & 0xff) << rs | pre((p >> 8) & 0xff) << gs |
                     pre(p & 0xff) << bs | a << as;
        }
    }
    return true;
}

void turn_into(SDL_Surface* target, const SDL_Rect& clip, const TurnSource& source,
               const SDL_Rect& rect, double degrees, SDL_Point center, SDL_RendererFlip flip,
               SDL_Color modulation) {
    if (!target || target->format->format != source.format || source.pixels.empty() ||
        rect.w <= 0 || rect.h <= 0 || modulation.a == 0)
        return;
    const SDL_PixelFormat& f = *target->format;
    const int as = alpha_shift(f);

    const double turn = degrees * std::numbers::pi / 180;
    const double c = std::cos(turn), s = std::sin(turn);
    const double cx = rect.x + center.x, cy = rect.y + center.y;  // the turn's centre

    // The turned rectangle's bounds, within the clip and the surface.
    double left = 1e18, right = -1e18, top = 1e18, bottom = -1e18;
    for (const auto& [x, y] : {std::pair{rect.x, rect.y}, {rect.x + rect.w, rect.y},
                              {rect.x, rect.y + rect.h}, {rect.x + rect.w, rect.y + rect.h}}) {
        const double dx = x - cx, dy = y - cy;
        const double tx = cx + c * dx - s * dy, ty = cy + s * dx + c * dy;
        left = std::min(left, tx);
        right = std::max(right, tx);
        top = std::min(top, ty);
        bottom = std::max(bottom, ty);
    }
    const int x0 = std::max({static_cast<int>(std::floor(left)), clip.x, 0});
    const int x1 = std::min({static_cast<int>(std::ceil(right)), clip.x + clip.w, target->w});
    const int y0 = std::max({static_cast<int>(std::floor(top)), clip.y, 0});
    const int y1 = std::min({static_cast<int>(std::ceil(bottom)), clip.y + clip.h, target->h});
    if (x0 >= x1 || y0 >= y1) return;

    // An output pixel's centre, turned back and unflipped, in the bordered picture's texels:
    // u = u0 + X * dux + Y * duy, likewise v. Texel (i, j) covers [i, i+1) x [j, j+1), sampled
    // at its middle, so the sample point is half a texel up and left of the coordinate.
    const double kx = static_cast<double>(source.width) / rect.w;
    const double ky = static_cast<double>(source.height) / rect.h;
    const double fx = (flip & SDL_FLIP_HORIZONTAL) ? -1 : 1;
    const double fy = (flip & SDL_FLIP_VERTICAL) ? -1 : 1;
    auto u_at = [&](double X, double Y) {
        const double dx = X + 0.5 - cx, dy = Y + 0.5 - cy;
        double px = center.x + c * dx + s * dy;
        if (fx < 0) px = rect.w - px;
        return px * kx + 0.5;
    };
    auto v_at = [&](double X, double Y) {
        const double dx = X + 0.5 - cx, dy = Y + 0.5 - cy;
        double py = center.y - s * dx + c * dy;
        if (fy < 0) py = rect.h - py;
        return py * ky + 0.5;
    };
    const double dux = c * kx * fx, dvx = -s * ky * fy;
    // Four texels from (floor u, floor v) on must lie in the bordered picture.
    const double margin = 1e-4;
    const double u_hi = source.width + 1 - margin, v_hi = source.height + 1 - margin;

    const auto pw = static_cast<std::ptrdiff_t>(source.width) + 2;
    const std::uint32_t* const texels = source.pixels.data();
    const bool modulated =
        modulation.r != 255 || modulation.g != 255 || modulation.b != 255 || modulation.a != 255;
    // Per-byte factors out of 256: colours by tint and alpha, alpha by alpha.
    std::uint32_t factor[4] = {0, 0, 0, 0};
    if (modulated) {
        auto k = [](int v) { return static_cast<std::uint32_t>(v + (v >> 7)); };
        factor[f.Rshift / 8] = k(modulation.r * modulation.a / 255);
        factor[f.Gshift / 8] = k(modulation.g * modulation.a / 255);
        factor[f.Bshift / 8] = k(modulation.b * modulation.a / 255);
        factor[as / 8] = k(modulation.a);
    }
    constexpr double one = 4294967296.0;  // 32.32 fixed point

    const bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
    if (SDL_MUSTLOCK(target) && !locked) return;
    for (int y = y0; y < y1; ++y) {
        const double u0 = u_at(0, y), v0 = v_at(0, y);
        double from = x0, to = x1 - 1;
        keep_within(u0, dux, margin, u_hi, from, to);
        keep_within(v0, dvx, margin, v_hi, from, to);
        const int xa = static_cast<int>(std::ceil(from)), xb = static_cast<int>(std::floor(to));
        if (xa > xb) continue;
        auto u = static_cast<std::int64_t>((u0 + xa * dux) * one);
        auto v = static_cast<std::int64_t>((v0 + xa * dvx) * one);
        const auto du = static_cast<std::int64_t>(dux * one);
        const auto dv = static_cast<std::int64_t>(dvx * one);
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(target->pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * target->pitch);
        for (int x = xa; x <= xb; ++x, u += du, v += dv) {
            const std::uint32_t* p = texels + (v >> 32) * pw + (u >> 32);
            const std::uint32_t p00 = p[0], p10 = p[1], p01 = p[pw], p11 = p[pw + 1];
            if ((p00 | p10 | p01 | p11) == 0) continue;
            const auto wx = static_cast<std::uint32_t>(u >> 24) & 0xff;
            const auto wy = static_cast<std::uint32_t>(v >> 24) & 0xff;
            std::uint32_t px = mix(mix(p00, p10, wx), mix(p01, p11, wx), wy);
            if (modulated)
                px = (((px >> 0) & 0xff) * factor[0] >> 8) |
                     (((px >> 8) & 0xff) * factor[1] >> 8) << 8 |
                     (((px >> 16) & 0xff) * factor[2] >> 8) << 16 |
                     (((px >> 24) & 0xff) * factor[3] >> 8) << 24;
            const std::uint32_t a = (px >> as) & 0xff;
            if (a == 255)
                row[x] = px;
            else if (a != 0)
                row[x] = px + times(row[x], 256 - a - (a >> 7));
        }
    }
    if (locked) SDL_UnlockSurface(target);
}

}  // namespace sumfall::platform::sdl
