#pragma once
// Screenshot sharing: the screen captured into "screenshot.png" in the data folder, that file or a text
// shared through the system's share sheet, a preview of the capture, and a freeze of the game.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/runtime/component.hpp"
#include "platform/share_service.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro {

class screenshot : public ComponentOf<screenshot> {
  public:
    Image* image = nullptr;             // the preview
    std::string filePath;               // the data folder's path + "/screenshot.png", set at scene start
    Widget* rectTransfrom = nullptr;    // the preview's box, sized to the picture
    Text* notice = nullptr;             // what the share sheet has to say, shown for a moment
    GameObject* previewPanel = nullptr; // the panel of the preview and its share buttons

    static constexpr char kFileName[] = "screenshot.png";
    // Pictures larger than this (reference pixels, after the 1/1.2) are shown smaller, whole.
    static constexpr float kPreviewMaxW = 1500, kPreviewMaxH = 700;

    void TakeScreenshotDuringGame();        // at the end of this frame, the screen into the file
    void takeScreenShot();                  // shares the file
    void ShareImage() { takeScreenShot(); } // the same, for the preview's button
    void Sharelinks();                      // shares a text
    void shareHUD();                        // the preview shows the captured picture
    void stop();                            // freezes the game, or lets it go on
    // The game-over SHARE button: freeze, capture, then the preview with its buttons.
    void shareScreen();
    void closePreview();

    // The captures written in this scene, the last one's size (for the run's report).
    int64_t captures() const { return captures_; }
    int lastWidth() const { return lastW_; }
    int lastHeight() const { return lastH_; }

    void start() override;
    void onDestroy() override;
    void references(References& r) override;

  private:
    Sequence capture(bool thenPreview);
    Sequence shareFile();
    Sequence showNotice(std::string text);
    void say(const std::string& text);
    // What a share's outcome does once it comes: only while this component still lives.
    std::function<void(const ShareOutcome&)> whenShared(bool logIt);
    bool captureNow();
    int64_t captures_ = 0;
    int lastW_ = 0, lastH_ = 0;
    float scaleBeforePreview_ = 1;
    SequenceId noticeShown_ = 0;
    bool missingPictureSaid_ = false;
    NotCopied<std::shared_ptr<screenshot*>> self_; // outcomes that come after the scene find it null
};

} // namespace tessaro
