#pragma once
// The daily reward's panel: today's reward and the coming days', the time left until the next reward,
// and the close control that pays today's reward into the wallet.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/audio.hpp"
#include "platform/runtime/component.hpp"

namespace tessaro {

class GameObject;
class Text;
class Image;
class Deplacemennt;
class Preferences;
class Log;

// The reward of streak day `day`; days past the table's end get its last amount.
int32_t dailyReward(int64_t day);

// A daily reward granted and not paid (the game quit or crashed with the panel up), paid at the next load
// into the wallet and the gems collected. Returns whether one was owed.
bool payOwedDailyReward(Preferences& prefs, Log& log);

class PanelDayliRecompense : public ComponentOf<PanelDayliRecompense> {
  public:
    std::vector<Text*> récompenses;       // amount labels: 0 is today's, i the reward i days later
    std::vector<Text*> DayNumber;         // day-number labels, in the same order
    Text* TimeNextRecompense = nullptr;   // the countdown line
    Deplacemennt* deplacemennt = nullptr; // the wallet's owner
    Image* thisPanel = nullptr;           // the panel's background, drawn or not
    GameObject* Panel = nullptr;          // the panel
    GameObject* menuButtons = nullptr;    // the main menu's controls, out of reach while the panel shows
    AudioSource* source = nullptr;        // the fanfare of the reward paid

    void affichageDailyRecompense(bool TimeisOut); // shows the panel (TimeisOut: the streak restarts)
    void backDailyRecompense();                    // pays today's reward, once, and hides the panel
    void SetTime();                                // writes the countdown line

    // Rewards paid in this scene, and the last one (the run's report reads them).
    struct Payment {
        int32_t day = 0, gems = 0;
    };
    int payments() const { return payments_; }
    Payment lastPayment() const { return lastPayment_; }

    void start() override;
    void references(References& r) override;

  private:
    // Gems by streak day (dailyReward reads it).
    static constexpr std::array<int32_t, 13> _récompense = {10,  50,  100, 200, 250, 300, 350,
                                                            400, 450, 500, 550, 600, 650};
    friend int32_t dailyReward(int64_t day);
    Payment owed_; // what closing the panel pays; nothing once paid
    int payments_ = 0;
    Payment lastPayment_;
};

} // namespace tessaro
