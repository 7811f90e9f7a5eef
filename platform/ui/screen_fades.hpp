#pragma once
// How screens come and go as the window draws them. A screen that shows while another is leaving (its
// opacity falling, as the main menu's does when it slides away) waits for it: the leaving one is drawn
// fading out quickly (kOut), then the new one fades in (kIn), each eased in and out, so no frame shows two
// screens over each other half laid out, nor neither. A screen that shows with nothing leaving only fades
// in, drawn faintly from its first frame. The
// first frame of a scene shows its screens as they are: after a reload the menu is whole at once.
// Drawn only: presses, the keyboard, the bot and the animations see every screen as the game has it.
#include <array>
#include <cstddef>
#include <cstdint>

namespace tessaro {

class Scene;
class GameObject;

class ScreenFades {
  public:
    static constexpr float kOut = 0.12f;   // seconds: a leaving screen, once a new one has come
    static constexpr float kIn = 0.18f;    // seconds: a new screen
    static constexpr float kFrame = 0.01f; // seconds: a frame of the game's 100 a second

    // Once a frame before drawing; now: real seconds. Without a clock that moves (0 every frame) each
    // update counts as a hundredth of a second.
    void update(Scene& scene, double now);
    // Whether some screen is drawn otherwise than the game has it (so factor is worth asking).
    bool any() const { return any_; }
    // The factor the drawing multiplies the opacity of the screen on that object by (1: not a screen, or
    // one drawn as it is).
    float factor(const GameObject& o) const;

  private:
    struct Entry {
        uint64_t id = 0; // the screen's object
        bool visible = false;
        bool leaving = false;
        bool entering = false;
        bool waits = false; // came while another was leaving: shows once it has gone
        float alpha = 1;
        float factor = 1;
        double enteredAt = 0, handedAt = -1; // handedAt: when a new screen took over from this leaving one
        int64_t enteredFrame = 0, handedFrame = 0;
    };
    double since(double at, int64_t frame) const;
    std::array<Entry, 64> entries_{};
    size_t count_ = 0;
    int64_t loads_ = -1;
    int64_t frame_ = 0;
    double now_ = 0;
    bool any_ = false;
};

} // namespace tessaro
