#include "platform/run_journal.hpp"

#include "platform/time.hpp"

namespace tessaro {

int64_t FrameJournal::frame() const {
    return time_ ? time_->frameCount() : 0;
}

void FrameJournal::note(std::string_view channel, std::string_view text) {
    if (!replay_)
        entries.push_back({frame(), std::string(channel), std::string(text)});
}

std::optional<std::string> FrameJournal::take(std::string_view channel) {
    if (!replay_)
        return std::nullopt;
    const int64_t now = frame();
    while (next_ < entries.size() && entries[next_].frame < now)
        ++next_;
    // The frame's entries in order (the ones taken already stand at -1); one of another channel is
    // left for its own reader.
    for (size_t i = next_; i < entries.size(); ++i) {
        if (entries[i].frame == -1)
            continue;
        if (entries[i].frame != now)
            break;
        if (entries[i].channel != channel)
            continue;
        entries[i].frame = -1;
        return std::move(entries[i].text);
    }
    return std::nullopt;
}

} // namespace tessaro
