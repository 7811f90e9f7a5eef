#pragma once
// The leaderboard's platform panel: how many of the table's players are on Android and on iOS, and their
// average best scores, in colours from red through yellow to green; the desktop game's players beside
// them, and only the platforms the table's players play on.
#include <array>
#include <vector>

#include "leaderboard/protocol.hpp"
#include "platform/runtime/component.hpp"
#include "platform/ui/widgets.hpp"
#include "platform/util/math.hpp"

namespace tessaro {

class colorTop100 : public ComponentOf<colorTop100> {
  public:
    Text* Android = nullptr;      // Android players' head count
    Text* IOS = nullptr;          // iOS players' head count
    Text* Android2 = nullptr;     // Android players' average best score
    Text* IOS2 = nullptr;         // iOS players' average best score
    GameObject* Panel1 = nullptr; // one of the two panels the toggle switches between
    GameObject* Panel2 = nullptr; // the other
    // The desktop game's players: their head count and average best score. Each figure stands in its
    // line (its parent, with the platform's name); a line shows only while its platform has players in
    // the table, and the lines shown take the places of the first ones, in order: Android, iOS, desktop.
    Text* Desktop = nullptr;
    Text* Desktop2 = nullptr;

    void ChangeColor(int _Apple, int _Android); // the head counts and their colours
    // The average best scores of the rows classified Android and iOS, and their colours.
    void ChangeMoyenneHighScore(const std::vector<PlayerScore>& players, float ios, float android);
    void ChangingPanel(); // shows the other panel
    // The desktop players' head count and average best score (coloured against the phone players' when
    // there are any, else in the panel's own ink).
    void ChangeDesktop(const std::vector<PlayerScore>& players, int desktop);
    // Shows the lines of the platforms with players, and the panel while any has.
    void showPlatforms(int android, int ios, int desktop);

    // 0 red, 50 yellow, 100 green; outside 0 to 100 the components leave 0 to 1 (drawn saturated).
    static Color colorFor(float n);

    void references(References& r) override;

  private:
    Color GetColor(float n) const { return colorFor(n); } // colour of a figure
    // The places of each panel's lines as the scene laid them out, and the desktop average's own ink.
    void readSceneLayout();
    // Each panel's figures, in the order of their lines.
    std::array<std::array<Text*, 3>, 2> lines() const {
        return {{{Android, IOS, Desktop}, {Android2, IOS2, Desktop2}}};
    }
    std::array<std::array<Vec2, 3>, 2> places_{};
    Color plainInk_{1, 1, 1, 1};
    bool layoutRead_ = false;
};

} // namespace tessaro
