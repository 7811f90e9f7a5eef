/*
 * Ties a source to the voice it started last, which stop() and setVolume() then act on.
 */
#include "platform/audio.hpp"

#include <algorithm>

#include "platform/runtime/runtime.hpp"

namespace tessaro {

void AudioSource::play() {
    if (!isActiveAndEnabled() || clip.empty())
        return;
    AudioDevice& audio = runtime().audio();
    // Without loop, earlier voices are not stopped and only the newest id is kept.
    if (loop)
        audio.stop(voice_.id); // one loop per source
    voice_.id = audio.play(clip, volume, loop, channel);
}

void AudioSource::stop() {
    if (voice_.id)
        runtime().audio().stop(voice_.id);
    voice_.id = 0;
}

void AudioSource::setVolume(float v) {
    volume = v;
    if (voice_.id)
        runtime().audio().setVoiceVolume(voice_.id, v);
}

} // namespace tessaro
