#pragma once
// Watching another player's run: the game hands over a run's proof (a verified best it downloaded), and
// the viewer plays it where the player sees it (the window, between two of the game's frames, on a
// runtime of its own; the game stands still meanwhile and takes up where it was). Main thread only.
#include <string>

namespace tessaro {

class RunViewer {
  public:
    virtual ~RunViewer() = default;
    // whose: the pseudo as the table shows it, for the banner.
    virtual void watch(std::string proof, std::string whose) = 0;
};

} // namespace tessaro
