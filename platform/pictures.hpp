#pragma once
// Pictures the game makes while it runs (a captured screenshot shown in a preview), by name: an Image
// widget whose picture names one shows it. Each replacement bumps the picture's version, so a window
// uploads it again.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/image.hpp"

namespace tessaro {

class Pictures {
  public:
    struct Picture {
        Image24 image;
        uint64_t version = 0;
    };
    void set(std::string_view name, Image24 image) {
        auto it = pictures_.find(name);
        if (it == pictures_.end())
            it = pictures_.emplace(std::string(name), Picture{}).first;
        it->second.image = std::move(image);
        it->second.version = ++versions_;
    }
    const Picture* find(std::string_view name) const {
        auto it = pictures_.find(name);
        return it == pictures_.end() ? nullptr : &it->second;
    }
    void remove(std::string_view name) {
        auto it = pictures_.find(name);
        if (it != pictures_.end())
            pictures_.erase(it);
    }

  private:
    std::map<std::string, Picture, std::less<>> pictures_;
    uint64_t versions_ = 0;
};

} // namespace tessaro
