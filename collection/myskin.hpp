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
    Skin* skin = nullptr;
    Transform* référence = nullptr; // parent of the shown copy; the slides run along its local z
    Text* Rareté = nullptr;
    Text* skinName = nullptr; // the shown skin's name (optional)
    float sensitivity = 0.1f;
    GameObject* HUD_MySkin = nullptr;
    GameObject* HUD_Skin = nullptr;

    void newMySkin(bool isNext);
    void nextSkin();
    void PreviousSkin();
    void SkinToMySkin() { startSequence(enumerator()); }
    void MySkinToSkin() { startSequence(enumerator1()); }
    void Quitter();

    // For tools: the catalogue index shown, and the copy showing it (null when none is live).
    int shown() const { return x; }
    GameObject* actualSkin() const;

    void update() override;
    void references(References& r) override;

  private:
    Sequence enumerator();
    Sequence enumerator1();

    int x = 0;
    ObjectId ActualSkin = 0;
    MySkinPresentation* ActualComponent = nullptr;
    Rigidbody* rb = nullptr;
    Vec2 lastTouchedPosition;
};

class MySkinPresentation : public ComponentOf<MySkinPresentation> {
  public:
    void OnPresentation(bool _next) {
        Next = _next;
        In = true;
    }
    void OffPresentation(bool _right) {
        Right = _right;
        off = true;
    }
    void fixedUpdate() override;

  private:
    bool In = false;
    bool off = false;
    bool Right = false;
    bool Next = false;
};

} // namespace tessaro
