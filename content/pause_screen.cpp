#include "content/pause_screen.hpp"

#include "content/builders.hpp"
#include "content/palette.hpp"
#include "foundations/names.hpp"
#include "platform/key_bindings.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/ui/ui_navigation.hpp"
#include "run/deplacemennt.hpp"
#include "run/pause_menu.hpp"
#include "run/sortie_de_pause.hpp"

namespace tessaro::content {

void buildPauseScreens(Scene& s, GameObject& root, GameObject& overlay, Deplacemennt& p) {
    using namespace names::object;
    GameObject& pause = screenPanel(s, &overlay, Hud_Pause, kShade, {1080, 1920}); // a column
    p.Hud_Pause = &pause;
    label(s, &pause, "Pause title", "PAUSE", {{0.5f, 0.72f}, {0, 0}, {800, 160}}, 120, kSoft).bold = true;
    p.resumeButton = &button(s, &pause, Resume, "RESUME", {{0.5f, 0.52f}, {0, 0}, {420, 120}}, kAccent);
    controls(pause,
             {.defaultButton = p.resumeButton, .backButton = p.resumeButton, .pauseButton = p.resumeButton});
    // Leaving the run: it counts as a finished game either way.
    p.restartButton =
        &button(s, &pause, PauseRestart, "RESTART", {{0.41f, 0.39f}, {0, 0}, {280, 100}}, kSoft);
    p.homeButton = &button(s, &pause, PauseHome, "HOME", {{0.59f, 0.39f}, {0, 0}, {280, 100}}, kSoft);
    p.restartButton->rect.portrait = portraitAt({{0.28f, 0.4f}, {0, 0}, {280, 100}});
    p.homeButton->rect.portrait = portraitAt({{0.72f, 0.4f}, {0, 0}, {280, 100}});
    GameObject& soundRow = panel(s, &pause, "Pause sound row", {{0.5f, 0.26f}, {0, 0}, {420, 90}});
    label(s, &soundRow, "Pause sound caption", "SOUND", {{0.35f, 0.5f}, {0, 0}, {260, 80}}, 48, kSoft);
    Toggle& soundToggle = toggle(s, &soundRow, PauseSound, {{0.85f, 0.5f}, {0, 0}, {80, 80}}, kSoft);
    // On the overlay, which is always active: its start step sets the toggle when the scene starts.
    overlay.addComponent<PauseMenu>().sound = &soundToggle;
    pause.setActive(false);

    // The countdown's digits, over the frozen game once the pause screen has gone: white in a dark ring,
    // which reads on the pale track and sky as on the dark obstacles and the night theme's ground. Its
    // component stays on an object that is never hidden: hiding an object stops its timed sequences.
    Text& digits = label(s, &overlay, stopPause, "", {{0.5f, 0.55f}, {0, 0}, {600, 400}}, 300, kSoft);
    digits.bold = true;
    digits.outline = kInk;
    digits.outlineWidth = 12;
    digits.setEnabled(false);
    auto& countdown = overlay.addComponent<sortieDePause>();
    countdown.stopPause = &digits;
    countdown.Basique = p.Canvas_Principale;
    countdown.Player = &p;
    p.sortieDePause = &countdown;

    GameObject& holdPause = screenPanel(s, &root, ScreenPause, {0.08f, 0.09f, 0.14f, 0.35f});
    Text& hold = label(s, &holdPause, "Hold hint", "KEEP A FINGER ON THE SCREEN",
                       {{0.5f, 0.5f}, {0, 0}, {1400, 100}}, 64, kSoft);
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

} // namespace tessaro::content
