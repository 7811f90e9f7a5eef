#pragma once
// Reading back the rendered screen: the frame as drawn so far, the interface included, in 24-bit RGB.
#include <optional>

#include "platform/image.hpp"

namespace tessaro {

class ScreenReader {
  public:
    virtual ~ScreenReader() = default;
    // Nothing when there is no screen to read.
    virtual std::optional<Image24> readScreen() = 0;
};

} // namespace tessaro
