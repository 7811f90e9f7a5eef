#include "leaderboard/color_top100.hpp"

#include <string>

#include "leaderboard/table_orders.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"

namespace tessaro {

namespace {
// Truncated toward zero, within the integer's range (a float average of huge scores may pass it).
int truncated(float v) {
    if (!(v == v))
        return 0;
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
}

Color colorTop100::colorFor(float n) {
    if (n <= 50)
        return {1, n / 50, 0, 1};
    return {1 - (n - 50) / 50, 1, 0, 1};
}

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
        IOS2->color = GetColor(androidAverage == 0 ? 0 : iosAverage - androidAverage + 50);
        IOS2->text = std::to_string(truncated(iosAverage));
    }
    if (Android2) {
        Android2->color = GetColor(iosAverage == 0 ? 0 : androidAverage - iosAverage + 50);
        Android2->text = std::to_string(truncated(androidAverage));
    }
}

void colorTop100::ChangingPanel() {
    if (!Panel1 || !Panel2)
        return;
    if (Panel1->activeSelf()) {
        Panel1->setActive(false);
        Panel2->setActive(true);
    } else {
        Panel2->setActive(false);
        Panel1->setActive(true);
    }
}

} // namespace tessaro
