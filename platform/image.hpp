#pragma once
// A 24-bit RGB picture in memory and its PNG file form (screenshots; the share feature reads them back).
// Rows run top to bottom, three bytes a pixel.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessaro {

struct Image24 {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb; // w * h * 3 bytes
};

// The same with an alpha channel, four bytes a pixel (the game's icons, with their clear corners).
struct Image32 {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba; // w * h * 4 bytes
};

// Writes the picture as an 8-bit RGB (or RGBA) PNG. On failure returns false and says why in err.
bool writePng(const std::string& path, const Image24& image, std::string* err);
bool writePng(const std::string& path, const Image32& image, std::string* err);
// Reads any PNG (palette, grey, alpha and 16-bit are converted to 8-bit RGB). Pictures above
// kMaxPngPixels are refused, so a hostile file cannot make us allocate without bound.
inline constexpr int64_t kMaxPngPixels = 64LL * 1024 * 1024;
std::optional<Image24> readPng(const std::string& path, std::string* err);
// The same from bytes in memory; maxPixels lowers the size limit (a fuzzer keeps each try small).
std::optional<Image24> readPngBytes(std::span<const uint8_t> bytes, std::string* err,
                                    int64_t maxPixels = kMaxPngPixels);

} // namespace tessaro
