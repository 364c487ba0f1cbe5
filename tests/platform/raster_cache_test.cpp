// The raster cache's folder bound: the least recently used files go first, and the leftovers
// of killed stores go.
#include "platform/raster_cache.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scratch_folder.hpp"

namespace sumfall {
namespace {

namespace fs = std::filesystem;

TEST(RasterCache, TrimKeepsTheMostRecentlyUsed) {
    test::ScratchFolder dir("sumfall-raster");
    const platform::RasterCache cache(dir.path().string());
    const platform::RasterCache::Image image{16, 16, std::vector<std::uint32_t>(256, 0xff102030u)};
    for (std::uint64_t hash : {1, 2, 3}) cache.store(hash, 16, 16, image);
    const auto one_file = fs::file_size(cache.file_name(1, 16, 16));
    // 1 is the oldest by its time, then used again by a load; 2 is then the least recent.
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(cache.file_name(1, 16, 16), now - std::chrono::hours(3));
    fs::last_write_time(cache.file_name(2, 16, 16), now - std::chrono::hours(2));
    fs::last_write_time(cache.file_name(3, 16, 16), now - std::chrono::hours(1));
    ASSERT_TRUE(cache.load(1, 16, 16).has_value());
    cache.trim(2 * one_file);
    EXPECT_TRUE(fs::exists(cache.file_name(1, 16, 16)));
    EXPECT_FALSE(fs::exists(cache.file_name(2, 16, 16)));
    EXPECT_TRUE(fs::exists(cache.file_name(3, 16, 16)));
    cache.trim(0);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A store cut short by a killed game leaves its temporary; once old, the trim removes it, and a
// fresh one (a store that may still be running) stays.
TEST(RasterCache, TrimRemovesTheTemporariesOfKilledStores) {
    test::ScratchFolder dir("sumfall-raster");
    const platform::RasterCache cache(dir.path().string());
    const std::string killed = cache.file_name(7, 16, 16) + ".tmp4242";
    const std::string running = cache.file_name(8, 16, 16) + ".tmp4343";
    for (const std::string& f : {killed, running}) std::ofstream(f) << "half a file";
    fs::last_write_time(killed, fs::file_time_type::clock::now() - std::chrono::hours(1));
    cache.trim(1 << 20);
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(running));
}

}  // namespace
}  // namespace sumfall
