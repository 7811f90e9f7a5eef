#include "run/tutoriel.hpp"

#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "foundations/time_scale.hpp"
#include "platform/runtime.hpp"
#include "run/deplacemennt.hpp"

namespace tessaro {

namespace {
void setActive(GameObject* o, bool on) {
    if (o)
        o->setActive(on);
}
bool active(const GameObject* o) {
    return o && o->activeSelf();
}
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
    r(TESSARO_REF(hints), Need::Optional); // no hint volumes in the track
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
    for (GameObject* o : {FingerOnscreen, Tuto1, Tuto2, AvoidObject, hints})
        setActive(o, false);
    runtime().prefs().setInt(keys::Tuto, 1);
    if (Player && (tuto || firstPartTuto))
        Player->Strt = true; // a held cube runs on
    tuto = firstPartTuto = false;
    setEnabled(false);
}

void Tutoriel::update() {
    const Input& input = runtime().input();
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
        Tuto();
    }
    if (tuto && !Onetime && input.touchCount() > 0) {
        setActive(FingerOnscreen, false);
        setActive(Tuto1, true);
        Onetime = true;
    }
    if (tuto || firstPartTuto)
        steer();
    if (firstPartTuto)
        holdInFrontOfObstacles();
}

// The tutorial's own swipe: it moves the held cube, and adds to the controller's steering afterwards.
void Tutoriel::steer() {
    if (!rb)
        return;
    std::optional<Vec2> drag = firstTouchDrag(runtime().input(), lastTouchedPosition);
    if (!drag)
        return;
    float dx = drag->x;
    int reverse = runtime().prefs().getInt(keys::reverse);
    if (reverse == 1)
        rb->addForce({0, 0, -dx * sensivity}, ForceMode::Force);
    else if (reverse == 2)
        rb->addForce({0, 0, dx * sensivity}, ForceMode::Force);
}

// Part two: in the first 500 units, an obstacle straight ahead nearer than 10 holds the cube until the
// way ahead is clear for 25. A ray that meets nothing at all counts as clear: a cube swiped beside every
// obstacle must never stay held for want of scenery in front of it.
void Tutoriel::holdInFrontOfObstacles() {
    const Transform& t = transform();
    const Collider* self = gameObject().getComponent<Collider>();
    auto hit = scene().physics().raycast(t.position(), t.rotation().rotate({1, 0, 0}), 1e6f, self, false);
    float d = hit ? hit->distance : 1e6f;
    if (hit && d < 10 && !active(AvoidObject) && hit->collider->gameObject().tag() == names::tag::Obstacle &&
        t.position().x < 500) {
        if (rb)
            rb->setVelocity({0, 0, 0});
        if (Player)
            Player->Strt = false;
        setActive(AvoidObject, true);
    }
    if (d >= 25 && active(AvoidObject)) {
        if (Player)
            Player->Strt = true;
        setActive(AvoidObject, false);
    }
    if (hit)
        runtime().log().debug(hit->collider->gameObject().name());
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

// Only while its hint is on the screen: a moving finger otherwise belongs to the game (and must not undo
// a pause, the resume countdown or a freeze by setting the time scale). A pause over the hint keeps its
// touches (a press on RESUME that slides) and its end gives the game back to the hint, still frozen.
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
    if (input.touchCount() < 1 || input.getTouch(0).phase != TouchPhase::Moved)
        return;
    if (GameObject* hint = scene().get(shown))
        scene().destroy(*hint);
    shown = 0;
    setGameTimeScale(runtime().time(), 1);
    if (Player)
        Player->heldByHint = false;
}

} // namespace tessaro
