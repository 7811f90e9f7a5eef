#include "run/tutoriel.hpp"

#include <algorithm>
#include <cmath>

#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "foundations/time_scale.hpp"
#include "platform/key_bindings.hpp"
#include "platform/runtime/runtime.hpp"
#include "run/deplacemennt.hpp"

namespace tessaro {

namespace {
bool active(const GameObject* o) {
    return o && o->activeSelf();
}

// Half a box collider's size in the world, about its object's position (none for other shapes).
Vec3 halfExtents(const Collider& c) {
    const auto* box = dynamic_cast<const BoxCollider*>(&c);
    if (!box)
        return {};
    Vec3 s = c.transform().lossyScale();
    return {std::fabs(box->size.x * s.x) / 2, std::fabs(box->size.y * s.y) / 2,
            std::fabs(box->size.z * s.z) / 2};
}

bool keysPlayer(const Input& input) {
    return input.lastDevice() != InputDevice::Touch;
}

// How strongly the guide closes on its lane: full speed from a unit away, well inside a stable step.
constexpr float kGuideGain = 10;
} // namespace

void Tutoriel::references(References& r) {
    r(TESSARO_REF(HUD_Principale));
    r(TESSARO_REF(HUD_CHooseMode));
    r(TESSARO_REF(Tuto1));
    r(TESSARO_REF(Tuto2));
    r(TESSARO_REF(AvoidObject));
    r(TESSARO_REF(Player));
    r(TESSARO_REF(rb));
    r(TESSARO_REF(text_tuto1));
    r(TESSARO_REF(text_tuto2));
    r(TESSARO_REF(image_tuto1));
    r(TESSARO_REF(image_tuto2));
    r(TESSARO_REF(FingerOnscreen));
    r(TESSARO_REF(hints), Need::Optional);     // no hint volumes in the track
    r(TESSARO_REF(pauseSkip), Need::Optional); // no way to skip from the pause screen
}

// The direction is asked when none is stored. The pseudo prompt may have taken the menu's place already
// (it shows at the same start): the question then comes over the prompt, which stays for afterwards.
void Tutoriel::start() {
    if (runtime().prefs().getInt(keys::reverse) == 0) {
        hidMenu_ = HUD_Principale && HUD_Principale->activeSelf();
        setActive(HUD_Principale, false);
        setActive(HUD_CHooseMode, true);
    }
    setActive(hints, true);
}

void Tutoriel::closeDirectionScreen() {
    setActive(HUD_CHooseMode, false);
    if (hidMenu_)
        setActive(HUD_Principale, true);
    hidMenu_ = false;
}

void Tutoriel::ChangeReverse(int valeur) {
    runtime().prefs().setInt(keys::reverse, valeur);
}

void Tutoriel::Tuto() {
    if (Player)
        Player->Strt = false;
    if (rb)
        rb->setVelocity({0, 0, 0});
    setActive(FingerOnscreen, true);
    tuto = true;
}

void Tutoriel::Next() {
    setActive(Tuto1, false);
    setActive(Tuto2, true);
}

void Tutoriel::FinTuto() {
    setActive(Tuto2, false);
    tuto = false;
    runtime().prefs().setInt(keys::Tuto, 1);
    if (Player)
        Player->Strt = true;
    firstPartTuto = true;
}

void Tutoriel::SkipTuto() {
    const bool held = tuto || holding();
    for (GameObject* o : {FingerOnscreen, Tuto1, Tuto2, AvoidObject, pauseSkip})
        setActive(o, false);
    // A go-right hint on the screen goes with its volumes: the game must not stay frozen under nothing.
    if (hints)
        for (GameObject* child : hints->children())
            if (auto* hint = child->getComponent<Gotoright>())
                hint->dismiss();
    setActive(hints, false);
    endGuide();
    runtime().prefs().setInt(keys::Tuto, 1);
    if (Player && held)
        Player->Strt = true; // a held cube runs on
    tuto = firstPartTuto = false;
    setEnabled(false);
}

bool Tutoriel::ahead() const {
    if (!isActiveAndEnabled())
        return false;
    if (!firstPartTuto)
        return true; // the panels are still to come, or on
    return transform().position().x < kHoldsEndX || guide_.on || (Player && Player->heldByHint);
}

bool Tutoriel::holding() const {
    return firstPartTuto && active(AvoidObject);
}

void Tutoriel::update() {
    const Input& input = runtime().input();
    const bool paused = Player && Player->isPaused;
    // Part one: the first running step (the speed ramp has begun) holds the cube for the panels.
    if (rb && rb->velocity().x > 5 && !tuto && !firstPartTuto) {
        if (runtime().prefs().getInt(keys::reverse) == 1) {
            if (text_tuto1)
                text_tuto1->text = "swipe with your finger right to go to the right";
            if (text_tuto2)
                text_tuto2->text = "swipe with your finger left to go to the left";
            if (image_tuto1)
                image_tuto1->transform().setLocalEulerAngles({0, 0, 180});
            if (image_tuto2)
                image_tuto2->transform().setLocalEulerAngles({0, 0, 0});
        }
        if (image_tuto1)
            touchArrow1_ = image_tuto1->transform().localRotation();
        if (image_tuto2)
            touchArrow2_ = image_tuto2->transform().localRotation();
        Tuto();
    }
    // The finger hint: a finger, or (not on the pause screen) the finger's key, confirm or a steering key.
    const bool keyForFinger =
        !paused && (input.getKeyDown(control::Finger) || input.getKeyDown(control::Confirm) ||
                    input.getKeyDown(names::input::SteerLeft) || input.getKeyDown(names::input::SteerRight));
    if (tuto && !Onetime && (input.touchCount() > 0 || keyForFinger)) {
        setActive(FingerOnscreen, false);
        setActive(Tuto1, true);
        Onetime = true;
    }
    if (tuto)
        showPromptsForDevice();
    if (tuto || firstPartTuto)
        steer();
    if (firstPartTuto)
        holdInFrontOfObstacles();
    setActive(pauseSkip, ahead());
}

// For a finger the panels' arrows show which way to swipe; for keys, which way the cube goes.
void Tutoriel::showPromptsForDevice() {
    const int keys = keysPlayer(runtime().input()) ? 1 : 0;
    if (keys == arrowsForKeys_)
        return;
    arrowsForKeys_ = keys;
    if (image_tuto1)
        image_tuto1->transform().setLocalRotation(keys ? Quat::euler({0, 0, 180}) : touchArrow1_);
    if (image_tuto2)
        image_tuto2->transform().setLocalRotation(keys ? Quat::identity() : touchArrow2_);
}

// The tutorial's own swipe: it moves the held cube, and adds to the controller's steering afterwards.
// While an obstacle holds the cube, a swipe (or a steering key) only chooses the side of the dodge.
void Tutoriel::steer() {
    if (!rb)
        return;
    const Input& input = runtime().input();
    if (input.touchCount() > 0 && input.getTouch(0).phase == TouchPhase::Began)
        touchChose_ = false; // a new finger may choose again
    std::optional<Vec2> drag = firstTouchDrag(input, lastTouchedPosition);
    int reverse = runtime().prefs().getInt(keys::reverse);
    if (holding()) {
        if (Player && Player->isPaused)
            return; // the arrows move the pause screen's focus, a finger presses its buttons
        // Normal steering: a finger moving right goes to -z, as the swipe formula below pushes it.
        if (drag && drag->x != 0 && !touchChose_) {
            touchChose_ = true;
            chooseSide((drag->x > 0 ? -1.f : 1.f) * (reverse == 2 ? -1.f : 1.f));
        }
        // A steering key chooses on its press; one already held when the hold began chooses at once.
        bool left = input.getKeyDown(names::input::SteerLeft),
             right = input.getKeyDown(names::input::SteerRight);
        if (!guide_.on) {
            left = left || input.getKey(names::input::SteerLeft);
            right = right || input.getKey(names::input::SteerRight);
        }
        if (left != right)
            chooseSide(left ? 1.f : -1.f);
        return;
    }
    if (guide_.on || !drag)
        return;
    float dx = drag->x;
    float push = reverse == 1 ? -dx * sensivity : (reverse == 2 ? dx * sensivity : 0.f);
    if (push != 0 && !pushesOffTrack(push))
        rb->addForce({0, 0, push}, ForceMode::Force);
}

// The cube the panels hold is at the end of its lane and the push would take it further.
bool Tutoriel::pushesOffTrack(float pushZ) const {
    float z = transform().position().z;
    return tuto && std::fabs(z) >= laneHalfWidth && z * pushZ > 0;
}

// The lane beside the obstacle that holds the cube, on the side asked (towards +z or -z), or on the other
// side when that one would take the cube off the track.
void Tutoriel::chooseSide(float towardsZ) {
    GameObject* o = heldBy_ ? scene().get(heldBy_) : nullptr;
    const Collider* c = o ? o->getComponent<Collider>() : nullptr;
    const Collider* self = gameObject().getComponent<Collider>();
    if (!c || !Player)
        return;
    Vec3 at = c->transform().position(), half = halfExtents(*c);
    Vec3 own = self ? halfExtents(*self) : Vec3{};
    float clear = half.z + own.z + guideClearance;
    float z = at.z + towardsZ * clear;
    if (std::fabs(z) > laneHalfWidth)
        z = at.z - towardsZ * clear;
    guide_ = {true, heldBy_, at.x, std::clamp(z, -laneHalfWidth, laneHalfWidth), at.x + half.x + own.x};
    Player->guided = true;
}

void Tutoriel::endGuide() {
    guide_.on = false;
    if (Player)
        Player->guided = false;
}

// The guide and the held cube's steering run at the physics rate: the same at every frame rate.
void Tutoriel::fixedUpdate() {
    if (!rb || !Player)
        return;
    const float step = runtime().time().fixedDeltaTime();
    if (!(step > 0))
        return;
    if (guide_.on) {
        GameObject* o = scene().get(guide_.obstacle);
        bool gone =
            !o || !o->activeInHierarchy() || std::fabs(o->transform().position().x - guide_.obstacleX) > 0.5f;
        if (gone || transform().position().x > guide_.pastX || Player->gameOverRan()) {
            endGuide();
        } else {
            // The sideways speed that closes on the lane, reached in this step whatever pushed the cube.
            float z = transform().position().z, vz = rb->velocity().z;
            float want = std::clamp((guide_.targetZ - z) * kGuideGain, -guideSpeed, guideSpeed);
            rb->addForce({0, 0, (want - vz) * rb->mass / step}, ForceMode::Force);
            return;
        }
    }
    // The panels hold the cube still in the run's direction: the steering keys move it as a swipe does.
    if (tuto) {
        const Input& input = runtime().input();
        float push = 0;
        if (input.getKey(names::input::SteerLeft))
            push += Player->Escquive * step;
        if (input.getKey(names::input::SteerRight))
            push -= Player->Escquive * step;
        if (push != 0 && !pushesOffTrack(push))
            rb->addForce({0, 0, push}, ForceMode::Force);
    }
    if (tuto || holding())
        keepHeldCubeOnTrack(step);
}

// A held cube steered towards an edge stops at its lane's end and comes back to it: the cube the
// tutorial holds must not fall off the track, where no game over would come to end the fall while the
// run is stopped.
void Tutoriel::keepHeldCubeOnTrack(float step) {
    float z = transform().position().z, vz = rb->velocity().z;
    float over = std::fabs(z) - laneHalfWidth;
    if (over <= 0)
        return;
    float want = (z > 0 ? -1.f : 1.f) * std::min(over * kGuideGain, guideSpeed);
    rb->addForce({0, 0, (want - vz) * rb->mass / step}, ForceMode::Force);
}

// The cube's way ahead: a ray from its middle, as the tutorial always cast, and one from each of its sides,
// which meet an obstacle that the middle ray passes but the cube's side would hit.
Tutoriel::Ahead Tutoriel::lookAhead() const {
    const Transform& t = transform();
    const Collider* self = gameObject().getComponent<Collider>();
    const Vec3 origin = t.position(), forward = t.rotation().rotate({1, 0, 0}),
               across = t.rotation().rotate({0, 0, 1});
    const float side = self ? halfExtents(*self).z : 0;
    Ahead a;
    for (float offset : {0.f, -side, side}) {
        auto hit = scene().physics().raycast(origin + across * offset, forward, 1e6f, self, false);
        if (offset == 0)
            a.middle = hit;
        if (!hit)
            continue;
        a.nearest = std::min(a.nearest, hit->distance);
        if (hit->collider->gameObject().tag() == names::tag::Obstacle && hit->distance < a.obstacleDistance) {
            a.obstacle = hit->collider;
            a.obstacleDistance = hit->distance;
        }
        if (side == 0)
            break;
    }
    return a;
}

// Part two: in the first 500 units, an obstacle straight ahead nearer than 10 holds the cube until the
// way ahead is clear for 25. A ray that meets nothing at all counts as clear: a cube swiped beside every
// obstacle must never stay held for want of scenery in front of it.
void Tutoriel::holdInFrontOfObstacles() {
    Ahead a = lookAhead();
    if (a.obstacle && a.obstacleDistance < 10 && !active(AvoidObject) &&
        transform().position().x < kHoldsEndX) {
        if (rb)
            rb->setVelocity({0, 0, 0});
        if (Player)
            Player->Strt = false;
        setActive(AvoidObject, true);
        heldBy_ = a.obstacle->gameObject().id();
        touchChose_ = false;
        endGuide(); // a new obstacle: the player chooses its side
    }
    if (a.nearest >= 25 && active(AvoidObject)) {
        if (Player)
            Player->Strt = true;
        setActive(AvoidObject, false);
    }
    if (a.middle)
        runtime().log().debug(a.middle->collider->gameObject().name());
}

// ---------------------------------------------------------------- Gotoright

void Gotoright::references(References& r) {
    r(TESSARO_REF(gotoRight));
    r(TESSARO_REF(HUD_Principale));
    r(TESSARO_REF(Player), Need::Optional); // no pause to wait for
}

void Gotoright::onTriggerEnter(Collider& other) {
    if (other.gameObject().tag() != names::tag::player || !gotoRight || shown)
        return;
    GameObject& hint = scene().instantiate(*gotoRight, HUD_Principale);
    hint.setActive(true);
    shown = hint.id();
    setGameTimeScale(runtime().time(), 0);
    if (Player)
        Player->heldByHint = true; // hold-to-play's finger must not run the game under the hint
}

void Gotoright::dismiss() {
    if (!shown)
        return;
    if (GameObject* hint = scene().get(shown))
        scene().destroy(*hint);
    shown = 0;
    pausedUnderHint_ = false;
    if (Player)
        Player->heldByHint = false;
    if (!Player || !Player->isPaused)
        setGameTimeScale(runtime().time(), 1); // in a pause, the resume's end runs the game
}

// Only while its hint is on the screen: a moving finger otherwise belongs to the game (and must not undo
// a pause, the resume countdown or a freeze by setting the time scale). A pause over the hint keeps its
// touches (a press on RESUME that slides) and its end gives the game back to the hint, still frozen.
// A steering key (the stick, the d-pad) gives way as a moving finger does.
void Gotoright::update() {
    if (!shown)
        return;
    if (Player && Player->isPaused) {
        pausedUnderHint_ = true;
        return;
    }
    if (pausedUnderHint_) {
        pausedUnderHint_ = false;
        setGameTimeScale(runtime().time(), 0);
    }
    const Input& input = runtime().input();
    const bool swiped = input.touchCount() >= 1 && input.getTouch(0).phase == TouchPhase::Moved;
    const bool steered = input.getKey(names::input::SteerLeft) || input.getKey(names::input::SteerRight);
    if (swiped || steered)
        dismiss();
}

} // namespace tessaro
