#pragma once
// The settings screen: steering sensitivity, the sound switch, hold-to-play, inverted steering and the
// frame-rate readout. Every change is written to the saved progress at once; the store is the truth and
// the widgets follow it.
#include "platform/runtime/component.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro {

class OptionMenu : public ComponentOf<OptionMenu> {
  public:
    Scrollbar* sensivity = nullptr; // 0 to 1, for a sensitivity of 1 to 6
    Text* textSensivity = nullptr;  // the sensitivity as a number
    Toggle* sound = nullptr;        // on: sound on
    Toggle* pausefinger = nullptr;  // on: hold-to-play
    Toggle* inverted = nullptr;     // on: inverted steering
    Toggle* showFps = nullptr;      // on: the frame-rate readout shows
    Button* openButton = nullptr;   // the menu entry that opens the screen (Hud_launch)

    void Hud_launch();       // the screen opens: its widgets from the store
    void SensivityChanged(); // "sensivity" = scrollbar x 5 + 1
    void soundIsOn();        // on -> MuteOFF, off -> MuteON
    void MuteOFF();          // listener volume 1, "Mute" = 1
    void MuteON();           // listener volume 0, "Mute" = 0
    void changement();       // "offfingers" = 1 with hold-to-play, else 0
    void isInverted();       // "reverse" = 2 when inverted, else 1
    void RefreshHud();       // the toggles from the store
    void showFpsChanged();   // "ShowFps" = 1 when the readout shows, else 0

    void awake() override;
    void start() override { RefreshHud(); }
    void references(References& r) override;

  private:
    void showSensitivity(float value);
};

} // namespace tessaro
