/*
 * Ties the settings widgets to the preferences in both directions. awake hooks a listener to each
 * control that writes its new value to the store, while Hud_launch and RefreshHud read the store
 * back into the controls. Reading back uses the WithoutNotify setters, so that filling the screen
 * does not set off the listeners and write the values again. Each widget pointer is checked before
 * use.
 */
#include "shell/option_menu.hpp"

#include <charconv>

#include "foundations/keys.hpp"
#include "foundations/sound_switch.hpp"
#include "platform/runtime/runtime.hpp"

namespace tessaro {

void OptionMenu::references(References& r) {
    r(TESSARO_REF(sensivity));
    r(TESSARO_REF(textSensivity));
    r(TESSARO_REF(sound));
    r(TESSARO_REF(pausefinger));
    r(TESSARO_REF(inverted));
    r(TESSARO_REF(showFps));
    r(TESSARO_REF(openButton));
}

// The handlers ignore the value the event carries and read the widget itself, so they can also be
// called directly.
void OptionMenu::awake() {
    if (sensivity)
        sensivity->onValueChanged.add([this](float) { SensivityChanged(); });
    if (sound)
        sound->onValueChanged.add([this](bool) { soundIsOn(); });
    if (pausefinger)
        pausefinger->onValueChanged.add([this](bool) { changement(); });
    if (inverted)
        inverted->onValueChanged.add([this](bool) { isInverted(); });
    if (showFps)
        showFps->onValueChanged.add([this](bool) { showFpsChanged(); });
    if (openButton)
        openButton->onClick.add([this] { Hud_launch(); });
}

// Up to seven significant digits, as the settings have always shown it.
void OptionMenu::showSensitivity(float value) {
    if (!textSensivity)
        return;
    // to_chars writes no terminating zero, so the text ends at r.ptr; seven digits with sign,
    // point and exponent fit in 32 bytes.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 7);
    textSensivity->text.assign(buf, r.ptr);
}

void OptionMenu::Hud_launch() {
    float s = runtime().prefs().getFloat(keys::sensivity);
    showSensitivity(s);
    // Undoes the x 5 + 1 of SensivityChanged: a stored 3.5 puts the scrollbar at 0.5.
    if (sensivity)
        sensivity->setValueWithoutNotify((s - 1) / 5);
    RefreshHud();
}

void OptionMenu::RefreshHud() {
    const Preferences& prefs = runtime().prefs();
    if (pausefinger)
        pausefinger->setIsOnWithoutNotify(prefs.getInt(keys::offfingers) == 1);
    if (sound)
        sound->setIsOnWithoutNotify(soundIsOnInStore(prefs));
    // isInverted stores only 1 or 2; on any other number the toggle keeps the state it has.
    int reverse = prefs.getInt(keys::reverse);
    if (inverted && (reverse == 1 || reverse == 2))
        inverted->setIsOnWithoutNotify(reverse == 2);
    if (showFps)
        showFps->setIsOnWithoutNotify(prefs.getInt(keys::ShowFps) == 1);
}

void OptionMenu::SensivityChanged() {
    if (!sensivity)
        return;
    float s = sensivity->value() * 5 + 1;
    showSensitivity(s);
    runtime().prefs().setFloat(keys::sensivity, s);
}

void OptionMenu::soundIsOn() {
    if (sound && sound->isOn())
        MuteOFF();
    else
        MuteON();
}

void OptionMenu::MuteOFF() {
    switchSound(runtime().prefs(), runtime().audio(), true);
}

void OptionMenu::MuteON() {
    switchSound(runtime().prefs(), runtime().audio(), false);
}

void OptionMenu::changement() {
    // && binds before ?:, so a missing toggle stores 0.
    runtime().prefs().setInt(keys::offfingers, pausefinger && pausefinger->isOn() ? 1 : 0);
}

void OptionMenu::isInverted() {
    runtime().prefs().setInt(keys::reverse, inverted && inverted->isOn() ? 2 : 1);
}

void OptionMenu::showFpsChanged() {
    runtime().prefs().setInt(keys::ShowFps, showFps && showFps->isOn() ? 1 : 0);
}

} // namespace tessaro
