// The PNG reader on any bytes: never crashes, and a picture it hands over has the size it says, within
// the limit. The limit is lowered here so that every try stays quick.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/image.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr int64_t kMaxPixels = 1 << 16;
    std::string err;
    auto image = tessaro::readPngBytes(std::span<const uint8_t>(data, size), &err, kMaxPixels);
    if (!image) {
        if (err.empty())
            std::abort();
        return 0;
    }
    if (image->w <= 0 || image->h <= 0 || static_cast<int64_t>(image->w) * image->h > kMaxPixels ||
        image->rgb.size() != static_cast<size_t>(image->w) * static_cast<size_t>(image->h) * 3)
        std::abort();
    return 0;
}
