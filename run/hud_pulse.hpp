#pragma once
// The run's HUD answers the game: the gem counter pulses at each gem picked up, the score once it passes
// the best score held when the scene began (a new best). A pulse swells the label quickly and eases it
// back within kSeconds, as drawn only (Widget::drawScale): the layout and the game do not see it.
#include "platform/runtime/component.hpp"

namespace tessaro {

class Deplacemennt;
class Text;
class Image;

class HudPulse : public ComponentOf<HudPulse> {
  public:
    static constexpr float kSeconds = 0.25f;
    static constexpr float kGrowth = 0.3f; // the drawn size at the top of a pulse: 1 + kGrowth

    Deplacemennt* player = nullptr; // the cube controller: its gems of the game and its score
    Text* score = nullptr;          // the live score
    Text* gems = nullptr;           // the wallet's count
    Image* gemIcon = nullptr;       // the wallet's gem, pulsing with its count

    // The drawn size factor at that age of a pulse (1 before and after it).
    static float sizeAt(float age);

    void start() override;
    void update() override;
    void references(References& r) override;

  private:
    int gemsSeen_ = 0;
    int best_ = 0;
    bool bestPassed_ = false;
    float scoreAge_ = kSeconds, gemsAge_ = kSeconds; // past the end: no pulse under way
};

} // namespace tessaro
