#pragma once
// Opening a web address in the system's browser or store app.
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    virtual void open(std::string_view url) = 0;
};

// Headless: remembers the addresses instead of opening them.
class RecordingUrlOpener : public UrlOpener {
  public:
    void open(std::string_view url) override { opened.emplace_back(url); }
    std::vector<std::string> opened;
};

} // namespace tessaro
