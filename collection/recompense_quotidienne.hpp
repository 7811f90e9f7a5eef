#pragma once
// Daily reward. Its load step prepares the saved progress on a first launch, finishes what a quit or a
// crash left half done (a draw paid and not granted, a reward shown and not paid), mends a damaged gem
// multiplier, and switches the tutorial.
// At every scene start it tests the daily window: a player back 12 to 24 hours after the last reward gets
// the next day of the streak, one back later gets day 1 again; the panel shows the reward, which is paid
// when the player closes it, and a reminder is scheduled for when the next window opens, 12 hours later.
#include <cstdint>

#include "platform/runtime/component.hpp"

namespace tessaro {

class Skin;
class Component;
class notif;
class PanelDayliRecompense;

// Where a return falls, counted in minutes since the saved reference.
enum class DailyWindow {
    TooSoon,   // under 12 hours (or the clock went back): nothing
    Continues, // 12 to 24 hours, both included: the streak goes on
    Restarts,  // past 24 hours: the streak starts again at day 1
};
DailyWindow dailyWindow(double minutesSinceReference);
inline constexpr double kDailyWindowOpens = 720;   // minutes after the reference
inline constexpr double kDailyWindowCloses = 1440; // last minute that continues the streak

class recompenseQuotidienne : public ComponentOf<recompenseQuotidienne> {
  public:
    Skin* skin = nullptr;          // the catalogue, for the first-launch ownership keys
    Component* tutorial = nullptr; // enabled only while the tutorial must run (ours)
    notif* notif_ = nullptr;       // the reminder sender (`notif`)
    PanelDayliRecompense* PanelDailyRecompense = nullptr; // the panel

    void awake() override;
    void start() override;
    void references(References& r) override;

  private:
    void loadReference();          // the window test
    void dailyRecompense(int day); // a grant: 1 when the streak goes on, 0 when it starts again
    void SaveReference();          // "Time" = local now
};

} // namespace tessaro
