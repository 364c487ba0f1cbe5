// The raster cache: files that do not check out read as missing without costing a start, the
// folder bound drops the least recently used files first, and the leftovers of killed stores go.
#include "platform/raster_cache.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "scratch_folder.hpp"

namespace sumfall {
namespace {

namespace fs = std::filesystem;

// What a damaged or foreign file in a cache file's place becomes: missing, at once. A FIFO must
// not hold the start waiting for a writer, and a header that claims a big image must not be
// believed before the file is seen to be that long.
TEST(RasterCache, BadFilesReadAsMissing) {
    test::ScratchFolder dir("sumfall-raster");
    const platform::RasterCache cache(dir.path().string());
    const platform::RasterCache::Image image{16, 16, std::vector<std::uint32_t>(256, 0xff102030u)};
    cache.store(9, 16, 16, image);
    const std::string good = cache.file_name(9, 16, 16);
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const std::string header = bytes.substr(0, bytes.size() - 256 * 4);
    // The header's image size lies at bytes 16..23 (after the magic and the key's size).
    auto claiming = [&](std::uint32_t w, std::uint32_t h) {
        std::string out = header;
        std::memcpy(out.data() + 16, &w, 4);
        std::memcpy(out.data() + 20, &h, 4);
        return out;
    };
    auto write = [&](const std::string& text) {
        return [&, text](const std::string& f) {
            std::ofstream(f, std::ios::binary | std::ios::trunc) << text;
        };
    };
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"cut short", write(bytes.substr(0, bytes.size() - 7))},
        {"one byte too long", write(bytes + "x")},
        {"a header only", write(header)},
        {"a header claiming 8192x8192", write(claiming(8192, 8192) + "some pixels")},
        {"a header claiming 17x16", write(claiming(17, 16) + bytes.substr(header.size()))},
        {"a FIFO", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
        {"a folder", [](const std::string& f) { fs::create_directory(f); }},
        {"a device", [](const std::string& f) { fs::create_symlink("/dev/zero", f); }},
    };
    ASSERT_TRUE(cache.load(9, 16, 16).has_value());
    for (const Case& c : cases) {
        fs::remove_all(good);
        c.make(good);
        auto loading = std::async(std::launch::async, [&] { return cache.load(9, 16, 16); });
        if (loading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << c.what << ": the load waits";
            ::close(::open(good.c_str(), O_WRONLY | O_NONBLOCK));  // lets the load go on
        }
        EXPECT_FALSE(loading.get().has_value()) << c.what;
    }
    // Stored again, the file is good again.
    fs::remove_all(good);
    cache.store(9, 16, 16, image);
    EXPECT_TRUE(cache.load(9, 16, 16).has_value());
}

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
