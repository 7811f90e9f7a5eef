#include "content/track.hpp"

namespace tessaro::content {

void buildTrack(Scene&, const TrackLinks&) {}

} // namespace tessaro::content
