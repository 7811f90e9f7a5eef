#include "content/pause_screen.hpp"

#include "content/builders.hpp"
#include "content/look.hpp"
#include "foundations/names.hpp"
#include "platform/key_bindings.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/ui/ui_navigation.hpp"
#include "run/deplacemennt.hpp"
#include "run/pause_menu.hpp"
#include "run/sortie_de_pause.hpp"

namespace tessaro::content {

namespace {
// The pause screen: RESUME, RESTART and HOME, and the sound's switch.
void pauseScreen(Scene& s, GameObject& overlay, Deplacemennt& p) {
    using namespace names::object;
    GameObject& pause = screenPanel(s, &overlay, Hud_Pause, kShade, kColumn); // a column
    p.Hud_Pause = &pause;
    label(s, {.parent = &pause,
              .name = "Pause title",
              .text = "PAUSE",
              .at = {0.5f, 0.72f},
              .size = {800, 160},
              .fontSize = 120,
              .color = kSoft,
              .bold = true});
    p.resumeButton = &button(s, {.parent = &pause,
                                 .name = Resume,
                                 .caption = "RESUME",
                                 .at = {0.5f, 0.52f},
                                 .size = {420, 120},
                                 .color = kAccent});
    controls(pause,
             {.defaultButton = p.resumeButton, .backButton = p.resumeButton, .pauseButton = p.resumeButton});
    // Leaving the run: it counts as a finished game either way.
    p.restartButton = &button(s, {.parent = &pause,
                                  .name = PauseRestart,
                                  .caption = "RESTART",
                                  .at = {0.41f, 0.39f},
                                  .size = {280, 100},
                                  .portrait = portraitAt({.at = {0.28f, 0.4f}, .size = {280, 100}}),
                                  .color = kSoft});
    p.homeButton = &button(s, {.parent = &pause,
                               .name = PauseHome,
                               .caption = "HOME",
                               .at = {0.59f, 0.39f},
                               .size = {280, 100},
                               .portrait = portraitAt({.at = {0.72f, 0.4f}, .size = {280, 100}}),
                               .color = kSoft});
    GameObject& soundRow =
        panel(s, {.parent = &pause, .name = "Pause sound row", .at = {0.5f, 0.26f}, .size = {420, 90}});
    label(s, {.parent = &soundRow,
              .name = "Pause sound caption",
              .text = "SOUND",
              .at = {0.35f, 0.5f},
              .size = {260, 80},
              .fontSize = 48,
              .color = kSoft});
    Toggle& soundToggle = toggle(
        s, {.parent = &soundRow, .name = PauseSound, .at = {0.85f, 0.5f}, .size = {80, 80}, .color = kSoft});
    // On the overlay, which is always active: its start step sets the toggle when the scene starts.
    overlay.addComponent<PauseMenu>().sound = &soundToggle;
    pause.setActive(false);
}

// The countdown's digits, over the frozen game once the pause screen has gone: white in a dark ring,
// which reads on the pale track and sky as on the dark obstacles and the night theme's ground. Its
// component stays on an object that is never hidden: hiding an object stops its timed sequences.
void resumeCountdown(Scene& s, GameObject& overlay, Deplacemennt& p) {
    Text& digits = label(s, {.parent = &overlay,
                             .name = names::object::stopPause,
                             .text = "",
                             .at = {0.5f, 0.55f},
                             .size = {600, 400},
                             .fontSize = 300,
                             .color = kSoft,
                             .bold = true});
    digits.outline = kInk;
    digits.outlineWidth = 12;
    digits.setEnabled(false);
    auto& countdown = overlay.addComponent<sortieDePause>();
    countdown.stopPause = &digits;
    countdown.Basique = p.Canvas_Principale;
    countdown.Player = &p;
    p.sortieDePause = &countdown;
}

// The hint over the frozen run while hold to play waits for the finger.
void holdHint(Scene& s, GameObject& root, Deplacemennt& p) {
    GameObject& holdPause = screenPanel(s, &root, names::object::ScreenPause, {0.08f, 0.09f, 0.14f, 0.35f});
    Text& hold = label(s, {.parent = &holdPause,
                           .name = "Hold hint",
                           .text = "KEEP A FINGER ON THE SCREEN",
                           .at = {0.5f, 0.5f},
                           .size = {1400, 100},
                           .fontSize = 64,
                           .color = kSoft});
    // A player of the keys or a pad holds the key that stands for the finger: the hint names it.
    auto holding = [&](bool pad) {
        std::vector<std::string> finger = keyCaptions(s.runtime().input().bindings(), control::Finger, pad);
        return finger.empty() ? std::string() : "HOLD " + finger.front() + " (THE FINGER ON THE SCREEN)";
    };
    auto& device = hold.gameObject().addComponent<DeviceText>();
    device.label = &hold;
    device.keys = holding(false);
    device.pad = holding(true);
    holdPause.setActive(false);
    p.ScreenPause = &holdPause;
}
} // namespace

void buildPauseScreens(Scene& s, GameObject& root, GameObject& overlay, Deplacemennt& p) {
    pauseScreen(s, overlay, p);
    resumeCountdown(s, overlay, p);
    holdHint(s, root, p);
}

} // namespace tessaro::content
