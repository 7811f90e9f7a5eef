/*
 * Plays a widget's press sound on the effects channel; an empty sound plays nothing.
 */
#include "platform/widgets.hpp"

#include "platform/runtime.hpp"

namespace tessaro {

void playPressSound(const Widget& w, PressSound sound) {
    if (!sound.empty())
        w.runtime().audio().play(sound, 1, false, AudioChannel::Effects);
}

} // namespace tessaro
