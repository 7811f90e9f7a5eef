// PNG through libpng's simplified API: it handles libpng's error jumps itself, so no setjmp here.
#include <png.h>

#include <cstring>

#include "platform/image.hpp"

namespace tessaro {

namespace {
void say(std::string* err, std::string text) {
    if (err)
        *err = std::move(text);
}
} // namespace

namespace {
// Shared by both writePng overloads. Rows are packed without padding, so a row takes w * channels
// bytes: a 10-pixel RGB row takes 30.
bool write(const std::string& path, int w, int h, const std::vector<uint8_t>& pixels, int channels,
           std::string* err) {
    // libpng gets only a pointer and a row length, so a short vector would be read past its end. A
    // 2 x 2 RGB picture must hold exactly 12 bytes.
    if (w <= 0 || h <= 0 ||
        pixels.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(channels)) {
        say(err, "the picture is empty or its size does not match its pixels");
        return false;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(w);
    png.height = static_cast<png_uint_32>(h);
    png.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), w * channels, nullptr)) {
        say(err, "cannot write " + path + ": " + png.message);
        png_image_free(&png);
        return false;
    }
    return true;
}
} // namespace

bool writePng(const std::string& path, const Image24& image, std::string* err) {
    return write(path, image.w, image.h, image.rgb, 3, err);
}

bool writePng(const std::string& path, const Image32& image, std::string* err) {
    return write(path, image.w, image.h, image.rgba, 4, err);
}

namespace {
// The part shared by every source once libpng has read the header: the size check, then the pixels.
std::optional<Image24> finishRead(png_image& png, const std::string& what, std::string* err,
                                  int64_t maxPixels) {
    // Checked before the resize, since the header alone decides how much memory is asked for. The
    // product is taken in 64 bits, where two PNG dimensions cannot overflow it.
    if (png.width == 0 || png.height == 0 ||
        static_cast<int64_t>(png.width) * static_cast<int64_t>(png.height) > maxPixels) {
        say(err, what + ": the picture is too large");
        // A successful begin_read leaves libpng state in png, and it must be freed when
        // finish_read is not going to run.
        png_image_free(&png);
        return std::nullopt;
    }
    // Set after the header is read, which fills in the file's own format; libpng then converts
    // grey, palette or 16-bit pictures to 8-bit RGB.
    png.format = PNG_FORMAT_RGB;
    Image24 out;
    out.w = static_cast<int>(png.width);
    out.h = static_cast<int>(png.height);
    // The new bytes are zero, and with no background given libpng blends transparent pixels onto
    // them, so onto black.
    out.rgb.resize(static_cast<size_t>(out.w) * static_cast<size_t>(out.h) * 3);
    if (!png_image_finish_read(&png, nullptr, out.rgb.data(), out.w * 3, nullptr)) {
        say(err, "cannot decode " + what + ": " + png.message);
        png_image_free(&png);
        return std::nullopt;
    }
    return out;
}

// The simplified API needs the version set and the rest zeroed before a read begins.
png_image blankImage() {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    return png;
}
} // namespace

std::optional<Image24> readPng(const std::string& path, std::string* err) {
    png_image png = blankImage();
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        say(err, "cannot read " + path + ": " + png.message);
        png_image_free(&png);
        return std::nullopt;
    }
    return finishRead(png, path, err, kMaxPngPixels);
}

// The bytes must stay alive until this returns, because finishRead still decodes from them.
std::optional<Image24> readPngBytes(std::span<const uint8_t> bytes, std::string* err, int64_t maxPixels) {
    png_image png = blankImage();
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        say(err, std::string("cannot read the picture: ") + png.message);
        png_image_free(&png);
        return std::nullopt;
    }
    return finishRead(png, "the picture", err, maxPixels);
}

} // namespace tessaro
