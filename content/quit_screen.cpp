#include "content/quit_screen.hpp"

#include "content/builders.hpp"
#include "content/palette.hpp"
#include "foundations/names.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/ui/ui_navigation.hpp"

namespace tessaro::content {

namespace {
constexpr Color kWarn = Color::rgb8(220, 60, 60);
}

void buildQuitConfirm(Scene& s) {
    using namespace names::object;
    GameObject& root = *s.findAny(Canvas_Principale);
    GameObject* menu = s.findAny(HUD_Principale);
    GameObject& veil = screenPanel(s, &root, QuitConfirm, kShade, {1080, 1920});
    GameObject& box = panel(s, &veil, "Quit box", {{0.5f, 0.5f}, {0, 0}, {1100, 460}}, kDialog);
    box.getComponent<Widget>()->rect.portrait = portraitAt({{0.5f, 0.5f}, {0, 0}, {960, 460}});
    label(s, &box, "Quit question", "QUIT TESSARO?", {{0.5f, 0.72f}, {0, 0}, {900, 130}}, 84, kSoft).bold =
        true;
    Button& quit = button(s, &box, QuitYes, "QUIT", {{0.28f, 0.27f}, {0, 0}, {340, 110}}, kWarn);
    Button& cancel = button(s, &box, QuitNo, "CANCEL", {{0.72f, 0.27f}, {0, 0}, {340, 110}}, kSoft);
    // The question is itself the second thought: confirm quits, back keeps playing.
    controls(veil, {.defaultButton = &quit, .backButton = &cancel});
    veil.setActive(false);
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
