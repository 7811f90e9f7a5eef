/*
 * Fills the leaderboard's per-platform figures: how many players each platform has and their
 * average best score, each coloured through GetColor. The counts come from the caller, while the
 * score sums are taken here from the player rows, so both must describe the same table. Platforms
 * without players can be hidden, the remaining lines closing up into the places the scene gave
 * them. Those places are read once, before anything is moved, and reused on each later table.
 */
#include "leaderboard/color_top100.hpp"

#include <string>

#include "leaderboard/table_orders.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/runtime/scene.hpp"

namespace tessaro {

namespace {
// Truncated toward zero, within the integer's range (a float average of huge scores may pass it).
int truncated(float v) {
    // Only NaN differs from itself; it would pass both range checks below and reach the cast.
    if (!(v == v))
        return 0;
    // As a float this limit rounds up to 2147483648, so >= catches each value too large for the
    // cast, whose result would be undefined.
    if (v >= 2147483647.f)
        return 2147483647;
    if (v <= -2147483648.f)
        return -2147483647 - 1;
    return static_cast<int>(v);
}
} // namespace

void colorTop100::references(References& r) {
    r(TESSARO_REF(Android));
    r(TESSARO_REF(IOS));
    r(TESSARO_REF(Android2));
    r(TESSARO_REF(IOS2));
    r(TESSARO_REF(Panel1));
    r(TESSARO_REF(Panel2));
    r(TESSARO_REF(Desktop), Need::Optional);  // the desktop players not shown
    r(TESSARO_REF(Desktop2), Need::Optional); // likewise
}

// Red at 0, yellow at 50, green at 100: 25 gives {1, 0.5, 0}, 75 gives {0.5, 1, 0}. Both halves
// meet at {1, 1, 0}.
Color colorTop100::colorFor(float n) {
    if (n <= 50)
        return {1, n / 50, 0, 1};
    return {1 - (n - 50) / 50, 1, 0, 1};
}

// Apple's count comes first here, but showPlatforms takes Android's first; all are ints, so a swap
// would compile unnoticed.
void colorTop100::ChangeColor(int _Apple, int _Android) {
    if (Android) {
        Android->text = std::to_string(_Android);
        Android->color = GetColor(static_cast<float>(_Android));
    }
    if (IOS) {
        IOS->text = std::to_string(_Apple);
        IOS->color = GetColor(static_cast<float>(_Apple));
    }
}

void colorTop100::ChangeMoyenneHighScore(const std::vector<PlayerScore>& players, float ios, float android) {
    float androidSum = 0, iosSum = 0;
    for (const PlayerScore& p : players) {
        switch (leaderboard::platformOf(p.OperatingSystem)) {
        case leaderboard::Platform::Android:
            androidSum += static_cast<float>(p.highScore);
            break;
        case leaderboard::Platform::IOS:
            iosSum += static_cast<float>(p.highScore);
            break;
        case leaderboard::Platform::Other:
            break;
        }
    }
    runtime().log().debug([&](LogLine& l) { l << androidSum; });
    float androidAverage = android != 0 ? androidSum / android : 0;
    float iosAverage = ios != 0 ? iosSum / ios : 0;
    if (IOS2) {
        // 50 means level with the other platform: averages of 120 on iOS and 100 on Android give
        // 70 here and 30 below. With no average to compare against, the value is 0.
        IOS2->color = GetColor(androidAverage == 0 ? 0 : iosAverage - androidAverage + 50);
        IOS2->text = std::to_string(truncated(iosAverage));
    }
    if (Android2) {
        Android2->color = GetColor(iosAverage == 0 ? 0 : androidAverage - iosAverage + 50);
        Android2->text = std::to_string(truncated(androidAverage));
    }
}

// The lines' places and the desktop average's ink as the scene made them, read before the first table
// moves or colours them.
void colorTop100::readSceneLayout() {
    if (layoutRead_)
        return;
    // A second reading would take lines already moved by showPlatforms for the scene's own layout.
    layoutRead_ = true;
    const auto figures = lines();
    for (size_t side = 0; side < 2; ++side)
        for (size_t i = 0; i < 3; ++i) {
            GameObject* line = figures[side][i] ? figures[side][i]->gameObject().parent() : nullptr;
            if (Widget* box = line ? line->getComponent<Widget>() : nullptr)
                places_[side][i] = box->rect.anchor;
        }
    if (Desktop2)
        plainInk_ = Desktop2->color;
}

void colorTop100::ChangeDesktop(const std::vector<PlayerScore>& players, int desktop) {
    readSceneLayout();
    float desktopSum = 0, phoneSum = 0;
    int phones = 0;
    for (const PlayerScore& p : players) {
        // Tested first, so a desktop row never counts as a phone, whatever platformOf says of it.
        if (leaderboard::fromTheDesktopGame(p.OperatingSystem))
            desktopSum += static_cast<float>(p.highScore);
        else if (leaderboard::platformOf(p.OperatingSystem) != leaderboard::Platform::Other) {
            phoneSum += static_cast<float>(p.highScore);
            ++phones;
        }
    }
    if (Desktop) {
        Desktop->text = std::to_string(desktop);
        Desktop->color = GetColor(static_cast<float>(desktop));
    }
    if (Desktop2) {
        float average = desktop > 0 ? desktopSum / static_cast<float>(desktop) : 0;
        Desktop2->text = std::to_string(truncated(average));
        // Same scale around 50, against all phones together; without phone players the scene's own
        // colour returns.
        Desktop2->color =
            phones > 0 ? GetColor(average - phoneSum / static_cast<float>(phones) + 50) : plainInk_;
    }
}

void colorTop100::showPlatforms(int android, int ios, int desktop) {
    readSceneLayout();
    const auto figures = lines();
    // Same order as the figures from lines(), since one index serves both.
    const bool shown[3] = {android > 0, ios > 0, desktop > 0};
    for (size_t side = 0; side < 2; ++side) {
        size_t place = 0;
        for (size_t i = 0; i < 3; ++i) {
            Text* figure = figures[side][i];
            GameObject* line = figure ? figure->gameObject().parent() : nullptr;
            Widget* box = line ? line->getComponent<Widget>() : nullptr;
            if (!box)
                continue;
            line->setActive(shown[i]);
            // The place advances only for shown lines: with no Android players, iOS takes place 0
            // and desktop place 1.
            if (shown[i])
                box->rect.anchor = places_[side][place++];
        }
    }
    gameObject().setActive(shown[0] || shown[1] || shown[2]);
}

void colorTop100::ChangingPanel() {
    if (!Panel1 || !Panel2)
        return;
    // Panel1 alone decides, so exactly one panel is on afterwards, even if both or neither were
    // before.
    if (Panel1->activeSelf()) {
        Panel1->setActive(false);
        Panel2->setActive(true);
    } else {
        Panel2->setActive(false);
        Panel1->setActive(true);
    }
}

} // namespace tessaro
