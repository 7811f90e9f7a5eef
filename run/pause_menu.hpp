#pragma once
// The pause screen's sound switch. It writes the saved switch and the listener volume at once.
#include "platform/runtime/component.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro {

class PauseMenu : public ComponentOf<PauseMenu> {
  public:
    Toggle* sound = nullptr; // the pause screen's sound switch

    // Applies the toggle: on -> MuteOFF, off -> MuteON.
    void soundIsOn();
    void MuteOFF(); // sound on: saved, full listener volume
    void MuteON();  // sound off: saved, listener silent
    // After a full-screen video: back to the saved switch, toggle included.
    void AdsEnd();
    // Silence for a while (a video plays): nothing saved.
    void MuteOnTemporally();

    void awake() override;
    void start() override;
    // While the pause screen shows, the toggle shows the saved switch, whoever changed it since the scene
    // started (SETTINGS has its own).
    void update() override;
    void references(References& r) override { r(TESSARO_REF(sound)); }
};

} // namespace tessaro
