// Our own seeded generator, so a seed and a script give the same game everywhere.
#pragma once

#include <cstdint>

namespace sumfall::rt {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);
    std::uint64_t next();  // xoshiro256**
    // Uniform whole number in [lo, hi], both included, without modulo bias.
    int range(int lo, int hi);

private:
    std::uint64_t s_[4]{};
};

}  // namespace sumfall::rt
