#include "content/share_screen.hpp"

#include "content/builders.hpp"
#include "content/palette.hpp"
#include "foundations/names.hpp"
#include "platform/key_bindings.hpp"
#include "run/deplacemennt.hpp"
#include "run/game_over.hpp"
#include "shell/screenshot.hpp"

namespace tessaro::content {

void buildShareScreens(Scene& s, HighScore& hs) {
    using namespace names::object;
    GameObject& overlay = *s.findAny(Canvas_Overlay);
    auto& shot = s.create(Screenshot).addComponent<screenshot>();

    // The capture control, under the pause button, shown with it while a run is on. Its wide capitals
    // take a smaller caption than the builder's, to keep a margin inside the button as the others have.
    Button& capture =
        button(s, s.findAny(ButtonPause), Capture, "PHOTO", {{0.5f, -0.62f}, {28, 0}, {190, 70}}, kSoft);
    if (auto* caption = named<Text>(s, std::string(Capture) + " caption"))
        caption->fontSize = 32;
    capture.onClick.add([&shot] { shot.TakeScreenshotDuringGame(); });
    capture.shortcut = control::Capture; // the run's screen takes no focus: a key of its own

    // The preview of the capture, over the game-over screen, with its share buttons.
    GameObject& veil = screenPanel(s, &overlay, HUD_Share, kDialog);
    label(s, &veil, "Share title", "SHARE YOUR RUN", {{0.5f, 0.93f}, {0, 0}, {1200, 100}}, 64, kSoft).bold =
        true;
    auto& preview = s.create(SharePreview, &veil).addComponent<Image>();
    preview.rect = layout({{0.5f, 0.54f}, {0, 0}, {1000, 560}});
    preview.raycastTarget = false;
    shot.image = &preview;
    shot.rectTransfrom = &preview;
    Button& picture =
        button(s, &veil, SharePicture, "SHARE PICTURE", {{0.3f, 0.12f}, {0, 0}, {420, 110}}, kAccent);
    Button& text = button(s, &veil, ShareText, "SHARE TEXT", {{0.55f, 0.12f}, {0, 0}, {340, 110}}, kSoft);
    Button& close = button(s, &veil, ShareClose, "CLOSE", {{0.78f, 0.12f}, {0, 0}, {260, 110}}, kSoft);
    picture.onClick.add([&shot] { shot.ShareImage(); });
    text.onClick.add([&shot] { shot.Sharelinks(); });
    close.onClick.add([&shot] { shot.closePreview(); });
    controls(veil, {.defaultButton = &picture, .backButton = &close});
    veil.setActive(false);
    shot.previewPanel = &veil;
    if (hs.share)
        hs.share->onClick.add([&shot] { shot.shareScreen(); });

    Text& notice = label(s, &overlay, ShareNotice, "", {{0.5f, 0.04f}, {0, 0}, {1800, 60}}, 36, kSoft);
    notice.setEnabled(false);
    shot.notice = &notice;
}

} // namespace tessaro::content
