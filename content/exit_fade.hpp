#pragma once
// The exit fade that covers the reload at the end of a game: the world blurs under a veil of the sky's
// colour, the theme's, while the game-over screen fades out over it, so the frames up to the reload keep
// the world in sight and the reloaded menu, over its own blurred world, follows without a flat frame.
#include "platform/runtime/component.hpp"
#include "platform/runtime/scene.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro {
class Camera;
class Deplacemennt;
} // namespace tessaro

namespace tessaro::content {

// Keeps the veil in the sky's colour of the moment (a theme or the colour switch changes it) and the
// blur as strong as the fade is far.
class ExitVeil : public ComponentOf<ExitVeil> {
  public:
    Widget* fade = nullptr;                   // the fade's root, whose opacity the exit animates
    Image* blur = nullptr;                    // blurs the world behind it by its material's strength
    Widget* tint = nullptr;                   // the veil over the blurred world
    Camera* camera = nullptr;                 // the scene camera: its background is the sky's colour
    static constexpr float kBlur = 3;         // full blur, as the menu's backdrop
    static constexpr float kTintAlpha = 0.4f; // the veil's opacity at the fade's end: the world shows
    void onGui() override;
    void references(References& r) override;

  private:
    float applied_ = -1;
};

// The fade's object, made first on the overlay (so drawn under the game-over screen).
GameObject& makeExitFade(Scene& s, GameObject& overlay);
// Its look and animation ("exit"), once the screens it fades out (gameOver) exist.
void buildExitFade(Scene& s, GameObject& fade, GameObject& gameOver, Deplacemennt& player);

} // namespace tessaro::content
