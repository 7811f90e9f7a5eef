#pragma once
// The game's sounds, synthesised by our own code: the effects and the music tracks (names::clip).
#include <memory>
#include <string_view>
#include <vector>

#include "platform/audio_mixer.hpp"

namespace tessaro {
class AudioDevice;
}

namespace tessaro::content {

// Every clip name the game plays, in a fixed order.
std::vector<std::string_view> soundNames();
// The mono samples of one clip at the given rate, peak-normalised (effects to kEffectPeak, music tracks to
// kMusicPeak); empty for an unknown name. Deterministic: the same name and rate give the same samples.
std::vector<float> makeSound(std::string_view name, int rate);
// A music track as a stream: the same samples as makeSound's, made as they play; null for another name.
std::shared_ptr<const ClipStream> makeStream(std::string_view name, int rate);
inline constexpr float kEffectPeak = 0.8f;
inline constexpr float kMusicPeak = 0.45f; // under the effects, which must be heard over it

// Hands every clip to the device at its rate, when it plays samples at all: the effects made, the music
// tracks as ways to make their streams (AudioDevice::addClipMaker).
void addGameSounds(AudioDevice& audio);

} // namespace tessaro::content
