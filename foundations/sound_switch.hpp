#pragma once
// The game's sound switch: the saved "Mute" (the key's value is the switch itself: nonzero means sound on)
// and the listener volume, always changed together.
#include "foundations/keys.hpp"
#include "platform/audio.hpp"
#include "platform/preferences.hpp"

namespace tessaro {

inline bool soundIsOnInStore(const Preferences& prefs) {
    return prefs.getInt(keys::Mute) != 0;
}

// Sound on: listener volume 1 and "Mute" = 1; off: volume 0 and "Mute" = 0.
inline void switchSound(Preferences& prefs, AudioDevice& audio, bool on) {
    audio.setListenerVolume(on ? 1.f : 0.f);
    prefs.setInt(keys::Mute, on ? 1 : 0);
}

} // namespace tessaro
