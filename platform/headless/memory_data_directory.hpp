/*
 * Pictures and texts live in two separate maps keyed by name: a write replaces the whole entry and
 * adds one to writes, and a read hands back a copy. One name can be in both maps at once, since
 * neither write looks at the other map. A failed call fills err if it is not null and leaves the
 * maps and the counter as they were.
 */
#pragma once
// The data folder in memory: tests, and runs that were given no folder.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/data_directory.hpp"

namespace tessaro {

// Keeps the pictures in memory (tests, and runs that were given no folder).
class MemoryDataDirectory : public DataDirectory {
  public:
    std::string path() const override { return "(memory)"; }
    bool writePicture(std::string_view name, const Image24& image, std::string* err) override {
        if (!plainName(name) || image.w <= 0 || image.h <= 0) {
            if (err)
                *err = "not a picture file name, or an empty picture";
            return false;
        }
        files[std::string(name)] = image;
        ++writes;
        return true;
    }
    std::optional<Image24> readPicture(std::string_view name, std::string* err) override {
        auto it = files.find(name);
        if (it == files.end()) {
            if (err)
                *err = "no such file";
            return std::nullopt;
        }
        return it->second;
    }
    bool writeText(std::string_view name, std::string_view text, std::string* err) override {
        if (!plainName(name)) {
            if (err)
                *err = "not a plain file name";
            return false;
        }
        texts[std::string(name)] = std::string(text);
        ++writes;
        return true;
    }
    std::optional<std::string> readText(std::string_view name, size_t maxBytes, std::string* err) override {
        auto it = texts.find(name);
        // The limit is inclusive: with maxBytes at 100 a text of 100 bytes is read and one of 101
        // is refused.
        if (it == texts.end() || it->second.size() > maxBytes) {
            if (err)
                *err = it == texts.end() ? "no such file" : "the file is too large";
            return std::nullopt;
        }
        return it->second;
    }
    bool exists(std::string_view name) const override {
        return files.find(name) != files.end() || texts.find(name) != texts.end();
    }

    // std::less<> lets find() take a string_view without building a std::string for it.
    std::map<std::string, Image24, std::less<>> files;
    std::map<std::string, std::string, std::less<>> texts;
    int writes = 0;
};

} // namespace tessaro
