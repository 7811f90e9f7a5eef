#pragma once
// A scripted show of skins and decors for filming the game (`trailer`, in a scene that holds it), and
// small display effects: `insane` removes its object a moment after it starts, `Presentation` and
// `munBehavijour` keep display objects turning.
#include "platform/runtime/component.hpp"
#include "run/run_links.hpp"

namespace tessaro {

class Changement_decore;

class trailer : public ComponentOf<trailer> {
  public:
    Changement_decore* changementDecore = nullptr; // the decor themes
    SkinShopLink* skin = nullptr;                  // the skin catalogue
    float time = 0; // the delay of the next change the show schedules, growing as it schedules them

    void peau(int id, float time);   // after `time` seconds of game time, wear skin id
    void Decor(int id, float time);  // after `time` seconds, apply decor theme id
    void _decor(int id, float time); // waits `time` seconds, changes nothing
    void starting();                 // schedules the show

    void start() override;
    void references(References& r) override;

  private:
    Sequence afterWait(float seconds, int skin, int decor); // then wears skin, applies decor (-1: none)
    Sequence showLater();                                   // the show starts 10 s after the scene
};

class insane : public ComponentOf<insane> {
  public:
    void start() override;

  private:
    Sequence removeLater();
};

// Turns about its own three axes by 20 degrees a second each.
class Presentation : public ComponentOf<Presentation> {
  public:
    void update() override;
};

// Turns about its own y axis by a tenth of a degree each frame, whatever the frame's length.
class munBehavijour : public ComponentOf<munBehavijour> {
  public:
    void update() override;
};

} // namespace tessaro
