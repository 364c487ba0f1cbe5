// xoshiro256** seeded through splitmix64; unbiased ranges by rejection.
#include "runtime/random.hpp"

#include <stdexcept>

namespace sumfall::rt {

namespace {
std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

// The seed parameter advances with each call, so the four words all differ and the state is never
// all zero, from which next() could only return zeros.
void Random::reseed(std::uint64_t seed) {
    for (auto& s : s_) s = splitmix(seed);
}

std::uint64_t Random::next() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    // Taken before the xors below change s_[1].
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int Random::range(int lo, int hi) {
    if (hi < lo) throw std::invalid_argument("Random::range: empty range");
    // Widened before subtracting, as hi - lo can overflow int; the full int range gives 2^32.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    // Reject the top sliver that would make some results likelier than others.
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    // For range(1, 10), span is 10 and limit a multiple of 10, so each remainder is equally
    // likely.
    std::uint64_t r;
    do r = next();
    while (r >= limit);
    return static_cast<int>(lo + static_cast<std::int64_t>(r % span));
}

}  // namespace sumfall::rt
