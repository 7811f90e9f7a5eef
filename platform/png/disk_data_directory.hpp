#pragma once
// The data directory on disk: pictures as PNG files, each written to a temporary file, flushed to the
// disk and renamed over the old one.
#include <filesystem>

#include "platform/data_directory.hpp"

namespace tessaro {

class DiskDataDirectory : public DataDirectory {
  public:
    explicit DiskDataDirectory(std::filesystem::path dir) : dir_(std::move(dir)) {}
    std::string path() const override { return dir_.string(); }
    bool writePicture(std::string_view name, const Image24& image, std::string* err) override;
    std::optional<Image24> readPicture(std::string_view name, std::string* err) override;
    bool writeText(std::string_view name, std::string_view text, std::string* err) override;
    std::optional<std::string> readText(std::string_view name, size_t maxBytes, std::string* err) override;
    bool exists(std::string_view name) const override;

  private:
    std::filesystem::path dir_;
};

} // namespace tessaro
