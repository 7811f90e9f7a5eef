#pragma once
// The owned-skin viewer (`myskin`): one owned skin at a time floats in front of the camera with its rarity
// below; next and previous slide it out to one side while the next owned skin slides in from the other
// (`MySkinPresentation`), and a finger turns it.
#include "platform/physics.hpp"
#include "platform/runtime/component.hpp"
#include "platform/runtime/scene.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro {

class Skin;
class MySkinPresentation;

class myskin : public ComponentOf<myskin> {
  public:
    Skin* skin = nullptr;             // the shop, for the catalogue and what is owned
    Transform* référence = nullptr;   // parent of the shown copy; the slides run along its local z
    Text* Rareté = nullptr;           // the shown skin's rarity, in the rarity's colour
    Text* skinName = nullptr;         // the shown skin's name (optional)
    float sensitivity = 0.1f;         // torque per pixel a finger drags
    GameObject* HUD_MySkin = nullptr; // the viewer's screen, where a drag turns the skin
    GameObject* HUD_Skin = nullptr;   // the shop's screen, shown again on the way back

    void newMySkin(bool isNext); // shows the next (or previous) owned skin, sliding in from that side
    void nextSkin();             // once the shown skin rests: it slides out, the next owned one in
    void PreviousSkin();         // the same towards the previous owned skin
    void SkinToMySkin() { startSequence(enumerator()); }  // the viewer's screen shows 0.98 s later
    void MySkinToSkin() { startSequence(enumerator1()); } // the shop's screen shows 0.98 s later
    void Quitter();                                       // leaving: removes the shown copy

    // For tools: the catalogue index shown, and the copy showing it (null when none is live).
    int shown() const { return x; }
    GameObject* actualSkin() const;

    void update() override;
    void references(References& r) override;

  private:
    Sequence enumerator();  // SkinToMySkin's wait, then HUD_MySkin
    Sequence enumerator1(); // MySkinToSkin's wait, then HUD_Skin

    int x = 0;                                     // the catalogue index shown
    ObjectId ActualSkin = 0;                       // the copy showing it, 0 when none
    MySkinPresentation* ActualComponent = nullptr; // that copy's slide
    Rigidbody* rb = nullptr;                       // that copy's body, turned by a drag
    Vec2 lastTouchedPosition;                      // the first touch at the previous drag sample
};

// The slide of one shown copy along its parent's z, 0.02 a step: in to 0, or out to 1.6 and removed.
class MySkinPresentation : public ComponentOf<MySkinPresentation> {
  public:
    // Slides in to 0: from below 0 when `_next`, from above otherwise.
    void OnPresentation(bool _next) {
        Next = _next;
        In = true;
    }
    // Slides out: towards +1.6 when `_right`, towards -1.6 otherwise; removed once there.
    void OffPresentation(bool _right) {
        Right = _right;
        off = true;
    }
    void fixedUpdate() override;

  private:
    bool In = false;    // sliding in
    bool off = false;   // sliding out
    bool Right = false; // sliding out towards +z
    bool Next = false;  // sliding in from below 0
};

} // namespace tessaro
