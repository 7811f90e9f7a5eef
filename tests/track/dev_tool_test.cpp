// The developer's colour tool in the real scene: only where it is asked for; a part's colour loaded into
// the picker and changed only by an edit of the picker (a theme applied meanwhile stays); the wallet set
// from a checked number.
#include <gtest/gtest.h>

#include "content/sample_scene.hpp"
#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "platform/headless/memory_preferences_storage.hpp"
#include "platform/runtime/runtime.hpp"
#include "tests/support/capture_log.hpp"
#include "track/changement_decore.hpp"
#include "track/dev.hpp"

using namespace tessaro;

namespace {

struct DevTool : ::testing::Test {
    MemoryPreferencesStorage storage;
    Preferences prefs{&storage};
    std::unique_ptr<Runtime> rt;
    Dev* dev = nullptr;

    void load(bool devTools) {
        // A returning player with a pseudo: nothing covers the menu.
        prefs.setInt(keys::Tuto, 1);
        prefs.setInt(keys::reverse, 1);
        prefs.setString(keys::Name, "runner01");
        Runtime::Services s;
        s.prefs = &prefs;
        s.settings.devTools = devTools;
        rt = std::make_unique<Runtime>(s);
        content::registerScenes(*rt);
        ASSERT_TRUE(rt->loadScene(names::SampleScene));
        rt->frame();
        GameObject* screen = rt->scene().findAny(names::object::HUD_Dev);
        dev = screen ? screen->getComponent<Dev>() : nullptr;
        if (GameObject* open = rt->scene().findAny(names::object::DevButton)) {
            open->getComponent<Button>()->click(); // the menu's DEV entry: the screen and its tool come
            rt->frame();
        }
    }
    Changement_decore& decor() {
        return *rt->scene().findAny(names::object::Decor)->getComponent<Changement_decore>();
    }
};

TEST_F(DevTool, OnlyADeveloperBuildOrDevToolsHasIt) {
    load(false);
    EXPECT_EQ(rt->scene().findAny(names::object::DevButton), nullptr);
    load(true);
    ASSERT_NE(dev, nullptr);
    EXPECT_NE(rt->scene().findAny(names::object::DevButton), nullptr);
}

TEST_F(DevTool, ThePickerStartsFromThePartAndOnlyItsEditsChangeThePart) {
    load(true);
    ASSERT_NE(dev, nullptr);
    Color sky = dev->CameraComp->backgroundColor;
    dev->ChangeSky();
    EXPECT_EQ(dev->Changement, 5);
    Color loaded = dev->colorPicker->color();
    EXPECT_NEAR(loaded.r, sky.r, 1e-4);
    EXPECT_NEAR(loaded.b, sky.b, 1e-4);
    rt->runFrames(5);
    EXPECT_EQ(dev->CameraComp->backgroundColor, sky); // not until the picker is edited
    dev->colorPicker->pressAt(0.2f, 0.3f, false);
    rt->frame();
    EXPECT_EQ(dev->CameraComp->backgroundColor, dev->colorPicker->color());

    dev->ChangeGround();
    dev->colorPicker->pressAt(0.7f, 0.8f, false);
    rt->frame();
    EXPECT_EQ(dev->Ground->color, dev->colorPicker->color());
    // A theme applied afterwards keeps its colours: the picker was not touched again.
    decor().ChangeDécorMaterial(2);
    Color themed = dev->Ground->color;
    EXPECT_NE(themed, dev->colorPicker->color());
    rt->runFrames(10);
    EXPECT_EQ(dev->Ground->color, themed);
}

TEST_F(DevTool, TheWalletTakesAWholeNumberAndNothingElse) {
    load(true);
    ASSERT_NE(dev, nullptr);
    test::CaptureLog log{rt->log()};
    prefs.setInt(keys::Coin, 40);
    for (const char* bad : {"", "12a", "1.5", "99999999999", "-5", " 7"}) {
        dev->inputField->setTextWithoutNotify(bad);
        dev->ChangeEmeraude();
        EXPECT_EQ(prefs.getInt(keys::Coin), 40) << bad;
    }
    EXPECT_TRUE(log.contains("not a wallet"));
    dev->inputField->setTextWithoutNotify("2147483647");
    dev->ChangeEmeraude();
    EXPECT_EQ(prefs.getInt(keys::Coin), 2147483647);
    EXPECT_TRUE(log.has("Ici ca ce passe par ici"));
}

} // namespace
