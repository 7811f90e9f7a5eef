// The daily reward on the real scene with a calendar the test moves: the window's boundaries, the streak
// and its table, the payment when the panel closes, the reminder, and a saved time or a clock that cannot
// be trusted.
#include <gtest/gtest.h>

#include <functional>

#include "collection/panel_dayli_recompense.hpp"
#include "collection/recompense_quotidienne.hpp"
#include "foundations/keys.hpp"
#include "tests/game/game_fixture.hpp"

using namespace tessaro;
using test::GameFixture;

namespace {

struct Daily : ::testing::Test {
    GameFixture g;
    void SetUp() override { g.rt.frame(); } // the first launch: the reference is now
    // A new scene some minutes later (every game ends with one).
    void returnAfter(double minutes) {
        g.calendar.advanceMinutes(minutes);
        g.rt.loadScene(names::SampleScene);
        g.rt.frame();
    }
    GameObject& panelObject() { return *g.rt.scene().findAny(names::object::PanelDailyRecompense); }
    PanelDayliRecompense& panel() { return *panelObject().getComponent<PanelDayliRecompense>(); }
    bool shown() { return panelObject().activeSelf(); }
    void collect() { g.press(names::object::DailyClose); }
};

TEST_F(Daily, TheWindowOpensAt720MinutesAndTheStreakGoesOnUntil1440) {
    struct Case {
        double minutes;
        bool reward;
        int day; // after it
    };
    // Each return is measured from the previous reward (or the first launch).
    const Case cases[] = {{719, false, 0},     {1, true, 1},      {720, true, 2}, {1440, true, 3},
                          {1441, true, 1},     {719.9, false, 1}, {0.1, true, 2}, {-30, false, 2},
                          {30 + 720, true, 3}, {3000, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        std::string before(g.prefs.getString(keys::Time));
        returnAfter(c.minutes);
        EXPECT_EQ(shown(), c.reward);
        EXPECT_EQ(g.prefs.getInt(keys::Day), c.day);
        if (!c.reward)
            EXPECT_EQ(g.prefs.getString(keys::Time), before);
        else
            EXPECT_EQ(g.prefs.getString(keys::Time), formatDateTime(g.calendar.now()));
    }
}

TEST_F(Daily, ThePanelShowsTheComingDaysAndClosingPaysTodaysRewardOnce) {
    struct Case {
        int savedDay;
        const char* today;
        const char* gems;
        const char* lastDay;
        const char* lastGems;
        int paid;
    };
    const Case cases[] = {
        {0, "Day 1", "50", "Day 5", "300", 50},
        {3, "Day 4", "250", "Day 8", "450", 250},
        {10, "Day 11", "600", "Day 15", "650", 600}, // past the table: its last amount
        {40, "Day 41", "650", "Day 45", "650", 650},
    };
    int wallet = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today);
        g.prefs.setInt(keys::Day, c.savedDay);
        returnAfter(800);
        ASSERT_TRUE(shown());
        EXPECT_EQ(panel().DayNumber.front()->text, c.today);
        EXPECT_EQ(panel().récompenses.front()->text, c.gems);
        EXPECT_EQ(panel().DayNumber.back()->text, c.lastDay);
        EXPECT_EQ(panel().récompenses.back()->text, c.lastGems);
        EXPECT_EQ(g.prefs.getInt(keys::Coin), wallet); // nothing before the close
        panel().récompenses.front()->text = "99999";   // what the label says does not count
        const int allBefore = g.prefs.getInt(keys::CoinAll);
        collect();
        wallet += c.paid;
        EXPECT_FALSE(shown());
        EXPECT_EQ(g.prefs.getInt(keys::Coin), wallet);
        EXPECT_EQ(g.prefs.getInt(keys::CoinAll), allBefore + c.paid);
        panel().backDailyRecompense(); // closed again: nothing more
        EXPECT_EQ(g.prefs.getInt(keys::Coin), wallet);
        EXPECT_EQ(panel().payments(), 1);
        EXPECT_EQ(panel().lastPayment().gems, c.paid);
        EXPECT_EQ(panel().TimeNextRecompense->text, "Nouvelle récompense dans 12 hour 0 minute");
    }
}

TEST_F(Daily, EachRewardSchedulesTheReminderTwelveHoursLater) {
    returnAfter(719);
    EXPECT_TRUE(g.notifications.scheduled.empty());
    returnAfter(1);
    ASSERT_EQ(g.notifications.scheduled.size(), 1u);
    const LocalNotification& n = g.notifications.scheduled[0];
    EXPECT_EQ(n.title, "Tessaro");
    EXPECT_EQ(n.text, "There is a new daily recompense.");
    EXPECT_EQ(n.channelId, "channel_id");
    EXPECT_TRUE(n.autoCancel);
    EXPECT_EQ(minutesBetween(g.calendar.now(), n.fireTime), 720);
    ASSERT_FALSE(g.notifications.channels.empty());
    const NotificationChannel& ch = g.notifications.channels.back();
    EXPECT_EQ(ch.id, "channel_id");
    EXPECT_EQ(ch.name, "Default Channel");
    EXPECT_EQ(ch.description, "Generic notifications");
    EXPECT_EQ(ch.importance, 4);
    returnAfter(720);
    EXPECT_EQ(g.notifications.scheduled.size(), 2u); // one more; the earlier one stays
}

TEST_F(Daily, AnUnreadableSavedTimeIsLoggedAndStartsAgainNow) {
    for (const char* bad : {"12/24/2026 1:00:00 PM", "2026-01-01 12:00:00", "1/1/2026 12:00:00", "garbage"}) {
        SCOPED_TRACE(bad);
        g.prefs.setString(keys::Time, bad);
        g.log.clear();
        returnAfter(5000);
        EXPECT_FALSE(shown());
        EXPECT_TRUE(g.log.contains("cannot be read: the reference starts again now"));
        EXPECT_EQ(g.prefs.getString(keys::Time), formatDateTime(g.calendar.now())); // the exact form
        returnAfter(720);
        EXPECT_TRUE(shown()); // the window works again
        collect();
    }
}

// Without a reference the window never opened again: a missing time or one of another kind starts a fresh
// window, said once, whose reward comes 12 hours later.
TEST_F(Daily, AMissingSavedTimeOrOneOfAnotherKindStartsAFreshWindowSaidOnce) {
    struct Case {
        const char* name;
        std::function<void(Preferences&)> damage;
    };
    const Case cases[] = {
        {"missing", [](Preferences& p) { p.deleteKey(keys::Time); }},
        {"an integer", [](Preferences& p) { p.setInt(keys::Time, 20260101); }},
        {"a float", [](Preferences& p) { p.setFloat(keys::Time, 1.5f); }},
        {"empty", [](Preferences& p) { p.setString(keys::Time, ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage(g.prefs);
        g.log.clear();
        returnAfter(5000);
        EXPECT_FALSE(shown());
        EXPECT_TRUE(
            g.log.has(LogLevel::Warning,
                      "The daily reward's time is missing or not a text: the reference starts again now"));
        EXPECT_EQ(g.prefs.getString(keys::Time), formatDateTime(g.calendar.now()));
        g.log.clear();
        returnAfter(719);
        EXPECT_FALSE(shown());
        EXPECT_FALSE(g.log.contains("the reference starts again now"));
        returnAfter(1);
        EXPECT_TRUE(shown());
        collect();
    }
}

// A reward granted and not collected (the game quit with the panel up) is paid at the next launch, once.
TEST_F(Daily, ARewardLeftOnThePanelIsPaidAtTheNextLaunchOnce) {
    returnAfter(720);
    ASSERT_TRUE(shown());
    GameFixture next(g.prefs.snapshot()); // the game quit here: the next launch's load
    next.calendar.set(g.calendar.now());
    EXPECT_EQ(next.prefs.getInt(keys::Coin), 50);
    EXPECT_EQ(next.prefs.getInt(keys::CoinAll), 50);
    EXPECT_EQ(next.prefs.getInt(keys::Day), 1);
    EXPECT_FALSE(next.prefs.hasKey(keys::DailyRewardOwed));
    next.rt.runFrames(2);
    EXPECT_FALSE(next.rt.scene().findAny(names::object::PanelDailyRecompense)->activeSelf());
    next.rt.loadScene(names::SampleScene);
    EXPECT_EQ(next.prefs.getInt(keys::Coin), 50);
}

TEST_F(Daily, AClockThatGoesBackNeverPaysTwiceForOneWindow) {
    returnAfter(720);
    collect();
    const int paid = g.prefs.getInt(keys::Coin);
    returnAfter(-300); // set back five hours: nothing
    EXPECT_FALSE(shown());
    returnAfter(300 + 719); // back to 11 h 59 after the reward: still nothing
    EXPECT_FALSE(shown());
    returnAfter(1);
    EXPECT_TRUE(shown());
    collect();
    EXPECT_EQ(g.prefs.getInt(keys::Coin), paid + 100);
    // Set back more than a day: the reference cannot be trusted and starts again now, paying nothing.
    returnAfter(-3 * 1440);
    EXPECT_FALSE(shown());
    EXPECT_EQ(g.prefs.getString(keys::Time), formatDateTime(g.calendar.now()));
    returnAfter(719);
    EXPECT_FALSE(shown());
    returnAfter(1);
    EXPECT_TRUE(shown());
}

} // namespace
