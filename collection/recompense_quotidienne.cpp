#include "collection/recompense_quotidienne.hpp"

#include "collection/notif.hpp"
#include "collection/panel_dayli_recompense.hpp"
#include "collection/skin.hpp"
#include "collection/tirage.hpp"
#include "foundations/keys.hpp"
#include "foundations/saturating.hpp"
#include "foundations/saved_progress.hpp"
#include "platform/runtime/runtime.hpp"

namespace tessaro {

DailyWindow dailyWindow(double minutes) {
    if (minutes > kDailyWindowCloses)
        return DailyWindow::Restarts;
    if (minutes >= kDailyWindowOpens)
        return DailyWindow::Continues;
    return DailyWindow::TooSoon;
}

void recompenseQuotidienne::references(References& r) {
    r(TESSARO_REF(skin));
    r(TESSARO_REF(tutorial));
    r(TESSARO_REF(notif_));
    r(TESSARO_REF(PanelDailyRecompense));
}

void recompenseQuotidienne::awake() {
    Preferences& prefs = runtime().prefs();
    std::vector<std::string> names = skin ? skin->catalogueNames() : std::vector<std::string>{};
    runFirstLaunch(prefs, names, formatDateTime(runtime().calendar().now()));
    // What a quit or a crash left half done is finished, and damage mended, before anything reads it.
    Log& log = runtime().log();
    finishPaidDraw(prefs, names, runtime().random(), log);
    payOwedDailyReward(prefs, log);
    repairGemMultiplier(prefs, log);
    if (tutorial)
        tutorial->setEnabled(tutorialWanted(prefs));
}

void recompenseQuotidienne::start() {
    loadReference();
}

void recompenseQuotidienne::loadReference() {
    Runtime& rt = runtime();
    const LocalDateTime now = rt.calendar().now();
    std::string_view saved = rt.prefs().getString(keys::Time);
    if (saved.empty()) {
        // No reference (lost, or saved as another kind) would keep the window shut for good: a fresh
        // window starts now, and its reward comes 12 hours from now.
        rt.log().warning("The daily reward's time is missing or not a text: the reference starts again now");
        SaveReference();
        return;
    }
    std::optional<LocalDateTime> reference = parseDateTime(saved);
    if (!reference) {
        // Another form (an older version, another culture, an edit) would never read again: start over.
        rt.log().warning(LogLine() << "The daily reward's time \"" << saved
                                   << "\" cannot be read: the reference starts again now");
        SaveReference();
        return;
    }
    const double m = minutesBetween(*reference, now);
    if (m < -kDailyWindowCloses) {
        // A reference more than a day ahead of the clock (written while the clock was set ahead) would
        // keep the window shut until that day: it starts again now, and the next window opens 12 hours
        // from now, so nothing is paid twice.
        rt.log().warning(LogLine() << "The daily reward's time " << saved
                                   << " is ahead of the clock: the reference starts again now");
        SaveReference();
        return;
    }
    switch (dailyWindow(m)) {
    case DailyWindow::Continues:
        dailyRecompense(1);
        break;
    case DailyWindow::Restarts:
        dailyRecompense(0);
        break;
    case DailyWindow::TooSoon:
        break;
    }
}

void recompenseQuotidienne::dailyRecompense(int day) {
    if (notif_)
        notif_->NewNotif("There is a new daily recompense.", kDailyWindowOpens);
    SaveReference();
    Preferences& prefs = runtime().prefs();
    if (day == 1) {
        addToSavedInt(prefs, keys::Day, 1);
        if (PanelDailyRecompense)
            PanelDailyRecompense->affichageDailyRecompense(false);
    } else {
        prefs.setInt(keys::Day, 0);
        if (PanelDailyRecompense)
            PanelDailyRecompense->affichageDailyRecompense(true);
    }
}

void recompenseQuotidienne::SaveReference() {
    runtime().prefs().setString(keys::Time, formatDateTime(runtime().calendar().now()));
}

} // namespace tessaro
