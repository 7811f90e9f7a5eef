#pragma once
// The real "SampleScene" on Bullet physics, a memory store and scripted input, for whole-game tests.
#include <functional>
#include <map>
#include <string>

#include "content/sample_scene.hpp"
#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "platform/headless/fixed_calendar.hpp"
#include "platform/headless/headless_video.hpp"
#include "platform/headless/memory_preferences_storage.hpp"
#include "platform/headless/recording_notifications.hpp"
#include "platform/input_events.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/ui/ui_layout.hpp"
#include "run/cam.hpp"
#include "run/deplacemennt.hpp"
#include "tests/support/capture_log.hpp"

namespace tessaro::test {

// Whose store the game starts from: a returning player's (the steering direction chosen, the tutorial
// done) or a fresh installation's (the direction screen and the tutorial come first).
enum class Player { Returning, New };

struct GameFixture {
    // screen: what a capture reads (none: headless, no capture); settings: the build's and the command
    // line's (--dev-tools).
    explicit GameFixture(VideoOutcome outcome = VideoOutcome::NeverLoads, uint64_t seed = 1,
                         Player who = Player::Returning, ScreenReader* screen = nullptr,
                         AppSettings settings = {})
        : video(outcome, 5), rt(services(seed, screen, std::move(settings))) {
        if (who == Player::Returning) {
            prefs.setInt(keys::reverse, 1);
            prefs.setInt(keys::Tuto, 1);
        }
        content::registerScenes(rt);
        rt.loadScene(names::SampleScene);
    }
    // A launch over the store an earlier session left: the scene is loaded (its load steps have run),
    // no frame played yet.
    explicit GameFixture(const std::map<std::string, PrefValue, std::less<>>& saved, uint64_t seed = 1)
        : storage(savedStorage(saved)), video(VideoOutcome::NeverLoads, 5), rt(services(seed)) {
        content::registerScenes(rt);
        rt.loadScene(names::SampleScene);
    }
    static MemoryPreferencesStorage savedStorage(const std::map<std::string, PrefValue, std::less<>>& saved) {
        MemoryPreferencesStorage s;
        s.saved = saved;
        return s;
    }
    Runtime::Services services(uint64_t seed, ScreenReader* screen = nullptr, AppSettings settings = {}) {
        Runtime::Services s;
        s.settings = std::move(settings);
        s.screen = screen;
        s.prefs = &prefs;
        s.input = &input;
        s.video = &video;
        s.physics = [] { return makeBulletPhysicsWorld(); };
        s.calendar = &calendar;
        s.notifications = &notifications;
        s.seed = seed;
        return s;
    }
    // The game in a window of that size (presses land where its layout puts the controls).
    void useWindow(float w, float h) {
        window = {w, h};
        rt.input().setScreenSize(static_cast<int>(w), static_cast<int>(h));
    }
    Deplacemennt& player() { return *content::player(rt.scene()); }
    Cam& cam() { return *content::camera(rt.scene()); }
    int64_t frame() const { return rt.time().frameCount(); }
    // Presses a button (or flips a toggle) through a real touch (it must be visible).
    void press(const char* buttonName) {
        GameObject* o = rt.scene().find(buttonName);
        ASSERT_NE(o, nullptr) << buttonName;
        auto* b = o->getComponent<Widget>();
        ASSERT_NE(b, nullptr) << buttonName;
        press(*b);
    }
    void press(const Widget& b) {
        ASSERT_TRUE(widgetVisible(b)) << b.gameObject().name();
        Vec2 at = widgetRect(b, window.x, window.y).center();
        input.push({frame() + 1, InputEvent::Kind::TouchBegan, {}, 0, at});
        input.push({frame() + 2, InputEvent::Kind::TouchEnded, {}, 0, at});
        rt.runFrames(2);
    }
    // A key pressed in the next frame and let go in the one after, as SDL names it ("return", "escape").
    void tapKey(const char* key) {
        input.push({frame() + 1, InputEvent::Kind::KeyDown, key, 0, {}});
        input.push({frame() + 2, InputEvent::Kind::KeyUp, key, 0, {}});
        rt.runFrames(2);
    }
    void holdKey(const char* key, bool down) {
        input.push({frame() + 1, down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, key, 0, {}});
        rt.frame();
    }
    // Presses a slider or a scrollbar where it takes that value (0 to 1 of its range).
    void pressAt(const char* name, float value) {
        GameObject* o = rt.scene().find(name);
        ASSERT_NE(o, nullptr) << name;
        auto* w = o->getComponent<Widget>();
        ASSERT_TRUE(w && widgetVisible(*w)) << name;
        Vec2 at = pressPointFor(*w, value, window.x, window.y);
        input.push({frame() + 1, InputEvent::Kind::TouchBegan, {}, 0, at});
        input.push({frame() + 2, InputEvent::Kind::TouchEnded, {}, 0, at});
        rt.runFrames(2);
    }
    // Runs frames until the condition holds (at most `limit` frames); returns whether it held.
    bool runUntil(const std::function<bool()>& done, int limit = 20000) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            rt.frame();
        }
        return done();
    }
    void startRun() {
        press(names::object::Play);
        ASSERT_TRUE(runUntil([&] { return player().Strt; }, 1000));
    }

    MemoryPreferencesStorage storage;
    Preferences prefs{&storage};
    FixedCalendar calendar; // the local time the game sees: stands still until a test moves it
    RecordingNotifications notifications;
    EventInput input;
    Vec2 window{1920, 1080}; // the headless input's screen, unless useWindow says otherwise
    HeadlessRewardedVideoService video;
    Runtime rt;
    CaptureLog log{rt.log()};
};

} // namespace tessaro::test
