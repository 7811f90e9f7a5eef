#include "platform/audio.hpp"

#include "platform/runtime.hpp"

namespace tessaro {

void AudioSource::play() {
    if (isActiveAndEnabled() && !clip.empty())
        runtime().audio().play(clip, volume, loop);
}

} // namespace tessaro
