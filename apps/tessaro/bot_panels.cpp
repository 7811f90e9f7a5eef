// The bot's answers to the game's own screens: the settings it was asked to set, and the finger that
// hold-to-play wants on the screen. Every answer is a touch, so a recording replays it.
#include <cmath>

#include "apps/tessaro/bot_input.hpp"
#include "content/sample_scene.hpp"
#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/widgets.hpp"
#include "run/deplacemennt.hpp"
#include "run/tutoriel.hpp"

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

void BotInput::swipe(int64_t frame, int dir, float sw, float sh, int moves) {
    if (fingerHeld_) {
        holdFinger(frame, false, sw, sh);
        ++frame;
    }
    Vec2 at{sw * 0.5f, sh * 0.3f};
    lastTapFrame_ = frame;
    push({frame, InputEvent::Kind::TouchBegan, {}, 0, at});
    for (int i = 1; i <= moves; ++i)
        push({frame + i,
              InputEvent::Kind::TouchMoved,
              {},
              0,
              {at.x + static_cast<float>(dir * 20 * i), at.y}});
    push({frame + moves + 1,
          InputEvent::Kind::TouchEnded,
          {},
          0,
          {at.x + static_cast<float>(dir * 20 * moves), at.y}});
    busyUntil_ = frame + moves + 2;
}

void BotInput::holdFinger(int64_t frame, bool on, float sw, float sh) {
    if (on == fingerHeld_)
        return;
    fingerHeld_ = on;
    // Low in the middle of the screen, where no control of a run lies.
    Vec2 at{sw * 0.5f, sh * 0.35f};
    push({frame, on ? InputEvent::Kind::TouchBegan : InputEvent::Kind::TouchEnded, {}, kHoldFinger, at});
}

// The direction screen (answered as --settings asks, else normal), then the tutorial's panels: skipped,
// or with --tutorial played through as a new player would (a touch, NEXT, GOT IT, swipes past the held
// obstacles and under the go-right hint).
bool BotInput::answerTutorial(int64_t frame, float sw, float sh) {
    if (!config_.pressStartOnce && !config_.pressStartEachScene && !config_.steer && config_.settings.empty())
        return false; // a replay of --input adds nothing
    Scene& scene = rt_.scene();
    auto visible = [&](const char* name) {
        Widget* w = findWidget(scene, name);
        return w && widgetVisible(*w) && w->gameObject().activeInHierarchy();
    };
    if (visible(names::object::HUD_CHooseMode)) {
        bool inverted = config_.settings.reverse && *config_.settings.reverse == 2;
        startDeferred_ = config_.pressStartOnce || config_.pressStartEachScene;
        return tapWidget(
            frame, findWidget(scene, inverted ? names::object::SteerInverted : names::object::SteerNormal),
            sw, sh);
    }
    Deplacemennt* player = content::player(scene);
    Tutoriel* tutorial = player ? player->gameObject().getComponent<Tutoriel>() : nullptr;
    if (!tutorial || !tutorial->isActiveAndEnabled())
        return false;
    for (const char* panel : {names::object::FingerOnscreen, names::object::Tuto1, names::object::Tuto2}) {
        if (!visible(panel))
            continue;
        if (panel == names::object::FingerOnscreen) {
            tap(frame, {sw * 0.5f, sh * 0.3f}); // a finger anywhere
            return true;
        }
        if (!config_.playTutorial)
            return tapWidget(frame, findWidget(scene, std::string(names::object::TutoSkip) + " " + panel), sw,
                             sh);
        return tapWidget(frame,
                         findWidget(scene, panel == names::object::Tuto1 ? names::object::TutoNext
                                                                         : names::object::TutoDone),
                         sw, sh);
    }
    int reverse = rt_.prefs().getInt(keys::reverse) == 2 ? -1 : 1;
    if (visible(names::object::AvoidObject)) {
        // Towards the middle of the track: with normal steering a finger moving right goes to -z.
        float z = player->transform().position().z;
        swipe(frame, (z > 0 ? 1 : -1) * reverse, sw, sh, 4);
        return true;
    }
    GameObject* volume = findObject(scene, names::object::Gotoright);
    Gotoright* hint = volume ? volume->getComponent<Gotoright>() : nullptr;
    if (hint && hint->shown) {
        swipe(frame, reverse, sw, sh, 2);
        return true;
    }
    return false;
}

// The review prompt: put off (a rating would open the store's page, in a window the browser).
bool BotInput::answerReview(int64_t frame, float sw, float sh) {
    if (!config_.pressStartOnce && !config_.pressStartEachScene && !config_.steer && config_.settings.empty())
        return false; // a replay of --input adds nothing
    Scene& scene = rt_.scene();
    GameObject* prompt = findObject(scene, names::object::HUD_FeedBack);
    if (!prompt || !prompt->activeInHierarchy())
        return false;
    startDeferred_ = config_.pressStartOnce || config_.pressStartEachScene;
    return tapWidget(frame, findWidget(scene, names::object::RateLater), sw, sh);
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
    while (settingsStep_ < 6) {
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
            acted = toggleTo(names::object::ShowFps, want.showfps);
        } else if (step == 5) {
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
