/*
 * Builds the question asked before the game quits: a veil over the main canvas with a box, QUIT
 * and CANCEL. It starts hidden, and the menu's back control is set to open it. CANCEL hides it
 * again, while QUIT logs the choice and asks the runtime to stop.
 */
#include "content/quit_screen.hpp"

#include "content/builders.hpp"
#include "content/look.hpp"
#include "foundations/names.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/ui/ui_navigation.hpp"

namespace tessaro::content {

namespace {}

// Call it once the main canvas and the menu with its ScreenControls exist: both are looked up
// here, and the link from the menu is made only at this time.
void buildQuitConfirm(Scene& s) {
    using namespace names::object;
    GameObject& root = *s.findAny(Canvas_Principale);
    GameObject* menu = s.findAny(HUD_Principale);
    GameObject& veil = screenPanel(s, &root, QuitConfirm, kShade, kColumn);
    // At 1100 the box would be wider than the 1080 column, so in portrait it takes 960, leaving 60
    // on each side.
    GameObject& box = panel(s, {.parent = &veil,
                                .name = "Quit box",
                                .size = {1100, 460},
                                .portrait = portraitAt({.size = {960, 460}}),
                                .color = kDialog});
    label(s, {.parent = &box,
              .name = "Quit question",
              .text = "QUIT TESSARO?",
              .at = {0.5f, 0.72f},
              .size = {900, 130},
              .fontSize = 84,
              .color = kSoft,
              .bold = true});
    Button& quit = button(s, {.parent = &box,
                              .name = QuitYes,
                              .caption = "QUIT",
                              .at = {0.28f, 0.27f},
                              .size = {340, 110},
                              .color = kWarn});
    Button& cancel = button(s, {.parent = &box,
                                .name = QuitNo,
                                .caption = "CANCEL",
                                .at = {0.72f, 0.27f},
                                .size = {340, 110},
                                .color = kSoft});
    // The question is itself the second thought: confirm quits, back keeps playing.
    controls(veil, {.defaultButton = &quit, .backButton = &cancel});
    veil.setActive(false);
    // The handlers outlive this function, so they capture plain pointers by value.
    GameObject* question = &veil;
    cancel.onClick.add([question] { question->setActive(false); });
    Runtime* rt = &s.runtime();
    quit.onClick.add([rt] {
        rt->log().info("quit from the menu");
        rt->requestQuit();
    });
    if (auto* menuControls = menu ? menu->getComponent<ScreenControls>() : nullptr)
        menuControls->backOpens = &veil;
}

} // namespace tessaro::content
