/*
 * Builds the widgets for sharing a picture of a run and wires them to a single screenshot
 * component. The capture button and the game-over SHARE button call into that component, which
 * also receives pointers to the preview panel, its image and the notice line. The overlay canvas,
 * the pause button and the high score's share button must be in place first, because they are
 * looked up or read once, during the build.
 */
#include "content/share_screen.hpp"

#include "content/builders.hpp"
#include "content/look.hpp"
#include "foundations/names.hpp"
#include "platform/key_bindings.hpp"
#include "run/deplacemennt.hpp"
#include "run/game_over.hpp"
#include "shell/screenshot.hpp"

namespace tessaro::content {

namespace {
// The capture control, under the pause button, shown with it while a run is on. Its wide capitals take a
// smaller caption than the builder's, to keep a margin inside the button as the others have.
void captureButton(Scene& s, screenshot& shot) {
    using namespace names::object;
    // Heights count up from the parent's bottom edge, so -0.62 puts the centre below the pause
    // button by 0.62 of that button's height.
    Button& capture = button(s, {.parent = s.findAny(ButtonPause),
                                 .name = Capture,
                                 .caption = "PHOTO",
                                 .at = {0.5f, -0.62f},
                                 .offset = {28, 0},
                                 .size = {190, 70},
                                 .color = kSoft});
    // The caption is found by the button's name plus " caption"; if that lookup finds nothing, the
    // text simply keeps the builder's size.
    if (auto* caption = named<Text>(s, std::string(Capture) + " caption"))
        caption->fontSize = 32;
    capture.onClick.add([&shot] { shot.TakeScreenshotDuringGame(); });
    capture.shortcut = control::Capture; // the run's screen takes no focus: a key of its own
}

// The preview of the capture, over the game-over screen, with its share buttons.
void sharePreview(Scene& s, GameObject& overlay, screenshot& shot, HighScore& hs) {
    using namespace names::object;
    GameObject& veil = screenPanel(s, &overlay, HUD_Share, kDialog);
    label(s, {.parent = &veil,
              .name = "Share title",
              .text = "SHARE YOUR RUN",
              .at = {0.5f, 0.93f},
              .size = {1200, 100},
              .fontSize = 64,
              .color = kSoft,
              .bold = true});
    // On a 1080-high canvas the picture spans about 303 to 863, between the buttons, which end
    // near 185, and the title, which starts near 954. Its 1000 x 560 is close to 16:9.
    auto& preview = s.create(SharePreview, &veil).addComponent<Image>();
    preview.rect = layout({.at = {0.5f, 0.54f}, .size = {1000, 560}});
    preview.raycastTarget = false;
    // One Image fills both fields, so the picture and its rectangle belong to the same widget.
    shot.image = &preview;
    shot.rectTransfrom = &preview;
    Button& picture = button(s, {.parent = &veil,
                                 .name = SharePicture,
                                 .caption = "SHARE PICTURE",
                                 .at = {0.3f, 0.12f},
                                 .size = {420, 110},
                                 .color = kAccent});
    Button& text = button(s, {.parent = &veil,
                              .name = ShareText,
                              .caption = "SHARE TEXT",
                              .at = {0.55f, 0.12f},
                              .size = {340, 110},
                              .color = kSoft});
    Button& close = button(s, {.parent = &veil,
                               .name = ShareClose,
                               .caption = "CLOSE",
                               .at = {0.78f, 0.12f},
                               .size = {260, 110},
                               .color = kSoft});
    picture.onClick.add([&shot] { shot.ShareImage(); });
    text.onClick.add([&shot] { shot.Sharelinks(); });
    close.onClick.add([&shot] { shot.closePreview(); });
    // Back goes through the CLOSE button, so both ways out run closePreview.
    controls(veil, {.defaultButton = &picture, .backButton = &close});
    veil.setActive(false);
    shot.previewPanel = &veil;
    // A high score without a share button gets no handler, and the preview then can't be opened
    // from there.
    if (hs.share)
        hs.share->onClick.add([&shot] { shot.shareScreen(); });
}
} // namespace

void buildShareScreens(Scene& s, HighScore& hs) {
    using namespace names::object;
    GameObject& overlay = *s.findAny(Canvas_Overlay);
    // Made before the widgets, since their click handlers keep a reference to this component and
    // need it for as long as they can be clicked.
    auto& shot = s.create(Screenshot).addComponent<screenshot>();

    captureButton(s, shot);
    sharePreview(s, overlay, shot, hs);

    // The notice hangs from the overlay and not from the preview panel, so it can still show once
    // that panel is hidden.
    Text& notice = label(s, {.parent = &overlay,
                             .name = ShareNotice,
                             .text = "",
                             .at = {0.5f, 0.04f},
                             .size = {1800, 60},
                             .fontSize = 36,
                             .color = kSoft});
    // Only the text component is switched off; its object stays active, so enabling the component
    // is enough to show the line.
    notice.setEnabled(false);
    shot.notice = &notice;
}

} // namespace tessaro::content
