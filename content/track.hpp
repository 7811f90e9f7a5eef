#pragma once
// The track's pools, spawner and markers.
#include "platform/scene.hpp"

namespace tessaro {
class ConnexionServer;
}

namespace tessaro::content {

struct TrackLinks {
    GameObject* cube = nullptr;
    ConnexionServer* server = nullptr;
};

void buildTrack(Scene& s, const TrackLinks& links);

} // namespace tessaro::content
