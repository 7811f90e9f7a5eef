/*
 * Passes playback on to the mixer while logging what was asked for, and keeps the looping voices
 * in a list that play extends, stop and stopAll shrink, and looping reads.
 */
#include "platform/headless/recording_audio.hpp"

#include <algorithm>

namespace tessaro {

VoiceId RecordingAudio::play(std::string_view clip, float volume, bool loop, AudioChannel channel) {
    // The log keeps the first 4096 plays while the counter goes on: after 5000 calls it holds 4096
    // entries and playCount is 5000.
    if (played.size() < 4096)
        played.push_back({std::string(clip), volume, loop, channel});
    ++playCount;
    VoiceId voice = mixer_.play(clip, volume, loop, channel);
    if (!voice) // known by name only: a voice of its own, so a loop can still be stopped
        voice = 0x80000000u | ++nextName_;
    if (loop)
        loops_.push_back({voice, std::string(clip)});
    return voice;
}

void RecordingAudio::stop(VoiceId voice) {
    mixer_.stop(voice);
    std::erase_if(loops_, [voice](const Loop& l) { return l.voice == voice; });
}

void RecordingAudio::stopAll() {
    mixer_.stopAll();
    loops_.clear();
}

std::vector<std::string> RecordingAudio::looping() const {
    std::vector<std::string> names;
    for (const Loop& l : loops_)
        names.push_back(l.clip);
    return names;
}

} // namespace tessaro
