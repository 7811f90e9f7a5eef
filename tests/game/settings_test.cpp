// The settings screen in the whole game, through real presses: each setting is written at once and
// changes the run; the volumes; erasing all progress; the music.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "foundations/keys.hpp"
#include "platform/audio.hpp"
#include "platform/headless/recording_audio.hpp"
#include "tests/game/game_fixture.hpp"

using namespace tessaro;
using test::GameFixture;

namespace {

struct Settings : ::testing::Test {
    GameFixture g;
    RecordingAudio& audio = static_cast<RecordingAudio&>(g.rt.audio());

    void SetUp() override { open(); }
    void open() {
        g.rt.runFrames(3);
        if (GameObject* prompt = g.rt.scene().find(names::object::Pseudo))
            prompt->setActive(false); // no pseudo yet: its prompt covers the menu
        g.press(names::object::SettingsButton);
        ASSERT_TRUE(g.runUntil([&] { return shown(names::object::HUD_Settings); }, 200));
    }
    bool shown(const char* name) {
        GameObject* o = g.rt.scene().findAny(name);
        return o && o->activeInHierarchy();
    }
    template <class T> T& widget(const char* name) { return *g.rt.scene().findAny(name)->getComponent<T>(); }
    std::string sensitivityText() { return widget<Text>("textSensivity").text; }
    void back() { g.press((std::string(names::object::HUD_Settings) + " back").c_str()); }
};

TEST_F(Settings, TheScrollbarWritesTheSensitivityAtOnceAndShowsIt) {
    struct Case {
        float at;
        float stored;
        const char* shown;
    };
    for (Case c : {Case{0.3f, 2.5f, "2.5"}, Case{0, 1, "1"}, Case{1, 6, "6"}, Case{0.56f, 3.8f, "3.8"}}) {
        g.pressAt(names::object::Sensitivity, c.at);
        EXPECT_EQ(g.prefs.getFloat(keys::sensivity), c.stored) << c.at;
        EXPECT_EQ(sensitivityText(), c.shown) << c.at;
    }
    // The value in the store puts the scrollbar back where it belongs when the screen opens.
    g.prefs.setFloat(keys::sensivity, 2.5f);
    back();
    g.rt.runFrames(100);
    g.press(names::object::SettingsButton);
    EXPECT_FLOAT_EQ(widget<Scrollbar>(names::object::Sensitivity).value(), 0.3f);
    EXPECT_EQ(sensitivityText(), "2.5");
    // The run takes it at its start.
    back();
    g.rt.runFrames(100);
    g.startRun();
    EXPECT_EQ(g.player().sensivity, 2.5f);
}

TEST_F(Settings, TogglesWriteAtOnceAndTheRunFollowsThem) {
    g.press(names::object::SettingsSound);
    EXPECT_EQ(g.prefs.getInt(keys::Mute, -1), 0);
    EXPECT_EQ(audio.listenerVolume(), 0.f); // silent at once, not at the next scene
    g.press(names::object::HoldToPlay);
    EXPECT_EQ(g.prefs.getInt(keys::offfingers), 1);
    g.press(names::object::InvertedSteering);
    EXPECT_EQ(g.prefs.getInt(keys::reverse), 2);
    back();
    g.rt.runFrames(100);
    g.startRun();
    Deplacemennt& p = g.player();
    // Hold-to-play: no finger on the screen, no game.
    g.rt.runFrames(5);
    EXPECT_TRUE(p.holdtoplay);
    EXPECT_EQ(g.rt.time().timeScale(), 0.f);
    EXPECT_TRUE(shown(names::object::ScreenPause));
    // Inverted: a finger moving right pushes the cube towards +z.
    float z = p.transform().position().z;
    g.input.push({g.frame() + 1, InputEvent::Kind::TouchBegan, {}, 0, {800, 300}});
    for (int i = 2; i < 12; ++i)
        g.input.push({g.frame() + i, InputEvent::Kind::TouchMoved, {}, 0, {800.f + 15.f * i, 300}});
    g.rt.runFrames(14);
    EXPECT_EQ(g.rt.time().timeScale(), 1.f);
    EXPECT_GT(p.transform().position().z, z + 0.5f);
}

TEST_F(Settings, TheTogglesShowTheStoreWhenTheScreenOpens) {
    back();
    g.prefs.setInt(keys::Mute, 5);
    g.prefs.setInt(keys::offfingers, 1);
    g.prefs.deleteKey(keys::reverse);
    widget<Toggle>(names::object::InvertedSteering).setIsOnWithoutNotify(true);
    g.rt.runFrames(100);
    g.press(names::object::SettingsButton);
    EXPECT_TRUE(widget<Toggle>(names::object::SettingsSound).isOn());
    EXPECT_TRUE(widget<Toggle>(names::object::HoldToPlay).isOn());
    EXPECT_TRUE(
        widget<Toggle>(names::object::InvertedSteering).isOn()); // no direction stored: left as it was
    EXPECT_FALSE(g.prefs.hasKey(keys::reverse));
    g.prefs.setInt(keys::Mute, 0);
    g.prefs.setInt(keys::reverse, 1);
    back();
    g.rt.runFrames(100);
    g.press(names::object::SettingsButton);
    EXPECT_FALSE(widget<Toggle>(names::object::SettingsSound).isOn());
    EXPECT_FALSE(widget<Toggle>(names::object::InvertedSteering).isOn());
}

TEST_F(Settings, VolumeSlidersSetTheirChannelAndTheNextSceneStartsThere) {
    g.pressAt(names::object::MusicVolume, 0.25f);
    g.pressAt(names::object::EffectsVolume, 0.5f);
    EXPECT_NEAR(audio.channelVolume(AudioChannel::Music), 0.25f, 1e-3);
    EXPECT_NEAR(audio.channelVolume(AudioChannel::Effects), 0.5f, 1e-3);
    EXPECT_NEAR(g.prefs.getFloat(keys::MusicVolume), 0.25f, 1e-3);
    audio.setChannelVolume(AudioChannel::Music, 1);
    g.rt.loadSceneAsync(names::SampleScene);
    g.rt.runFrames(2);
    EXPECT_NEAR(audio.channelVolume(AudioChannel::Music), 0.25f, 1e-3);
    EXPECT_NEAR(widget<Slider>(names::object::MusicVolume).value(), 0.25f, 1e-3);
}

// The whole screen by the keyboard alone, then by a gamepad alone (its d-pad, then its stick): opened
// from the menu, every setting reached, the sensitivity and the volumes moved by Left and Right, the
// toggles switched by confirm (Return and Space, or A), and back to the menu.
TEST(SettingsByKeys, EverySettingIsReachedMovedAndSwitchedByTheKeyboardOrAGamepadAlone) {
    struct Device {
        const char* name;
        const char *next, *left, *right, *confirm, *confirmAgain, *back;
    } devices[] = {
        {"keyboard", "tab", "left", "right", "return", "space", "escape"},
        {"gamepad's d-pad", "pad_rb", "pad_left", "pad_right", "pad_a", "pad_a", "pad_b"},
        {"gamepad's stick", "pad_rb", "stick_left", "stick_right", "pad_a", "pad_a", "pad_b"},
    };
    for (const Device& d : devices) {
        SCOPED_TRACE(d.name);
        GameFixture g;
        g.rt.runFrames(3);
        auto focused = [&]() -> std::string {
            GameObject* o = g.rt.scene().get(g.rt.navigation().focused());
            return o ? o->name() : "";
        };
        auto focusOn = [&](const char* name) {
            for (int i = 0; i < 30 && focused() != name; ++i)
                g.tapKey(d.next);
            ASSERT_EQ(focused(), name);
        };
        auto shown = [&](const char* name) {
            GameObject* o = g.rt.scene().findAny(name);
            return o && o->activeInHierarchy();
        };
        focusOn(names::object::SettingsButton);
        g.tapKey(d.confirm);
        ASSERT_TRUE(g.runUntil([&] { return shown(names::object::HUD_Settings); }, 200));
        g.rt.runFrames(60);

        std::set<std::string> reached;
        for (int i = 0; i < 12; ++i) {
            g.tapKey(d.next);
            reached.insert(focused());
        }
        for (const char* control :
             {names::object::Sensitivity, names::object::SettingsSound, names::object::HoldToPlay,
              names::object::InvertedSteering, names::object::ShowFps, names::object::MusicVolume,
              names::object::EffectsVolume, names::object::EraseProgress, "HUD_Settings back"})
            EXPECT_TRUE(reached.count(control)) << control << " is never reached";

        focusOn(names::object::Sensitivity);
        const float sensitivity = g.prefs.getFloat(keys::sensivity);
        g.tapKey(d.right);
        EXPECT_NEAR(g.prefs.getFloat(keys::sensivity), sensitivity + 0.1f, 1e-4);
        g.tapKey(d.left);
        g.tapKey(d.left);
        EXPECT_NEAR(g.prefs.getFloat(keys::sensivity), sensitivity - 0.1f, 1e-4);
        EXPECT_EQ(focused(), names::object::Sensitivity); // Left and Right move the bar, not the focus
        focusOn(names::object::MusicVolume);
        g.tapKey(d.left);
        EXPECT_NEAR(g.prefs.getFloat(keys::MusicVolume, 1), 0.9f, 1e-4);

        focusOn(names::object::SettingsSound);
        g.tapKey(d.confirm);
        EXPECT_EQ(g.prefs.getInt(keys::Mute, -1), 0);
        g.tapKey(d.confirmAgain);
        EXPECT_EQ(g.prefs.getInt(keys::Mute, -1), 1);
        focusOn(names::object::HoldToPlay);
        g.tapKey(d.confirm);
        EXPECT_EQ(g.prefs.getInt(keys::offfingers), 1);
        focusOn(names::object::InvertedSteering);
        g.tapKey(d.confirmAgain);
        EXPECT_EQ(g.prefs.getInt(keys::reverse), 2);
        focusOn(names::object::ShowFps);
        g.tapKey(d.confirm);
        EXPECT_EQ(g.prefs.getInt(keys::ShowFps), 1);

        g.tapKey(d.back);
        EXPECT_FALSE(shown(names::object::HUD_Settings));
    }
}

// Held on, Left or Right goes on moving the bar, notch after notch, as a held key repeats.
TEST_F(Settings, AHeldArrowKeepsMovingTheSensitivity) {
    auto* bar = g.rt.scene().findAny(names::object::Sensitivity);
    for (int i = 0; i < 30 && g.rt.navigation().focused() != bar->id(); ++i)
        g.tapKey("tab");
    ASSERT_EQ(g.rt.navigation().focused(), bar->id());
    const float before = g.prefs.getFloat(keys::sensivity);
    g.holdKey("right", true);
    g.rt.runFrames(40); // under the repeat's delay: the press alone
    EXPECT_NEAR(g.prefs.getFloat(keys::sensivity), before + 0.1f, 1e-4);
    g.rt.runFrames(100); // then a notch every few frames
    g.holdKey("right", false);
    const float after = g.prefs.getFloat(keys::sensivity);
    EXPECT_GT(after, before + 0.8f);
    g.rt.runFrames(50);
    EXPECT_EQ(g.prefs.getFloat(keys::sensivity), after); // let go: it stops
}

// "FPS: NN" shows only when asked for: SHOW FPS in the settings (saved, so the next scene keeps it), or
// --dev-tools whatever the setting says.
TEST(ShowFps, TheReadoutShowsWithTheSettingOrTheDeveloperToolsOnly) {
    struct Case {
        const char* what;
        int saved; // -1: no such key yet (a first launch)
        bool devTools;
        bool shown;
    } cases[] = {
        {"a first launch", -1, false, false},
        {"switched off", 0, false, false},
        {"switched on", 1, false, true},
        {"--dev-tools on a first launch", -1, true, true},
        {"--dev-tools, switched off", 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppSettings settings;
        settings.devTools = c.devTools;
        GameFixture g{VideoOutcome::NeverLoads, 1, test::Player::Returning, nullptr, settings};
        if (c.saved >= 0)
            g.prefs.setInt(keys::ShowFps, c.saved);
        g.rt.loadSceneAsync(names::SampleScene);
        g.rt.runFrames(5);
        Text& fps = *g.player().Fps;
        EXPECT_EQ(widgetVisible(fps), c.shown);
        EXPECT_EQ(fps.text, "FPS: 100"); // kept up to date either way
        g.startRun();
        EXPECT_EQ(widgetVisible(fps), c.shown); // the run's screen too
    }
}

TEST_F(Settings, ShowFpsSwitchesTheReadoutAtOnceAndTheNextSceneKeepsIt) {
    Text* fps = g.player().Fps;
    EXPECT_FALSE(widget<Toggle>(names::object::ShowFps).isOn());
    g.press(names::object::ShowFps);
    EXPECT_EQ(g.prefs.getInt(keys::ShowFps), 1);
    EXPECT_TRUE(widgetVisible(*fps));
    g.rt.loadSceneAsync(names::SampleScene);
    g.rt.runFrames(3);
    EXPECT_TRUE(widgetVisible(*g.player().Fps));
    open();
    EXPECT_TRUE(widget<Toggle>(names::object::ShowFps).isOn());
    g.press(names::object::ShowFps);
    EXPECT_EQ(g.prefs.getInt(keys::ShowFps, -1), 0);
    EXPECT_FALSE(widgetVisible(*g.player().Fps));
}

TEST_F(Settings, ButtonsAndTogglesClick) {
    size_t before = audio.played.size();
    g.press(names::object::SettingsSound);
    g.press(names::object::SettingsSound);
    ASSERT_EQ(audio.played.size(), before + 2);
    EXPECT_EQ(audio.played.back().clip, names::clip::click);
    EXPECT_EQ(audio.played.back().channel, AudioChannel::Effects);
}

TEST_F(Settings, EraseAsksThenEmptiesTheStoreAndTheNextSceneIsAFirstLaunch) {
    g.prefs.setInt(keys::Coin, 500);
    g.prefs.setInt(keys::HighScore, 80);
    g.prefs.setInt(keys::Tuto, 1);
    g.prefs.flush();
    g.press(names::object::EraseProgress);
    ASSERT_TRUE(shown(names::object::EraseConfirm));
    g.press(names::object::EraseNo); // a second thought: nothing lost
    EXPECT_FALSE(shown(names::object::EraseConfirm));
    EXPECT_EQ(g.prefs.getInt(keys::Coin), 500);

    g.press(names::object::EraseProgress);
    // The question covers the screen: a press on it where a setting lies under it flips nothing.
    int mute = g.prefs.getInt(keys::Mute, -1);
    g.press(names::object::SettingsSound);
    EXPECT_EQ(g.prefs.getInt(keys::Mute, -1), mute);
    ASSERT_TRUE(shown(names::object::EraseConfirm));
    int64_t loads = g.rt.sceneLoads();
    g.press(names::object::EraseYes);
    // Written at once, and the scene reloaded at the next frame: the erased game writes nothing back.
    EXPECT_EQ(g.storage.saved.count(std::string(keys::Coin)), 0u);
    g.rt.frame();
    EXPECT_EQ(g.rt.sceneLoads(), loads + 1);
    EXPECT_EQ(g.storage.saved.count(std::string(keys::Coin)), 0u);
    EXPECT_EQ(g.storage.saved.count(std::string(keys::HighScore)), 0u);
    EXPECT_FALSE(g.prefs.hasKey(keys::HighScore));
    EXPECT_EQ(g.prefs.getInt(keys::firstLaunch), 1); // the new scene ran the first launch
    EXPECT_EQ(g.prefs.getFloat(keys::sensivity), 2.5f);
    g.prefs.flush();
    EXPECT_EQ(g.storage.saved.count(std::string(keys::HighScore)), 0u);
}

TEST(Music, EachSceneStartsOneTrackOnTheMusicChannelAndTheOldOneStops) {
    GameFixture g;
    auto& audio = static_cast<RecordingAudio&>(g.rt.audio());
    g.rt.runFrames(2);
    ASSERT_EQ(audio.looping().size(), 1u);
    auto track = std::find_if(audio.played.begin(), audio.played.end(), [](auto& p) { return p.loop; });
    ASSERT_NE(track, audio.played.end());
    EXPECT_EQ(track->channel, AudioChannel::Music);
    std::vector<std::string> tracks;
    for (int i = 0; i < 12; ++i) {
        g.rt.loadSceneAsync(names::SampleScene);
        g.rt.runFrames(2);
        ASSERT_EQ(audio.looping().size(), 1u); // the reload stopped the old track
        tracks.push_back(audio.looping()[0]);
    }
    std::sort(tracks.begin(), tracks.end());
    tracks.erase(std::unique(tracks.begin(), tracks.end()), tracks.end());
    EXPECT_EQ(tracks.size(), 3u); // drawn at random: every track comes up
}

} // namespace
