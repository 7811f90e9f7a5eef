// The bot's answers to the game's own screens: the settings it was asked to set, and the finger that
// hold-to-play wants on the screen. Every answer is a touch, so a recording replays it.
#include <cmath>

#include "apps/tessaro/bot_input.hpp"
#include "foundations/names.hpp"
#include "platform/ui_layout.hpp"
#include "platform/widgets.hpp"

namespace tessaro::app {

namespace {
constexpr int kHoldFinger = 7; // apart from the taps' finger 0
} // namespace

bool BotInput::tapWidget(int64_t frame, const Widget* w, float sw, float sh) {
    if (!w || !widgetVisible(*w))
        return false;
    tap(frame, widgetRect(*w, sw, sh).center());
    return true;
}

void BotInput::holdFinger(int64_t frame, bool on, float sw, float sh) {
    if (on == fingerHeld_)
        return;
    fingerHeld_ = on;
    // Low in the middle of the screen, where no control of a run lies.
    Vec2 at{sw * 0.5f, sh * 0.35f};
    push({frame, on ? InputEvent::Kind::TouchBegan : InputEvent::Kind::TouchEnded, {}, kHoldFinger, at});
}

// Opens the settings screen from the main menu, sets each requested setting with its own control (only
// the toggles that need flipping), and goes back; the start control waits until then.
bool BotInput::applySettings(int64_t frame, float sw, float sh) {
    if (!settingsPending())
        return false;
    Scene& scene = rt_.scene();
    GameObject* screen = scene.findAny(names::object::HUD_Settings);
    if (!screen || !screen->activeInHierarchy())
        return tapWidget(frame, findWidget(scene, names::object::SettingsButton), sw, sh);
    const SettingsRequest& want = config_.settings;
    auto toggleTo = [&](const char* name, std::optional<bool> on) {
        auto* t = dynamic_cast<Toggle*>(findWidget(scene, name));
        return on && t && t->isOn() != *on && tapWidget(frame, t, sw, sh);
    };
    while (settingsStep_ < 5) {
        int step = settingsStep_++;
        bool acted = false;
        if (step == 0 && want.sensivity) {
            if (Widget* bar = findWidget(scene, names::object::Sensitivity); bar && widgetVisible(*bar)) {
                tap(frame, pressPointFor(*bar, (*want.sensivity - 1) / 5, sw, sh));
                acted = true;
            }
        } else if (step == 1) {
            acted = toggleTo(names::object::SettingsSound, want.sound);
        } else if (step == 2) {
            acted = toggleTo(names::object::HoldToPlay, want.pausefinger);
        } else if (step == 3 && want.reverse) {
            acted = toggleTo(names::object::InvertedSteering, *want.reverse == 2);
        } else if (step == 4) {
            settingsDone_ = true;
            startDeferred_ = config_.pressStartOnce || config_.pressStartEachScene;
            std::string back = std::string(names::object::HUD_Settings) + " back";
            acted = tapWidget(frame, findWidget(scene, back), sw, sh);
        }
        if (acted)
            return true;
    }
    return false;
}

} // namespace tessaro::app
