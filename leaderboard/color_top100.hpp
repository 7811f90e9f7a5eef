#pragma once
// The leaderboard's platform panel: how many of the table's players are on Android and on iOS, and their
// average best scores, in colours from red through yellow to green.
#include <vector>

#include "leaderboard/protocol.hpp"
#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/widgets.hpp"

namespace tessaro {

class colorTop100 : public ComponentOf<colorTop100> {
  public:
    Text* Android = nullptr;      // Android players' head count
    Text* IOS = nullptr;          // iOS players' head count
    Text* Android2 = nullptr;     // Android players' average best score
    Text* IOS2 = nullptr;         // iOS players' average best score
    GameObject* Panel1 = nullptr; // one of the two panels the toggle switches between
    GameObject* Panel2 = nullptr; // the other

    void ChangeColor(int _Apple, int _Android); // the head counts and their colours
    // The average best scores of the rows classified Android and iOS, and their colours.
    void ChangeMoyenneHighScore(const std::vector<PlayerScore>& players, float ios, float android);
    void ChangingPanel(); // shows the other panel

    // 0 red, 50 yellow, 100 green; outside 0 to 100 the components leave 0 to 1 (drawn saturated).
    static Color colorFor(float n);

    void references(References& r) override;

  private:
    Color GetColor(float n) const { return colorFor(n); } // colour of a figure
};

} // namespace tessaro
