// The real game stopped in the middle of a purchase or a reward: a quit at a frame (--frames ends the run
// between two frames and saves, as SIGTERM does), SIGTERM and SIGKILL at moments spread over the run. The
// next launch finds the store before or after each step, never between, and the wallet is the gems it
// started with plus the gems collected minus the gems spent.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <thread>

#include "collection/skin.hpp"
#include "foundations/keys.hpp"
#include "platform/preferences.hpp"
#include "platform/sqlite/sqlite_preferences.hpp"
#include "tests/game/cli_fixture.hpp"
#include "tests/game/game_fixture.hpp"
#include "tests/support/store_figures.hpp"

extern char** environ;

namespace {

using namespace tessaro;

const std::string kClock = " --clock \"2026-03-01 08:00:00\"";
const char* kOldTime = "28/02/2026 19:00:00"; // 13 hours before kClock: the daily window is open
// The next launch two hours earlier: no window opens for either reference, so it only finishes.
const std::string kNextClock = " --clock \"2026-03-01 06:00:00\"";

std::vector<std::string> catalogue() {
    test::GameFixture g;
    return content::skinShop(g.rt.scene())->catalogueNames();
}

struct Step {
    const char* name;
    int32_t wallet;
    const char* args;
    bool returning;     // a store past its first launch (the daily reward's with its reference 13 hours back)
    int frameStep;      // the quits are this many frames apart
    const char* record; // the key a step spanning frames leaves while under way (none: one frame)
    // What the step changes, in words; "before" or "after" once the next launch has finished it.
    std::function<std::string(const Preferences&, const std::vector<std::string>& skins)> state;
};

const Step kSteps[] = {
    {"draw", 10000, "--autopilot --games 1 --draws 1", false, 100, "DrawPaid",
     [](const Preferences& p, const std::vector<std::string>& skins) -> std::string {
         const int won = test::ownedSkins(p, skins) - 1; // the free skin besides
         if (p.getInt(keys::SkinPrix) == 0 && won == 0)
             return "before";
         if (p.getInt(keys::SkinPrix) == 1 && won == 1)
             return "after";
         return "paid " + std::to_string(p.getInt(keys::SkinPrix)) + ", won " + std::to_string(won);
     }},
    {"daily reward", 100, "--autopilot", true, 1, "DailyRewardOwed",
     [](const Preferences& p, const std::vector<std::string>&) -> std::string {
         const bool renewed = p.getString(keys::Time) != kOldTime;
         if (p.getInt(keys::Day) == 0 && !renewed && p.getInt(keys::CoinAll) < 50)
             return "before";
         if (p.getInt(keys::Day) == 1 && renewed && p.getInt(keys::CoinAll) >= 50)
             return "after";
         return "day " + std::to_string(p.getInt(keys::Day)) + ", gems collected " +
                std::to_string(p.getInt(keys::CoinAll));
     }},
    {"decor purchase", 10500, "--autopilot --buy decor", false, 10, nullptr,
     [](const Preferences& p, const std::vector<std::string>&) -> std::string {
         return p.getInt(keys::decor10k) == 1 ? "after" : "before";
     }},
    {"upgrade", 600, "--autopilot --buy upgrades", false, 10, nullptr,
     [](const Preferences& p, const std::vector<std::string>&) -> std::string {
         return p.getInt(keys::SlowMotionDuration, 1) == 2 ? "after" : "before";
     }},
    {"mission claim", 100, "--autopilot", true, 10, nullptr,
     [](const Preferences& p, const std::vector<std::string>&) -> std::string {
         const bool claimed = p.getString(keys::MissionEnCours) == "G" && p.getInt(keys::MissionC) == 1 &&
                              p.getInt(keys::MissionProgression) == 0;
         const bool paid = p.getInt(keys::CoinAll) >= 10;
         if (!claimed && !paid && p.getString(keys::MissionEnCours) == "C")
             return "before";
         return claimed && paid ? "after"
                                : "claimed " + std::to_string(claimed) + ", paid " + std::to_string(paid);
     }},
};

struct CliQuit : test::Cli {
    const std::vector<std::string> skins = catalogue();

    void store(const Step& step, const std::string& sub) {
        std::filesystem::remove_all(dir / sub);
        auto storage = openPreferencesStorage(dir / sub, nullptr);
        Preferences p(storage.get());
        p.setInt(keys::Coin, step.wallet);
        if (step.returning) {
            for (std::string_view k : {keys::firstLaunch, keys::GemmesM, keys::SlowMotionDuration,
                                       keys::SlowMotionStreght, keys::Tuto, keys::reverse, keys::Reset})
                p.setInt(k, 1);
            p.setInt(keys::CoinAll, 0);
            const bool daily = std::string_view(step.name) == "daily reward";
            p.setString(keys::Time, daily ? kOldTime : "01/03/2026 07:00:00");
            p.setString(keys::MissionEnCours, "C");
            p.setInt(keys::MissionProgression, std::string_view(step.name) == "mission claim" ? 6 : 0);
        }
        p.flush();
    }
    std::string args(const Step& step, const std::string& sub) {
        return std::string("--headless --seed 3 ") + step.args + kClock + " " + data(sub.c_str());
    }
    // The next launch over what the stop left: judged once it has loaded and started.
    std::string judged(const Step& step, const std::string& sub) {
        run("--headless --frames 1" + kNextClock + " " + data(sub.c_str()));
        auto storage = openPreferencesStorage(dir / sub, nullptr);
        Preferences p(storage.get());
        EXPECT_FALSE(p.hasKey(keys::DrawPaid)) << sub;
        EXPECT_FALSE(p.hasKey(keys::DailyRewardOwed)) << sub;
        EXPECT_EQ(p.getInt(keys::Coin), step.wallet + p.getInt(keys::CoinAll) - test::gemsSpent(p)) << sub;
        return step.state(p, skins);
    }
    bool leftRecord(const Step& step, const std::string& sub) {
        auto storage = openPreferencesStorage(dir / sub, nullptr);
        Preferences p(storage.get());
        return step.record && p.hasKey(step.record);
    }
    // Starts the game, waits `after`, sends the signal and waits for its end.
    void signalled(const std::string& arguments, std::chrono::microseconds after, int sig) {
        std::filesystem::create_directories(dir);
        const std::string cmd = "exec env XDG_CONFIG_HOME=" + (dir / "config").string() +
                                " XDG_STATE_HOME=" + (dir / "state").string() + " " + TESSARO_BIN + " " +
                                arguments + " >/dev/null 2>&1";
        const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        std::this_thread::sleep_for(after);
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
    }
};

TEST_F(CliQuit, AQuitAtAnyFrameOfAStepLeavesItBeforeOrAfter) {
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.name);
        int between = 0, after = 0;
        // Quits every few frames until one comes after the step.
        for (int frames = step.frameStep; frames <= 3000 && after == 0; frames += step.frameStep) {
            const std::string sub = "q" + std::to_string(frames);
            store(step, sub);
            test::Result r = run(args(step, sub) + " --frames " + std::to_string(frames));
            ASSERT_EQ(r.status, 0) << r.err;
            between += leftRecord(step, sub);
            const std::string state = judged(step, sub);
            EXPECT_TRUE(state == "before" || state == "after")
                << state << " after a quit at frame " << frames;
            after += state == "after";
        }
        EXPECT_EQ(after, 1) << "the step never ended";
        EXPECT_EQ(between > 0, step.record != nullptr) << between;
    }
}

TEST_F(CliQuit, SigtermAndSigkillAtAnyMomentLeaveEachStepBeforeOrAfter) {
    for (const Step& step : kSteps)
        for (int sig : {SIGTERM, SIGKILL})
            for (int ms : {0, 3, 6, 10, 15, 25, 40}) {
                const std::string sub = std::string(sig == SIGTERM ? "t" : "k") + std::to_string(ms);
                SCOPED_TRACE(std::string(step.name) + " " + sub);
                store(step, sub);
                // The runs stop by themselves before a game could collect gems that would blur the view.
                signalled(args(step, sub) + (step.record && step.frameStep == 100 ? "" : " --frames 400"),
                          std::chrono::milliseconds(ms), sig);
                const std::string state = judged(step, sub);
                EXPECT_TRUE(state == "before" || state == "after") << state;
            }
}

} // namespace
