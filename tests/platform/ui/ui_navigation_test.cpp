// The keyboard on hand-made screens: which screen answers, and what confirm does to each kind of widget.
#include <gtest/gtest.h>

#include "platform/input_events.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/ui/widgets.hpp"

using namespace tessaro;

namespace {

struct Screens : ::testing::Test {
    EventInput keys;
    Runtime rt{services()};
    Runtime::Services services() {
        Runtime::Services s;
        s.input = &keys;
        return s;
    }
    void load(std::function<void(Scene&)> build) {
        rt.registerScene("T", std::move(build));
        rt.loadScene("T");
        rt.frame();
    }
    static GameObject& canvas(Scene& s, const char* name, int order) {
        GameObject& o = s.create(name);
        o.addComponent<Canvas>().sortOrder = order;
        return o;
    }
    static GameObject& screen(Scene& s, GameObject& parent, const char* name) {
        GameObject& o = s.create(name, &parent);
        o.addComponent<Panel>().rect.size = {1920, 1080};
        return o;
    }
    template <class T> static T& widget(Scene& s, GameObject& parent, const char* name, Vec2 offset) {
        T& w = s.create(name, &parent).addComponent<T>();
        w.rect.offset = offset;
        return w;
    }
    void tap(const char* key) {
        keys.push({rt.time().frameCount() + 1, InputEvent::Kind::KeyDown, key, 0, {}});
        keys.push({rt.time().frameCount() + 2, InputEvent::Kind::KeyUp, key, 0, {}});
        rt.runFrames(2);
    }
    std::string focused() {
        GameObject* o = rt.scene().get(rt.navigation().focused());
        return o ? o->name() : "";
    }
};

TEST_F(Screens, TheScreenOnTopThatOffersSomethingAnswers) {
    int pressed = 0;
    GameObject* faded = nullptr;
    GameObject* innerScreen = nullptr;
    load([&](Scene& s) {
        GameObject& main = canvas(s, "main", 0);
        GameObject& menu = screen(s, main, "menu");
        Button& play = widget<Button>(s, menu, "play", {0, 0});
        play.onClick.add([&] { pressed = 1; });
        menu.addComponent<ScreenControls>().defaultButton = &play;
        // Nested in the menu, with its own controls: it answers for its button, the menu does not.
        GameObject& inner = screen(s, menu, "inner");
        widget<Button>(s, inner, "inner button", {0, -300});
        inner.addComponent<ScreenControls>();
        innerScreen = &inner;
        // Built later, but nothing to press on it.
        screen(s, main, "hud").addComponent<ScreenControls>();
        // On a higher canvas, but faded out.
        GameObject& over = canvas(s, "overlay", 1);
        faded = &screen(s, over, "faded");
        Button& other = widget<Button>(s, *faded, "other", {0, 0});
        other.onClick.add([&] { pressed = 2; });
        faded->addComponent<ScreenControls>().defaultButton = &other;
        faded->getComponent<Widget>()->alpha = 0;
    });
    tap("tab");
    EXPECT_EQ(focused(), "inner button");
    innerScreen->setActive(false);
    rt.frame();
    EXPECT_EQ(focused(), "play"); // the focus moves on to the screen that answers now, on its default
    tap("down");
    EXPECT_EQ(focused(), "play"); // nothing else on the menu
    tap("return");
    EXPECT_EQ(pressed, 1);
    faded->getComponent<Widget>()->alpha = 1; // the overlay shows: it answers now
    tap("return");
    EXPECT_EQ(pressed, 2);
}

TEST_F(Screens, ConfirmFlipsAToggleEditsAFieldAndTheArrowsMoveASlider) {
    Toggle* toggle = nullptr;
    Slider* slider = nullptr;
    InputField* field = nullptr;
    InputField* second = nullptr;
    load([&](Scene& s) {
        GameObject& main = canvas(s, "main", 0);
        GameObject& settings = screen(s, main, "settings");
        settings.addComponent<ScreenControls>();
        toggle = &widget<Toggle>(s, settings, "toggle", {0, 200});
        slider = &widget<Slider>(s, settings, "slider", {0, 0});
        field = &widget<InputField>(s, settings, "field", {0, -200});
        second = &widget<InputField>(s, settings, "second", {0, -400}); // two fields: none takes typing
    });
    EXPECT_FALSE(field->focused || second->focused);
    tap("tab"); // shows on the first one in reading order
    EXPECT_EQ(focused(), "toggle");
    tap("space");
    EXPECT_TRUE(toggle->isOn());
    tap("down");
    EXPECT_EQ(focused(), "slider");
    tap("right");
    tap("right");
    EXPECT_NEAR(slider->value(), 0.2f, 1e-5f);
    tap("left");
    EXPECT_NEAR(slider->value(), 0.1f, 1e-5f);
    tap("down");
    EXPECT_EQ(focused(), "field");
    tap("return");
    EXPECT_TRUE(field->focused);
    keys.push({rt.time().frameCount() + 1, InputEvent::Kind::Text, "ok", 0, {}});
    rt.frame();
    EXPECT_EQ(field->text(), "ok");
}

} // namespace
