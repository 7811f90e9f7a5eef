#pragma once
// The window's share sheet and screen: a desktop has no share sheet, so sharing copies the file's path
// (or the text) to the clipboard and says so; the screen is read back from the frame drawn.
#include <vector>

#include "platform/screen_capture.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/share_service.hpp"

namespace tessaro::sdl {

class ClipboardShare : public ShareService {
  public:
    void share(ShareRequest request) override;
    void deliverEvents() override;

  private:
    std::vector<std::pair<std::function<void(const ShareOutcome&)>, ShareOutcome>> due_;
};

// The back buffer before the swap: the frame as drawn, the interface included.
class WindowScreen : public ScreenReader {
  public:
    explicit WindowScreen(const Window& window) : window_(window) {}
    std::optional<Image24> readScreen() override;

  private:
    const Window& window_;
};

} // namespace tessaro::sdl
