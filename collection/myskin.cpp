/*
 * Shows the owned skins one at a time as turning copies that slide along z and that a finger can
 * spin. Changing skin sends the shown copy away and calls newMySkin, which looks for the next
 * owned index and builds a copy with its own slide, spin and body. ActualSkin, ActualComponent and
 * rb describe the current copy together, while a leaving copy moves and destroys itself through
 * its own fixedUpdate.
 */
#include "collection/myskin.hpp"

#include "collection/skin.hpp"
#include "collection/skin_catalogue.hpp"
#include "platform/runtime/runtime.hpp"

namespace tessaro {

void myskin::references(References& r) {
    r(TESSARO_REF(skin));
    r(TESSARO_REF(référence));
    r(TESSARO_REF(Rareté));
    r(TESSARO_REF(skinName), Need::Optional); // the skins shown without their names
    r(TESSARO_REF(HUD_MySkin));
    r(TESSARO_REF(HUD_Skin));
    r(TESSARO_REF(ActualComponent), Need::Optional); // the shown copy's slide
    r(TESSARO_REF(rb), Need::Optional);              // the shown copy's body
}

// Looked up by id on every call because a copy can be destroyed by its own slide; check this
// result before using ActualComponent or rb, which are plain pointers into the copy.
GameObject* myskin::actualSkin() const {
    return ActualSkin ? scene().get(ActualSkin) : nullptr;
}

void myskin::newMySkin(bool isNext) {
    if (!skin || skin->Skin1.empty())
        return;
    const int size = static_cast<int>(skin->Skin1.size());
    // Wraps at both ends: with three skins, next goes from 2 to 0 and previous from 0 to 2.
    auto step = [&] { x = isNext ? (x + 1 >= size ? 0 : x + 1) : (x <= 0 ? size - 1 : x - 1); };
    step();
    // Once round the catalogue at most: with nothing owned (the store erased meanwhile) nothing shows.
    int steps = 0;
    // If only skin 0 of three is owned, next from 0 passes 1 and 2 and returns to 0, so a new copy
    // of the same skin slides in.
    while (!skin->owned(static_cast<size_t>(x))) {
        if (++steps > size)
            return;
        step();
        runtime().log().debug([&](LogLine& l) { l << "La variable x == " << x; });
    }
    const size_t i = static_cast<size_t>(x);
    if (Rareté && i < skin->skin_commun.size())
        if (std::optional<Rarity> r = rarityOf(skin->skin_commun[i])) {
            Rareté->text = skin->skin_commun[i];
            Rareté->color = rarityColour(*r);
        }
    GameObject* tmpl = skin->Skin1[i];
    if (!tmpl || !référence)
        return;
    if (skinName)
        skinName->text = tmpl->name();
    GameObject& copy = scene().instantiate(*tmpl, &référence->gameObject());
    copy.transform().setLocalPosition({0, 0, isNext ? 1.6f : -1.6f});
    // Shown turned and turning, as the shop shows the worn skin: face on, a cube is a flat square.
    copy.transform().setLocalRotation(Quat::euler({25, 35, 15}));
    auto& spin = copy.addComponent<Cube_Presentation>();
    spin.defaultrotationSpeed = static_cast<float>(spin.CruisingRotationSpeed);
    auto& slide = copy.addComponent<MySkinPresentation>();
    slide.OnPresentation(!isNext);
    auto& body = copy.addComponent<Rigidbody>();
    // The body is there to take the drag's torque; gravity would pull the copy down out of its
    // place.
    body.setUseGravity(false);
    rb = &body;
    ActualSkin = copy.id();
    ActualComponent = &slide;
}

void myskin::nextSkin() {
    GameObject* shownCopy = actualSkin();
    // The exact test against 0 works because fixedUpdate sets z to 0 on arrival. Until then the
    // press is ignored, so a copy still sliding in is not sent away.
    if (!shownCopy || !ActualComponent || shownCopy->transform().localPosition().z != 0)
        return;
    // Must come before newMySkin, which points ActualComponent at the incoming copy's slide.
    ActualComponent->OffPresentation(false);
    newMySkin(true);
}

void myskin::PreviousSkin() {
    GameObject* shownCopy = actualSkin();
    if (!shownCopy || !ActualComponent || shownCopy->transform().localPosition().z != 0)
        return;
    ActualComponent->OffPresentation(true);
    newMySkin(false);
}

// Removes the current copy at once, without a slide. x is kept, so the next newMySkin steps on
// from the same index.
void myskin::Quitter() {
    if (GameObject* shownCopy = actualSkin())
        scene().destroy(*shownCopy);
    ActualSkin = 0;
    ActualComponent = nullptr;
    rb = nullptr;
}

Sequence myskin::enumerator() {
    co_await WaitGameSeconds{0.98f};
    setActive(HUD_MySkin, true);
}

Sequence myskin::enumerator1() {
    co_await WaitGameSeconds{0.98f};
    setActive(HUD_Skin, true);
}

void myskin::update() {
    const Input& input = runtime().input();
    if (input.touchCount() < 1)
        return;
    const Touch& t = input.getTouch(0);
    if (t.phase == TouchPhase::Began) {
        // Starts the drag from where the finger lands, so the first move is not measured from the
        // previous gesture.
        lastTouchedPosition = t.position;
    } else if (t.phase == TouchPhase::Moved && HUD_MySkin && HUD_MySkin->activeInHierarchy()) {
        sensitivity = 0.1f;
        // A drag before the first copy shows, or after it was taken away, has nothing to turn.
        if (rb && actualSkin()) {
            // The finger turns it now: its own turn stops, as the reward's does.
            if (auto* spin = actualSkin()->getComponent<Cube_Presentation>())
                spin->isChangement = true;
            // Sideways movement turns about y and vertical movement about z: 30 units to the right
            // give a torque of -3 at a sensitivity of 0.1.
            rb->addTorque({0, -(t.position.x - lastTouchedPosition.x) * sensitivity, 0});
            rb->addTorque({0, 0, (t.position.y - lastTouchedPosition.y) * sensitivity});
        }
        // Updated even with no copy to turn, so one that appears during a drag does not receive
        // all the earlier movement at once.
        lastTouchedPosition = t.position;
    }
}

// Moves the copy 0.02 per fixed step, so the 1.6 from the entry point to the centre takes about 80
// steps.
void MySkinPresentation::fixedUpdate() {
    Transform& t = transform();
    float z = t.localPosition().z;
    if (Next && In && z < 0)
        z += 0.02f;
    if (!Next && In && z > 0)
        z -= 0.02f;
    if (In)
        t.setLocalPosition({0, 0, z});
    // Steps of 0.02 rarely add up to exactly 0, so arrival is a crossing that is then snapped to
    // 0. Without the test on off, a copy leaving from 0 would be put back at the centre on each
    // step.
    if ((Next ? z >= 0 : z <= 0) && !off) {
        In = false;
        t.setLocalPosition({0, 0, 0});
        z = 0;
    }
    if (off) {
        z += Right ? 0.02f : -0.02f;
        t.setLocalPosition({0, 0, z});
    }
    if (off && (Right ? z >= 1.6f : z <= -1.6f))
        scene().destroy(gameObject());
}

} // namespace tessaro
