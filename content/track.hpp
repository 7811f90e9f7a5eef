#pragma once
// The track's pools, spawner and markers.
#include "platform/runtime/scene.hpp"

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

// Returns the spawner, which holds the pools.
Spawn& buildTrack(Scene& s, const TrackLinks& links);

// Places the score markers when the scene starts, and once more when the leaderboard's first table
// arrives (the friends' markers need it; each placement adds new friend markers, so only once).
class TrackMarkers : public ComponentOf<TrackMarkers> {
  public:
    Spawn* spawn = nullptr;
    void start() override;
    void update() override;
    void references(References& r) override;

  private:
    bool friendsPlaced_ = false;
};

} // namespace tessaro::content
