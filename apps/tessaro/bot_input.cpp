#include "apps/tessaro/bot_input.hpp"

#include <algorithm>
#include <cmath>

#include "content/sample_scene.hpp"
#include "foundations/names.hpp"
#include "platform/physics.hpp"
#include "platform/ui_layout.hpp"
#include "platform/widgets.hpp"
#include "run/deplacemennt.hpp"

namespace tessaro::app {

GameObject* BotInput::findObject(Scene& s, std::string_view name) {
    // Objects are looked up by name once per scene: a name search every frame is not free.
    if (buttonScene_ != rt_.sceneLoads()) {
        buttonScene_ = rt_.sceneLoads();
        buttonIds_.clear();
    }
    ObjectId id = 0;
    auto it =
        std::find_if(buttonIds_.begin(), buttonIds_.end(), [&](const auto& b) { return b.first == name; });
    if (it != buttonIds_.end()) {
        id = it->second;
    } else {
        GameObject* o = s.findAny(name);
        id = o ? o->id() : 0;
        buttonIds_.emplace_back(std::string(name), id);
    }
    return s.get(id);
}

Widget* BotInput::findWidget(Scene& s, std::string_view name) {
    GameObject* o = findObject(s, name);
    return o ? o->getComponent<Widget>() : nullptr;
}

Button* BotInput::findButton(Scene& s, std::string_view name) {
    return dynamic_cast<Button*>(findWidget(s, name));
}

bool BotInput::settled(const Widget& widget, float w, float h) {
    if (!widgetVisible(widget) || widgetAlpha(widget) < 0.99f)
        return false;
    Vec2 c = widgetRect(widget, w, h).center();
    return c.x >= 0 && c.y >= 0 && c.x <= w && c.y <= h;
}

void BotInput::tap(int64_t frame, Vec2 at) {
    if (fingerHeld_) { // the held finger goes first: presses read the first touch on the screen
        holdFinger(frame, false, 0, 0);
        ++frame;
    }
    push({frame, InputEvent::Kind::TouchBegan, {}, 0, at});
    push({frame + 1, InputEvent::Kind::TouchEnded, {}, 0, at});
    busyUntil_ = frame + 2;
    lastTapFrame_ = frame;
}

void BotInput::hold(int64_t frame, const char* key, bool on) {
    bool& held = std::string_view(key) == names::input::SteerLeft ? holdingLeft_ : holdingRight_;
    if (held == on)
        return;
    held = on;
    push({frame, on ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, key, 0, {}});
}

void BotInput::produce(int64_t frame, const Input& input) {
    if (!rt_.hasScene())
        return;
    Scene& scene = rt_.scene();
    if (rt_.sceneLoads() != lastSceneLoad_) {
        lastSceneLoad_ = rt_.sceneLoads();
        sceneFrame_ = 0;
        revivePressed_ = false;
        reviveSeenAt_ = -1;
        gameOverSeenAt_ = -1;
        hold(frame, names::input::SteerLeft, false);
        hold(frame, names::input::SteerRight, false);
    }
    ++sceneFrame_;
    if (frame < busyUntil_)
        return;
    float w = static_cast<float>(input.screenWidth()), h = static_cast<float>(input.screenHeight());

    bool calm = frame - lastTapFrame_ >= kCalmFrames;
    if (calm && answerPseudoPrompt(frame, w, h))
        return;
    if (tableStep(frame, w, h))
        return;
    bool wantStart =
        ((config_.pressStartOnce && !startPressed_) || config_.pressStartEachScene || startDeferred_) &&
        !settingsPending() && !holdsStartForTable();
    Deplacemennt* player = content::player(scene);
    // Presses further apart than the double tap's window: menus answered quickly must not ask for slow
    // motion. Meanwhile the bot only steers.
    if (!calm) {
        if (wantStart && sceneFrame_ == 1)
            startDeferred_ = true;
        if (config_.steer && player && player->Strt)
            steer(frame);
        return;
    }
    if (answerTutorial(frame, w, h) || applySettings(frame, w, h))
        return;
    if (wantStart && (sceneFrame_ == 1 || startDeferred_)) {
        // Pressed once the menu stands still (after a screen, it slides back in first).
        if (Button* play = findButton(scene, names::object::Play); play && settled(*play, w, h)) {
            tap(frame, widgetRect(*play, w, h).center());
            startPressed_ = true;
            startPressedScene_ = rt_.sceneLoads();
            startDeferred_ = false;
            return;
        }
    }
    // A game-over screen that stays up (the countdown was cancelled by a revive offer that gave no
    // revive) waits for a player's restart: press it after a while, as a player would.
    bool runOn = player && player->Strt;
    if (runOn)
        gameOverSeenAt_ = -1;
    if (config_.steer)
        holdFinger(frame, runOn && player->holdtoplay, w, h);
    if (config_.pressStartEachScene && !runOn) {
        Button* restartButton = findButton(scene, names::object::Restart1);
        bool waiting = restartButton && widgetVisible(*restartButton) && player;
        if (!waiting)
            gameOverSeenAt_ = -1;
        else if (gameOverSeenAt_ < 0)
            gameOverSeenAt_ = frame;
        else if (frame - gameOverSeenAt_ >= 1000) { // longer than the 7 s countdown
            tap(frame, widgetRect(*restartButton, w, h).center());
            gameOverSeenAt_ = -1;
            return;
        }
    }
    if (config_.pressRevive && !revivePressed_ && !runOn) {
        Button* reward = findButton(scene, names::object::Reward);
        if (reward && widgetVisible(*reward)) {
            if (reviveSeenAt_ < 0)
                reviveSeenAt_ = frame;
            if (frame - reviveSeenAt_ >= 60) { // a second to "decide", as a player would
                tap(frame, widgetRect(*reward, w, h).center());
                revivePressed_ = true;
                return;
            }
        }
    }
    if (config_.steer && player) {
        if (player->Strt)
            steer(frame);
        else {
            hold(frame, names::input::SteerLeft, false);
            hold(frame, names::input::SteerRight, false);
        }
    }
}

// The prompt shows at the scene's start, over the start control. With a pseudo the bot types it (the
// field's filter runs) and confirms with a touch; without one it puts the prompt off. Either way the
// start control is pressed once the menu is back, when the bot presses start at all.
bool BotInput::answerPseudoPrompt(int64_t frame, float w, float h) {
    Scene& scene = rt_.scene();
    // A passive bot (a replay of --input) must add nothing to the recorded events.
    bool tableWork = !config_.friends.empty() || !config_.sorts.empty() || config_.search;
    if (config_.pseudo.empty() && !config_.pressStartOnce && !config_.pressStartEachScene && !config_.steer &&
        config_.settings.empty() && !tableWork)
        return false;
    // The prompt is looked up once per scene (a name search every frame is not free).
    if (promptScene_ != rt_.sceneLoads()) {
        promptScene_ = rt_.sceneLoads();
        GameObject* found = scene.findAny(names::object::Pseudo);
        promptId_ = found ? found->id() : 0;
    }
    GameObject* prompt = scene.get(promptId_);
    if (!prompt || !prompt->activeInHierarchy())
        return false;
    Button* answer = nullptr;
    if (!config_.pseudo.empty()) {
        GameObject* field = scene.find(names::object::newPseudo);
        InputField* input = field ? field->getComponent<InputField>() : nullptr;
        if (!input)
            return false;
        GameObject* refused = scene.find(names::object::MustHave);
        if (refused && refused->activeInHierarchy()) {
            // The server's table already has this pseudo.
            answer = findButton(scene, names::object::PseudoLater);
        } else if (typedPseudoScene_ != rt_.sceneLoads()) {
            // Type it as a player would: a touch on the field, then the text (both are input events, so a
            // recording replays them); the confirm touch follows in a later frame.
            typedPseudoScene_ = rt_.sceneLoads();
            if (!widgetVisible(*input))
                return false;
            tap(frame, widgetRect(*input, w, h).center());
            push({frame + 2, InputEvent::Kind::Text, config_.pseudo, 0, {}});
            busyUntil_ = frame + 3;
            return true;
        } else {
            answer = findButton(scene, names::object::PseudoConfirm);
        }
    } else {
        answer = findButton(scene, names::object::PseudoLater);
    }
    if (!answer || !widgetVisible(*answer))
        return false;
    tap(frame, widgetRect(*answer, w, h).center());
    startDeferred_ = config_.pressStartEachScene ||
                     (config_.pressStartOnce && (!startPressed_ || startPressedScene_ == rt_.sceneLoads()));
    return true;
}

void BotInput::steer(int64_t frame) {
    Deplacemennt* player = content::player(rt_.scene());
    if (!player || !player->rb)
        return;
    PhysicsWorld& world = rt_.scene().physics();
    const Collider* self = player->gameObject().getComponent<Collider>();
    Vec3 p = player->transform().position();
    float speed = player->rb->velocity().x;
    float look = std::max(14.f, speed * 0.9f);
    // One ray a lane at the cube's upper half: every obstacle (size 2 at y 1.6, or rising through it) meets
    // it.
    auto freeDistance = [&](float z) {
        auto hit = world.raycast({p.x + 0.8f, 1.2f, z}, {1, 0, 0}, look, self, false);
        return hit && hit->collider->gameObject().tag() == names::tag::Obstacle ? hit->distance : look;
    };
    float ahead = std::min({freeDistance(p.z - 0.9f), freeDistance(p.z), freeDistance(p.z + 0.9f)});
    int dir = 0; // +1: towards +z (SteerLeft), -1: towards -z (SteerRight)
    if (ahead < look) {
        float plus = std::min(freeDistance(p.z + 2.2f), freeDistance(p.z + 3.4f));
        float minus = std::min(freeDistance(p.z - 2.2f), freeDistance(p.z - 3.4f));
        if (p.z > 5.f)
            plus = 0; // keep off the edges
        if (p.z < -5.f)
            minus = 0;
        // Keep the side already chosen unless the other is clearly better: no dithering.
        if (committed_ > 0 && plus + 3.f >= minus)
            dir = 1;
        else if (committed_ < 0 && minus + 3.f >= plus)
            dir = -1;
        else
            dir = plus > minus ? 1 : (minus > plus ? -1 : (p.z > 0 ? -1 : 1));
        committed_ = dir;
    } else {
        committed_ = 0;
        if (std::fabs(p.z) > 4.5f)
            dir = p.z > 0 ? -1 : 1;
    }
    // Let the sideways speed die down when nothing is in the way.
    float vz = player->rb->velocity().z;
    if (dir == 0 && std::fabs(vz) > 6.f)
        dir = vz > 0 ? -1 : 1;
    hold(frame, names::input::SteerLeft, dir > 0);
    hold(frame, names::input::SteerRight, dir < 0);
}

} // namespace tessaro::app
