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

} // namespace tessaro
