/*
 * Shows the streak's rewards and settles today's. Opening the panel fixes the amount twice, in
 * owed_ and in the preferences; closing it pays from owed_ and deletes the saved one. If the game
 * ends in between, payOwedDailyReward pays the saved amount at the next load, and it has to run
 * before the panel opens again, because opening overwrites that key.
 */
#include "collection/panel_dayli_recompense.hpp"

#include <algorithm>
#include <charconv>

#include "foundations/keys.hpp"
#include "foundations/saturating.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/ui/widgets.hpp"
#include "run/deplacemennt.hpp"

namespace tessaro {

int32_t dailyReward(int64_t day) {
    const auto& table = PanelDayliRecompense::_récompense;
    // Day 2 gives 100; day 40 is held to index 12 and gives 650, and a negative day gives 10.
    return table[static_cast<size_t>(std::clamp<int64_t>(day, 0, static_cast<int64_t>(table.size()) - 1))];
}

void PanelDayliRecompense::references(References& r) {
    r(TESSARO_REF(récompenses));
    r(TESSARO_REF(DayNumber));
    r(TESSARO_REF(TimeNextRecompense));
    r(TESSARO_REF(deplacemennt));
    r(TESSARO_REF(thisPanel));
    r(TESSARO_REF(Panel));
    r(TESSARO_REF(menuButtons), Need::Optional); // without it the menu stays as it is
    r(TESSARO_REF(source), Need::Optional);      // a silent payment
}

void PanelDayliRecompense::start() {
    SetTime();
}

void PanelDayliRecompense::affichageDailyRecompense(bool TimeisOut) {
    Preferences& prefs = runtime().prefs();
    // Must come before the day is read below: a restart then shows 50 for today, followed by 100
    // and 200.
    if (TimeisOut)
        prefs.setInt(keys::Day, 1);
    if (thisPanel)
        thisPanel->setEnabled(true);
    setActive(Panel, true);
    setActive(menuButtons, false);
    const int64_t d = prefs.getInt(keys::Day);
    for (size_t i = 0; i < récompenses.size(); ++i)
        setNumber(récompenses[i], dailyReward(d + static_cast<int64_t>(i)));
    for (size_t i = 0; i < DayNumber.size(); ++i)
        setNumber(DayNumber[i], d + static_cast<int64_t>(i), "Day ");
    // Today's reward as computed here, whatever its label holds by the time the panel closes.
    owed_ = {static_cast<int32_t>(std::clamp<int64_t>(d, 0, INT32_MAX)), dailyReward(d)};
    // Saved with the day and its time: a quit while the panel is up pays it at the next load.
    prefs.setInt(keys::DailyRewardOwed, owed_.gems);
    SetTime();
}

void PanelDayliRecompense::backDailyRecompense() {
    // A second close finds nothing owed and only hides the panel.
    if (owed_.gems > 0) {
        Payment paid = owed_;
        owed_ = {};
        ++payments_;
        lastPayment_ = paid;
        Preferences& prefs = runtime().prefs();
        if (deplacemennt) {
            deplacemennt->addCoin(paid.gems);
        } else {
            addToSavedInt(prefs, keys::Coin, paid.gems);
            addToSavedInt(prefs, keys::CoinAll, paid.gems);
        }
        prefs.deleteKey(keys::DailyRewardOwed); // in the same frame as the payment
        if (source)
            source->play();
    }
    if (thisPanel)
        thisPanel->setEnabled(false);
    setActive(Panel, false);
    setActive(menuButtons, true);
}

bool payOwedDailyReward(Preferences& prefs, Log& log) {
    if (!prefs.hasKey(keys::DailyRewardOwed))
        return false;
    // A negative saved amount counts as 0, so a damaged value cannot take gems away.
    const int32_t gems = std::max(prefs.getInt(keys::DailyRewardOwed), 0);
    prefs.deleteKey(keys::DailyRewardOwed);
    addToSavedInt(prefs, keys::Coin, gems);
    addToSavedInt(prefs, keys::CoinAll, gems);
    log.info(LogLine() << "The daily reward of " << gems << " gems shown before the game closed is paid");
    return true;
}

void PanelDayliRecompense::SetTime() {
    // The time until the next window opens: 12 hours after the saved reference.
    Runtime& rt = runtime();
    // A full 12 hours is shown when the saved time is missing or unreadable.
    double minutes = 720;
    if (auto reference = parseDateTime(rt.prefs().getString(keys::Time)))
        minutes = 720 - minutesBetween(*reference, rt.calendar().now());
    // Never below 0 once the window is open. With 100.5 minutes elapsed, 619.5 is cut to 619 and
    // reads "10 hour 19 minute".
    const int64_t left = std::clamp<int64_t>(static_cast<int64_t>(minutes), 0, 720 * 1000);
    if (!TimeNextRecompense)
        return;
    setNumber(TimeNextRecompense, left / 60, "Nouvelle récompense dans ", " hour ");
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, left % 60).ptr;
    TimeNextRecompense->text.append(digits, end);
    TimeNextRecompense->text.append(" minute");
}

} // namespace tessaro
