#pragma once
// The application's own writable folder and the pictures the game keeps there (the screenshot). Names
// are plain file names: anything with a path separator or a leading dot is refused.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/image.hpp"

namespace tessaro {

class DataDirectory {
  public:
    virtual ~DataDirectory() = default;
    // The folder's path, as the system knows it.
    virtual std::string path() const = 0;
    // The picture as PNG under `name`, written whole to a temporary file first and then renamed over the
    // old one: the file is always a whole picture, the old one or the new one. False (and why) on failure.
    virtual bool writePicture(std::string_view name, const Image24& image, std::string* err) = 0;
    virtual std::optional<Image24> readPicture(std::string_view name, std::string* err) = 0;
    // A text file (a run's proof), written whole and renamed over the old one like a picture; read back
    // only when it is at most maxBytes long.
    virtual bool writeText(std::string_view name, std::string_view text, std::string* err) = 0;
    virtual std::optional<std::string> readText(std::string_view name, size_t maxBytes, std::string* err) = 0;
    virtual bool exists(std::string_view name) const = 0;

    static bool plainName(std::string_view name) {
        return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos &&
               name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
    }
};

} // namespace tessaro
