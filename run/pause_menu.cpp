/*
 * Keeps the pause screen's toggle, the saved switch and the listener volume in step. A player's
 * change reaches switchSound through the listener added in awake(), while the code's own writes to
 * the toggle go without notifying, so that they don't come back as a player's change.
 */
#include "run/pause_menu.hpp"

#include "foundations/sound_switch.hpp"
#include "platform/runtime/runtime.hpp"

namespace tessaro {

void PauseMenu::awake() {
    if (sound)
        sound->onValueChanged.add([this](bool) { soundIsOn(); });
}

void PauseMenu::start() {
    if (sound)
        sound->setIsOnWithoutNotify(soundIsOnInStore(runtime().prefs()));
}

void PauseMenu::update() {
    if (sound && sound->gameObject().activeInHierarchy())
        sound->setIsOnWithoutNotify(soundIsOnInStore(runtime().prefs()));
}

void PauseMenu::soundIsOn() {
    if (sound && sound->isOn())
        MuteOFF();
    else
        MuteON();
}

void PauseMenu::MuteOFF() {
    switchSound(runtime().prefs(), runtime().audio(), true);
}

void PauseMenu::MuteON() {
    switchSound(runtime().prefs(), runtime().audio(), false);
}

void PauseMenu::AdsEnd() {
    bool on = soundIsOnInStore(runtime().prefs());
    runtime().audio().setListenerVolume(on ? 1.f : 0.f);
    if (sound)
        sound->setIsOnWithoutNotify(on);
}

// The saved switch is left alone, since AdsEnd() reads it to restore the volume.
void PauseMenu::MuteOnTemporally() {
    runtime().audio().setListenerVolume(0);
}

} // namespace tessaro
