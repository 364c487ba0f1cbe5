// A folder of rasterised sprites, so a second start loads pixels instead of rasterising SVG.
//
// One file an image, named by the source's content hash and the pixel size. A file carries a
// header with its size and a checksum of its pixels; anything that does not check out reads
// as missing, and only a regular file as long as its header says is read at all. Stores go through a temporary file and a rename, so a reader never sees half a
// file. Nothing here ever fails the game: an unreadable or unwritable folder is just no cache.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sumfall::platform {

// FNV-1a, 64 bits: the content key of a source file.
std::uint64_t content_hash(std::string_view bytes);

class RasterCache {
public:
    // `folder` ("" turns the cache off) is created on the first store.
    explicit RasterCache(std::string folder);

    // Pixels are 32-bit ARGB (SDL's ARGB8888), rows packed.
    struct Image {
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
    };

    // The key is the content hash and the size asked of the rasteriser; the image it gave
    // may differ in size (it keeps the source's proportions) and is kept as it came.
    std::optional<Image> load(std::uint64_t hash, int width, int height) const;
    // A failure is silent: the cache is only a shortcut.
    void store(std::uint64_t hash, int width, int height, const Image& image) const;

    // Removes the least recently used files until the folder holds at most `max_bytes` of
    // them. A load counts as a use.
    void trim(std::uintmax_t max_bytes) const;

    const std::string& folder() const { return folder_; }
    std::string file_name(std::uint64_t hash, int width, int height) const;

private:
    std::string folder_;
};

}  // namespace sumfall::platform
