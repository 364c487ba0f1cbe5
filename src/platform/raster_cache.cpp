// The sprite raster cache: checked files of ARGB pixels, written through a rename.
#include "platform/raster_cache.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace sumfall::platform {

namespace {

// Bumped whenever the file layout or the rasteriser's output changes.
constexpr std::array<char, 8> magic = {'S', 'F', 'R', 'A', 'S', 'T', '0', '2'};

struct Header {
    std::array<char, 8> magic;
    std::uint32_t width, height;              // the key's size
    std::uint32_t image_width, image_height;  // the pixels' size
    std::uint64_t hash, checksum;
};

std::uint64_t fnv1a(const void* data, std::size_t size) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ULL;
    }
    return h;
}

// A checksum of pixels a word at a time (a multiply-xorshift mix): cheap next to reading the
// file, and any flipped or cut bytes change it.
std::uint64_t pixel_checksum(const std::uint32_t* pixels, std::size_t count) {
    std::uint64_t h = 0x9e3779b97f4a7c15ULL ^ count;
    std::size_t i = 0;
    for (; i + 1 < count; i += 2) {
        std::uint64_t word = pixels[i] | (static_cast<std::uint64_t>(pixels[i + 1]) << 32);
        word *= 0xbf58476d1ce4e5b9ULL;
        word ^= word >> 31;
        h = (h ^ word) * 0x94d049bb133111ebULL;
    }
    if (i < count) h = (h ^ pixels[i]) * 0x94d049bb133111ebULL;
    return h ^ (h >> 29);
}

bool sane_size(int w, int h) { return w > 0 && h > 0 && w <= 8192 && h <= 8192; }

}  // namespace

std::uint64_t content_hash(std::string_view bytes) { return fnv1a(bytes.data(), bytes.size()); }

RasterCache::RasterCache(std::string folder) : folder_(std::move(folder)) {
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

std::string RasterCache::file_name(std::uint64_t hash, int width, int height) const {
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-%dx%d.px", static_cast<unsigned long long>(hash),
                  width, height);
    return folder_ + name;
}

namespace {

// Reads exactly `size` bytes; false on an error or an early end.
bool read_all(int fd, void* data, std::size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::optional<RasterCache::Image> RasterCache::load(std::uint64_t hash, int width,
                                                    int height) const {
    if (folder_.empty() || !sane_size(width, height)) return std::nullopt;
    const std::string file = file_name(hash, width, height);
    // Not blocking, so a FIFO or a device in the file's place cannot hold the start; only a
    // regular file is read.
    const Fd in{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    Header h{};
    if (!read_all(in.fd, &h, sizeof h) || h.magic != magic ||
        h.width != static_cast<std::uint32_t>(width) ||
        h.height != static_cast<std::uint32_t>(height) || h.hash != hash ||
        !sane_size(static_cast<int>(h.image_width), static_cast<int>(h.image_height)))
        return std::nullopt;
    const std::size_t count =
        static_cast<std::size_t>(h.image_width) * static_cast<std::size_t>(h.image_height);
    // The header's size is believed only once the file is that long: a damaged header asks
    // for nothing.
    if (static_cast<std::uintmax_t>(st.st_size) != sizeof h + count * sizeof(std::uint32_t))
        return std::nullopt;
    Image image;
    image.width = static_cast<int>(h.image_width);
    image.height = static_cast<int>(h.image_height);
    image.pixels.resize(count);
    if (!read_all(in.fd, image.pixels.data(), count * sizeof(std::uint32_t))) return std::nullopt;
    char more;
    if (::read(in.fd, &more, 1) != 0) return std::nullopt;  // grew while being read
    if (pixel_checksum(image.pixels.data(), image.pixels.size()) != h.checksum) return std::nullopt;
    std::error_code ec;  // a use: trim() keeps the file longest
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now(), ec);
    return image;
}

void RasterCache::store(std::uint64_t hash, int width, int height, const Image& image) const {
    if (folder_.empty() || !sane_size(width, height) || !sane_size(image.width, image.height) ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        return;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const std::string file = file_name(hash, width, height);
    // Another instance may be storing the same file: each writes a temporary of its own.
    const std::string temporary = file + ".tmp" + std::to_string(getpid());
    const std::size_t bytes = image.pixels.size() * sizeof(std::uint32_t);
    const std::uint32_t* pixels = image.pixels.data();
    Header h{magic,
             static_cast<std::uint32_t>(width),
             static_cast<std::uint32_t>(height),
             static_cast<std::uint32_t>(image.width),
             static_cast<std::uint32_t>(image.height),
             hash,
             pixel_checksum(pixels, image.pixels.size())};
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return;
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(pixels), static_cast<std::streamsize>(bytes));
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, ec);
            return;
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) std::filesystem::remove(temporary, ec);
}

void RasterCache::trim(std::uintmax_t max_bytes) const {
    if (folder_.empty()) return;
    struct Entry {
        std::filesystem::file_time_type used;
        std::uintmax_t bytes;
        std::filesystem::path path;
    };
    std::vector<Entry> files;
    std::uintmax_t total = 0;
    std::error_code ec;
    const auto stale = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(10);
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        // A store cut short (a killed game) leaves its temporary: gone once it is old enough
        // that no running store can still own it.
        if (entry.path().filename().string().find(".px.tmp") != std::string::npos) {
            if (entry.is_regular_file(ec) && entry.last_write_time(ec) < stale)
                std::filesystem::remove(entry.path(), ec);
            continue;
        }
        if (entry.path().extension() != ".px" || !entry.is_regular_file(ec)) continue;
        const auto bytes = entry.file_size(ec);
        if (ec) continue;
        files.push_back({entry.last_write_time(ec), bytes, entry.path()});
        total += bytes;
    }
    std::sort(files.begin(), files.end(),
              [](const Entry& a, const Entry& b) { return a.used < b.used; });
    for (const Entry& f : files) {
        if (total <= max_bytes) break;
        if (std::filesystem::remove(f.path, ec)) total -= f.bytes;
    }
}

}  // namespace sumfall::platform
