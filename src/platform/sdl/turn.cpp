// Bilinear turning of a premultiplied picture straight into a 32-bit surface.
#include "platform/sdl/turn.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>  // in every x86-64
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace sumfall::platform::sdl {

TurnedBounds turned_bounds(const SDL_Rect& rect, double degrees, double cx, double cy) {
    const double turn = degrees * std::numbers::pi / 180;
    const double c = std::cos(turn), s = std::sin(turn);
    TurnedBounds b{1e18, 1e18, -1e18, -1e18};
    for (const auto& [x, y] : {std::pair{rect.x, rect.y},
                               {rect.x + rect.w, rect.y},
                               {rect.x, rect.y + rect.h},
                               {rect.x + rect.w, rect.y + rect.h}}) {
        const double dx = x - cx, dy = y - cy;
        const double tx = cx + c * dx - s * dy, ty = cy + s * dx + c * dy;
        b.left = std::min(b.left, tx);
        b.right = std::max(b.right, tx);
        b.top = std::min(b.top, ty);
        b.bottom = std::max(b.bottom, ty);
    }
    return b;
}

#if defined(__SSE2__)

namespace {

// The byte the alpha sits in: the mask's, or the one the colours leave free (an X11 window's
// padding byte, written as alpha and never read).
int alpha_shift(const SDL_PixelFormat& f) {
    return f.Amask ? f.Ashift : 48 - f.Rshift - f.Gshift - f.Bshift;
}

// The four bytes of a texel as 16-bit lanes, in the low half.
__m128i widen(std::uint32_t p) {
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p)), _mm_setzero_si128());
}

std::uint32_t narrow(__m128i m) {
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(m, m)));
}

// Two texels side by side, the left one in the low half.
std::uint64_t pair_at(const std::uint32_t* p) {
    std::uint64_t two;
    std::memcpy(&two, p, sizeof two);
    return two;
}

// Texel pairs `upper` over `lower` mixed by fx, fy (out of 256), byte by byte in 16-bit lanes:
// the low half of the result. Each mix a * (256 - f) + b * f is taken as a * 256 + (b - a) * f,
// which is the same modulo 2^16, and the sum never passes 255 * 256: one multiply a step.
__m128i bilinear(std::uint64_t upper, std::uint64_t lower, int fx, int fy) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(upper)), zero);
    const __m128i bottom =
        _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(lower)), zero);
    auto mix = [](__m128i a, __m128i b, int f) {
        const __m128i step =
            _mm_mullo_epi16(_mm_sub_epi16(b, a), _mm_set1_epi16(static_cast<short>(f)));
        return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(a, 8), step), 8);
    };
    const __m128i down = mix(top, bottom, fy);
    return mix(down, _mm_srli_si128(down, 8), fx);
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
    auto byte_mask = [](Uint32 mask, int shift) {
        return shift % 8 == 0 && mask == 0xffu << shift;
    };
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
    opaque = true;
    for (int y = 0; y < h; ++y) {
        std::uint32_t* out = pixels.data() + (static_cast<std::size_t>(y) + 1) * pw + 1;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                         static_cast<std::size_t>(x)];
            const std::uint32_t a = p >> 24;
            opaque = opaque && a == 255;
            auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            out[x] = pre((p >> 16) & 0xff) << rs | pre((p >> 8) & 0xff) << gs |
                     pre(p & 0xff) << bs | a << as;
        }
    }
    blocks_w = (w + 2 + block - 1) / block;
    blocks_h = (h + 2 + block - 1) / block;
    const auto sw = static_cast<std::size_t>(blocks_w) + 1;
    filled.assign(sw * (static_cast<std::size_t>(blocks_h) + 1), 0);
    for (int y = 0; y < h + 2; ++y)
        for (int x = 0; x < w + 2; ++x)
            if (pixels[static_cast<std::size_t>(y) * pw + static_cast<std::size_t>(x)])
                filled[static_cast<std::size_t>(y / block + 1) * sw +
                       static_cast<std::size_t>(x / block + 1)] = 1;
    for (std::size_t y = 1; y < filled.size() / sw; ++y)
        for (std::size_t x = 1; x < sw; ++x)
            filled[y * sw + x] +=
                filled[(y - 1) * sw + x] + filled[y * sw + x - 1] - filled[(y - 1) * sw + x - 1];
    return true;
}

double TurnSource::reach(double x, double y) const {
    const auto sw = static_cast<std::size_t>(blocks_w) + 1;
    double far = 0;
    for (int by = 0; by < blocks_h; ++by)
        for (int bx = 0; bx < blocks_w; ++bx) {
            const std::size_t at = static_cast<std::size_t>(by) * sw + static_cast<std::size_t>(bx);
            if (filled[at + sw + 1] - filled[at + 1] - filled[at + sw] + filled[at] == 0) continue;
            // The block's corners, less the border of one texel.
            const double l = bx * block - 1.0, t = by * block - 1.0;
            const double dx = std::max(std::abs(l - x), std::abs(l + block - x));
            const double dy = std::max(std::abs(t - y), std::abs(t + block - y));
            far = std::max(far, dx * dx + dy * dy);
        }
    return std::sqrt(far);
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
    const auto [left, top, right, bottom] = turned_bounds(rect, degrees, cx, cy);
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
    const double duy = s * kx * fx, dvy = c * ky * fy;
    // Four texels from (floor u, floor v) on must lie in the bordered picture.
    const double margin = 1e-4;
    const double u_hi = source.width + 1 - margin, v_hi = source.height + 1 - margin;

    const auto pw = static_cast<std::ptrdiff_t>(source.width) + 2;
    const std::uint32_t* const texels = source.pixels.data();
    const bool modulated =
        modulation.r != 255 || modulation.g != 255 || modulation.b != 255 || modulation.a != 255;
    // Per-byte factors out of 256: colours by tint and alpha, alpha by alpha.
    short factor[4] = {0, 0, 0, 0};
    if (modulated) {
        auto k = [](int v) { return static_cast<short>(v + (v >> 7)); };
        factor[f.Rshift / 8] = k(modulation.r * modulation.a / 255);
        factor[f.Gshift / 8] = k(modulation.g * modulation.a / 255);
        factor[f.Bshift / 8] = k(modulation.b * modulation.a / 255);
        factor[as / 8] = k(modulation.a);
    }
    const __m128i factors = _mm_set_epi16(0, 0, 0, 0, factor[3], factor[2], factor[1], factor[0]);
    constexpr double one = 4294967296.0;  // 32.32 fixed point

    // out = m + out * (255 - alpha) / 255, m premultiplied in 16-bit lanes. Without a branch
    // on alpha: at 255 the factor is 0, at 0 it is 256, so both ends come out exact, and an
    // edge's mix of clear, partial and opaque samples costs no mispredicted jumps.
    auto blend = [&](std::uint32_t& out, __m128i m) {
        if (modulated) m = _mm_srli_epi16(_mm_mullo_epi16(m, factors), 8);
        const std::uint32_t a = (narrow(m) >> as) & 0xff;
        const auto keep = static_cast<short>(256 - a - (a >> 7));
        const __m128i under = _mm_srli_epi16(_mm_mullo_epi16(widen(out), _mm_set1_epi16(keep)), 8);
        out = narrow(_mm_add_epi16(m, under));
    };

    const bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
    if (SDL_MUSTLOCK(target) && !locked) return;
    const auto du = static_cast<std::int64_t>(dux * one);
    const auto dv = static_cast<std::int64_t>(dvx * one);
    const auto sw = static_cast<std::ptrdiff_t>(source.blocks_w) + 1;
    const std::uint32_t* const sums = source.filled.data();
    // Whether any texel in blocks [bx0, bx1] x [by0, by1] holds colour.
    auto any_filled = [&](int bx0, int by0, int bx1, int by1) {
        return sums[(by1 + 1) * sw + bx1 + 1] - sums[by0 * sw + bx1 + 1] -
                   sums[(by1 + 1) * sw + bx0] + sums[by0 * sw + bx0] !=
               0;
    };
    constexpr int tile = 8;
    int span_from[tile], span_to[tile];
    double row_u[tile], row_v[tile];  // at X = 0
    for (int band = y0; band < y1; band += tile) {
        const int rows = std::min(tile, y1 - band);
        int lo = x1, hi = x0 - 1;
        for (int r = 0; r < rows; ++r) {
            row_u[r] = u_at(0, band + r);
            row_v[r] = v_at(0, band + r);
            double from = x0, to = x1 - 1;
            keep_within(row_u[r], dux, margin, u_hi, from, to);
            keep_within(row_v[r], dvx, margin, v_hi, from, to);
            span_from[r] = static_cast<int>(std::ceil(from));
            span_to[r] = static_cast<int>(std::floor(to));
            if (span_from[r] <= span_to[r]) {
                lo = std::min(lo, span_from[r]);
                hi = std::max(hi, span_to[r]);
            }
        }
        const double u_band = row_u[0], v_band = row_v[0];
        for (int tx = lo; tx <= hi; tx += tile) {
            const int tx1 = std::min(tx + tile - 1, hi);
            // The texels the tile's pixels read: within the corners' samples, and one beyond.
            const double ua = u_band + tx * dux, va = v_band + tx * dvx;
            const double ax = (tx1 - tx) * dux, ay = (rows - 1) * duy;
            const double bx = (tx1 - tx) * dvx, by = (rows - 1) * dvy;
            const double u_min = ua + std::min(0.0, ax) + std::min(0.0, ay);
            const double u_max = ua + std::max(0.0, ax) + std::max(0.0, ay);
            const double v_min = va + std::min(0.0, bx) + std::min(0.0, by);
            const double v_max = va + std::max(0.0, bx) + std::max(0.0, by);
            auto block_of = [](double t, int last) {
                return static_cast<int>(std::clamp(t, 0.0, static_cast<double>(last))) /
                       TurnSource::block;
            };
            if (!any_filled(block_of(u_min, source.width + 1), block_of(v_min, source.height + 1),
                            block_of(u_max + 1, source.width + 1),
                            block_of(v_max + 1, source.height + 1)))
                continue;
            // Between frames the picture leaves the cache, and a turned walk through it is one
            // the processor cannot foresee: the next tile's texels are asked for now, to arrive
            // while this one is drawn.
            {
                const double shift_u = tile * dux, shift_v = tile * dvx;
                const int ua0 = std::clamp(static_cast<int>(u_min + shift_u), 0, source.width + 1);
                const int ua1 =
                    std::clamp(static_cast<int>(u_max + shift_u) + 1, 0, source.width + 1);
                const int va0 = std::clamp(static_cast<int>(v_min + shift_v), 0, source.height + 1);
                const int va1 =
                    std::clamp(static_cast<int>(v_max + shift_v) + 1, 0, source.height + 1);
                for (int tv = va0; tv <= va1; ++tv) {
                    const std::uint32_t* line = texels + tv * pw;
                    for (int tu = ua0; tu <= ua1 + 15; tu += 16)
                        _mm_prefetch(reinterpret_cast<const char*>(line + std::min(tu, ua1)),
                                     _MM_HINT_T0);
                }
            }
            for (int r = 0; r < rows; ++r) {
                const int xa = std::max(tx, span_from[r]), xb = std::min(tx1, span_to[r]);
                if (xa > xb) continue;
                const int y = band + r;
                auto u = static_cast<std::int64_t>((row_u[r] + xa * dux) * one);
                auto v = static_cast<std::int64_t>((row_v[r] + xa * dvx) * one);
                auto* row = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(target->pixels) +
                                                             static_cast<std::ptrdiff_t>(y) *
                                                                 target->pitch);
                for (int x = xa; x <= xb; ++x, u += du, v += dv) {
                    const std::uint32_t* p = texels + (v >> 32) * pw + (u >> 32);
                    const std::uint64_t upper = pair_at(p), lower = pair_at(p + pw);
                    if ((upper | lower) == 0) continue;
                    const auto p00 = static_cast<std::uint32_t>(upper);
                    if (upper == lower && upper == (std::uint64_t{p00} << 32 | p00) && !modulated &&
                        ((p00 >> as) & 0xff) == 255) {
                        row[x] = p00;  // inside a flat opaque patch
                        continue;
                    }
                    blend(row[x], bilinear(upper, lower, static_cast<int>(u >> 24) & 0xff,
                                           static_cast<int>(v >> 24) & 0xff));
                }
            }
        }
    }
    if (locked) SDL_UnlockSurface(target);
}

void blend_into(SDL_Surface* target, const SDL_Rect& clip, const TurnSource& source, int x, int y,
                SDL_Color modulation) {
    const bool plain =
        modulation.r == 255 && modulation.g == 255 && modulation.b == 255 && modulation.a == 255;
    if (!plain || !target || target->format->format != source.format || source.pixels.empty()) {
        turn_into(target, clip, source, {x, y, source.width, source.height}, 0, {0, 0},
                  SDL_FLIP_NONE, modulation);
        return;
    }
    const int x0 = std::max({x, clip.x, 0}), y0 = std::max({y, clip.y, 0});
    const int x1 = std::min({x + source.width, clip.x + clip.w, target->w});
    const int y1 = std::min({y + source.height, clip.y + clip.h, target->h});
    if (x0 >= x1 || y0 >= y1) return;
    const int as = alpha_shift(*target->format);
    const auto pw = static_cast<std::ptrdiff_t>(source.width) + 2;
    const __m128i zero = _mm_setzero_si128(), byte = _mm_set1_epi32(0xff);
    const __m128i full = _mm_set1_epi32(255), base = _mm_set1_epi32(256);

    const bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
    if (SDL_MUSTLOCK(target) && !locked) return;
    if (source.opaque) {
        for (int ty = y0; ty < y1; ++ty)
            std::memcpy(static_cast<Uint8*>(target->pixels) +
                            static_cast<std::ptrdiff_t>(ty) * target->pitch + x0 * 4,
                        source.pixels.data() + (ty - y + 1) * pw + (x0 - x + 1),
                        static_cast<std::size_t>(x1 - x0) * 4);
        if (locked) SDL_UnlockSurface(target);
        return;
    }
    for (int ty = y0; ty < y1; ++ty) {
        const std::uint32_t* from = source.pixels.data() + (ty - y + 1) * pw + (x0 - x + 1);
        auto* to =
            reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(target->pixels) +
                                             static_cast<std::ptrdiff_t>(ty) * target->pitch) +
            x0;
        const int n = x1 - x0;
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            const __m128i a = _mm_and_si128(_mm_srl_epi32(s, _mm_cvtsi32_si128(as)), byte);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xffff) continue;
            auto* out = reinterpret_cast<__m128i*>(to + i);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, full)) == 0xffff) {
                _mm_storeu_si128(out, s);
                continue;
            }
            // out = s + out * (256 - a - a / 128) / 256, each pixel's factor in its four lanes.
            const __m128i k = _mm_sub_epi32(_mm_sub_epi32(base, a), _mm_srli_epi32(a, 7));
            const __m128i k2 = _mm_or_si128(k, _mm_slli_epi32(k, 16));
            const __m128i d = _mm_loadu_si128(out);
            const __m128i lo = _mm_srli_epi16(
                _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(k2, k2)), 8);
            const __m128i hi = _mm_srli_epi16(
                _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(k2, k2)), 8);
            _mm_storeu_si128(out, _mm_add_epi8(s, _mm_packus_epi16(lo, hi)));
        }
        for (; i < n; ++i) {
            const std::uint32_t p = from[i];
            const std::uint32_t a = (p >> as) & 0xff;
            if (a == 255) {
                to[i] = p;
            } else if (a != 0) {
                const auto keep = static_cast<short>(256 - a - (a >> 7));
                const __m128i under =
                    _mm_srli_epi16(_mm_mullo_epi16(widen(to[i]), _mm_set1_epi16(keep)), 8);
                to[i] = narrow(_mm_add_epi16(widen(p), under));
            }
        }
    }
    if (locked) SDL_UnlockSurface(target);
}

#else  // Without SSE2 nothing is drawn here: the painter leaves turning and blending to SDL.

bool can_turn_into(const SDL_PixelFormat&) { return false; }
bool TurnSource::make(const std::uint32_t*, int, int, Uint32) { return false; }
double TurnSource::reach(double, double) const { return 1e18; }
void turn_into(SDL_Surface*, const SDL_Rect&, const TurnSource&, const SDL_Rect&, double, SDL_Point,
               SDL_RendererFlip, SDL_Color) {}
void blend_into(SDL_Surface*, const SDL_Rect&, const TurnSource&, int, int, SDL_Color) {}

#endif

}  // namespace sumfall::platform::sdl
