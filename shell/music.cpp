/*
 * Sets a random entry of musique as the source's clip and plays it.
 */
#include "shell/music.hpp"

#include "platform/runtime/runtime.hpp"

namespace tessaro {

void music::start() {
    Runtime& rt = runtime();
    if (!audioSource || musique.empty()) {
        rt.log().warning(!audioSource ? "music: no audio source, the scene plays without music"
                                      : "music: no track, the scene plays without music");
        return;
    }
    // The check above rules out an empty list; with three tracks, pick must be 0, 1 or 2.
    int pick = rt.random().range(0, static_cast<int32_t>(musique.size()));
    audioSource->clip = musique[static_cast<size_t>(pick)];
    audioSource->play();
}

} // namespace tessaro
