/*
 * Moves one level between the saved preferences, the slider and the channel: start pushes the
 * saved value out, and slider changes bring a new one back.
 */
#include "shell/change_volume.hpp"

#include "platform/runtime/runtime.hpp"

namespace tessaro {

void ChangeVolume::awake() {
    if (Volume)
        Volume->onValueChanged.add([this](float) { OnSoundValueChange(); });
}

void ChangeVolume::start() {
    float level = key.empty() ? 1.f : runtime().prefs().getFloat(key, 1.f);
    // Restoring the level must not run the handler, which would save it again.
    if (Volume)
        Volume->setValueWithoutNotify(level);
    apply(level);
}

void ChangeVolume::OnSoundValueChange() {
    if (!Volume)
        return;
    apply(Volume->value());
    if (!key.empty())
        runtime().prefs().setFloat(key, Volume->value());
}

void ChangeVolume::apply(float level) {
    if (audioSource)
        runtime().audio().setChannelVolume(audioSource->channel, level);
}

} // namespace tessaro
