#pragma once
// Addresses remembered instead of opened: headless runs and tests.
#include <string>
#include <string_view>
#include <vector>

#include "platform/url_opener.hpp"

namespace tessaro {

// Headless: remembers the addresses instead of opening them.
class RecordingUrlOpener : public UrlOpener {
  public:
    void open(std::string_view url) override { opened.emplace_back(url); }
    std::vector<std::string> opened;
};

} // namespace tessaro
