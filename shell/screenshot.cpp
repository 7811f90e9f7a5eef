#include "shell/screenshot.hpp"

#include <algorithm>

#include "foundations/time_scale.hpp"
#include "platform/runtime/runtime.hpp"

namespace tessaro {

namespace {
constexpr char kPreviewPicture[] = "screenshot"; // the name the preview image shows it by
} // namespace

void screenshot::references(References& r) {
    r(TESSARO_REF(image));
    r(TESSARO_REF(rectTransfrom));
    r(TESSARO_REF(notice), Need::Optional);       // nothing said on the screen
    r(TESSARO_REF(previewPanel), Need::Optional); // no SHARE button
}

void screenshot::start() {
    filePath = runtime().files().path() + "/" + kFileName;
    self_ = std::make_shared<screenshot*>(this);
}

void screenshot::onDestroy() {
    if (self_)
        *self_ = nullptr;
}

std::function<void(const ShareOutcome&)> screenshot::whenShared(bool logIt) {
    std::weak_ptr<screenshot*> self = self_;
    return [self, logIt](const ShareOutcome& outcome) {
        auto alive = self.lock();
        screenshot* s = alive ? *alive : nullptr;
        if (!s)
            return;
        if (logIt)
            s->runtime().log().info(LogLine() << "Share result: " << shareResultName(outcome.result)
                                              << ", selected app: " << outcome.app);
        if (!outcome.notice.empty())
            s->say(outcome.notice);
    };
}

void screenshot::say(const std::string& text) {
    stopSequence(noticeShown_);
    noticeShown_ = startSequence(showNotice(text));
}

void screenshot::TakeScreenshotDuringGame() {
    startSequence(capture(false));
}

// The game stands still while the preview is up (the restart countdown waits), frozen by the freeze
// control's own toggle, then goes on at the pace it had. A game that ended in slow motion stands at
// another scale, which the toggle first brings back to 1: there it takes a second toggle to freeze, and
// the slowed pace comes back after the toggle that lets it go.
void screenshot::shareScreen() {
    Time& time = runtime().time();
    scaleBeforePreview_ = time.timeScale() > 0 ? time.timeScale() : 1.f;
    stop();
    if (time.timeScale() != 0)
        stop();
    startSequence(capture(true));
}

void screenshot::closePreview() {
    setActive(previewPanel, false);
    Time& time = runtime().time();
    if (time.timeScale() == 0)
        stop();
    if (time.timeScale() != scaleBeforePreview_)
        setGameTimeScale(time, scaleBeforePreview_);
}

Sequence screenshot::capture(bool thenPreview) {
    co_await WaitEndOfFrame{}; // everything drawn, the interface included
    if (captureNow() && thenPreview) {
        shareHUD();
        setActive(previewPanel, true);
    } else if (thenPreview) {
        closePreview(); // nothing to show: the game goes on
    }
}

bool screenshot::captureNow() {
    Runtime& rt = runtime();
    ScreenReader* screen = rt.screen();
    std::optional<Image24> shot = screen ? screen->readScreen() : std::nullopt;
    if (!shot) {
        rt.log().warning("no screen to read: no screenshot taken");
        return false;
    }
    std::string why;
    // Written whole next to the old file, then renamed over it: a crash never leaves half a picture.
    if (!rt.files().writePicture(kFileName, *shot, &why)) {
        rt.log().warning(LogLine() << "screenshot not written to " << filePath << ": " << why);
        return false;
    }
    ++captures_;
    lastW_ = shot->w;
    lastH_ = shot->h;
    rt.log().info(LogLine() << "screenshot written to " << filePath);
    return true;
}

void screenshot::takeScreenShot() {
    startSequence(shareFile());
}

Sequence screenshot::shareFile() {
    co_await WaitEndOfFrame{};
    Runtime& rt = runtime();
    std::string why;
    std::optional<Image24> picture = rt.files().readPicture(kFileName, &why);
    if (!picture) {
        rt.log().warning(LogLine() << "nothing to share: " << filePath << " cannot be read (" << why << ")");
        co_return;
    }
    rt.log().debug([&](LogLine& l) { l << picture->h << "c'est la taille "; });
    if (!rt.files().writePicture(kFileName, *picture, &why))
        rt.log().warning(LogLine() << "screenshot not written again to " << filePath << ": " << why);
    ShareRequest request;
    request.files.push_back(filePath);
    request.done = whenShared(false); // the file's share reports nothing to the log
    rt.share().share(std::move(request));
}

void screenshot::Sharelinks() {
    ShareRequest request;
    request.subject = "Tessaro";
    request.text = "";
    request.done = whenShared(true);
    runtime().share().share(std::move(request));
}

Sequence screenshot::showNotice(std::string text) {
    if (!notice)
        co_return;
    notice->text = text;
    notice->setEnabled(true);
    co_await WaitRealSeconds{3}; // real time: the game may stand still meanwhile
    notice->setEnabled(false);
}

// The preview shows the player's last capture, at five sixths of its size (smaller, whole, when it would
// not fit the panel). Without a capture it shows nothing and says so once.
void screenshot::shareHUD() {
    Runtime& rt = runtime();
    std::string why;
    std::optional<Image24> picture = rt.files().readPicture(kFileName, &why);
    if (!picture || !image || !rectTransfrom) {
        if (!missingPictureSaid_)
            rt.log().warning(LogLine() << "no picture to preview: " << (picture ? "no preview image" : why));
        missingPictureSaid_ = true;
        return;
    }
    float w = static_cast<float>(picture->w) / 1.2f, h = static_cast<float>(picture->h) / 1.2f;
    float fit = std::min({1.f, kPreviewMaxW / w, kPreviewMaxH / h});
    rectTransfrom->rect.size = {w * fit, h * fit};
    rt.pictures().set(kPreviewPicture, std::move(*picture));
    image->picture = kPreviewPicture;
}

void screenshot::stop() {
    Time& time = runtime().time();
    setGameTimeScale(time, time.timeScale() != 1 ? 1.f : 0.f);
}

} // namespace tessaro
