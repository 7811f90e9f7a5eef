// Two panels up at once (the pseudo prompt, and the daily reward over it): every press, by the pointer,
// a finger, the keyboard or the gamepad, goes to the panel drawn on top, never to one under its veil.
#include <gtest/gtest.h>

#include <functional>

#include "foundations/names.hpp"
#include "tests/game/game_fixture.hpp"

using namespace tessaro;
using test::GameFixture;

namespace {

struct BothPanels {
    GameFixture g;
    GameObject* prompt = g.rt.scene().findAny(names::object::Pseudo);
    GameObject* daily = g.rt.scene().findAny(names::object::PanelDailyRecompense);
    Widget* later = g.rt.scene().findAny(names::object::PseudoLater)->getComponent<Widget>();
    BothPanels() {
        g.rt.runFrames(3);
        prompt->setActive(true);
        daily->setActive(true);
        g.rt.runFrames(2);
    }
    // The prompt's LATER hides it; nothing else here does.
    bool laterPressed() const { return !prompt->activeSelf(); }
};

TEST(ModalPanels, OnlyThePanelOnTopTakesThePressesWhenTwoShow) {
    struct Case {
        const char* how;
        std::function<void(BothPanels&)> press;
    } cases[] = {
        {"a tap on LATER, under the daily panel", [](BothPanels& b) { b.g.press(*b.later); }},
        {"a tap and a drag off it",
         [](BothPanels& b) {
             Vec2 at = widgetRect(*b.later, 1920, 1080).center();
             b.g.input.push({b.g.frame() + 1, InputEvent::Kind::TouchBegan, {}, 0, at});
             b.g.input.push({b.g.frame() + 2, InputEvent::Kind::TouchMoved, {}, 0, {at.x + 4, at.y}});
             b.g.input.push({b.g.frame() + 3, InputEvent::Kind::TouchEnded, {}, 0, {at.x + 4, at.y}});
             b.g.rt.runFrames(3);
         }},
        {"back (Escape), which LATER answers on the prompt", [](BothPanels& b) { b.g.tapKey("escape"); }},
        {"the gamepad's B", [](BothPanels& b) { b.g.tapKey("pad_b"); }},
        {"Tab to LATER, then confirm",
         [](BothPanels& b) {
             for (int i = 0; i < 4; ++i)
                 b.g.tapKey("tab");
             b.g.tapKey("return");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        BothPanels b;
        ASSERT_TRUE(widgetVisible(*b.later));
        c.press(b);
        b.g.rt.runFrames(2);
        EXPECT_FALSE(b.laterPressed());
        // While the daily panel shows, the focus stays off the prompt (confirm, or back, may have
        // closed it: then the prompt is on top and takes the focus, as it should).
        GameObject* focused = b.g.rt.scene().get(b.g.rt.navigation().focused());
        for (GameObject* o = focused; o && b.daily->activeSelf(); o = o->parent())
            EXPECT_NE(o, b.prompt) << focused->name();
    }
    // With the daily panel gone, the same tap reaches LATER.
    BothPanels b;
    b.daily->setActive(false);
    b.g.rt.frame();
    b.g.press(*b.later);
    EXPECT_TRUE(b.laterPressed());
}

} // namespace
