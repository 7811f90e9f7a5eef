#pragma once
// The track's pools, spawner and markers.
#include "platform/scene.hpp"

namespace tessaro {
class Spawn;
}

namespace tessaro {
class ConnexionServer;
}


namespace tessaro::content {

struct TrackLinks {
    GameObject* cube = nullptr;
    ConnexionServer* server = nullptr;
};

void buildTrack(Scene& s, const TrackLinks& links);

// Places the score markers when the scene starts.
class TrackMarkers : public ComponentOf<TrackMarkers> {
public:
    Spawn* spawn = nullptr;
    void start() override;
    void remapReferences(const ReferenceMap& m) override { m.remap(spawn); }
};

} // namespace tessaro::content
