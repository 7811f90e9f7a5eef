/*
 * Checks the game records against a preferences store held in memory. Loading the scene makes the
 * component average the scores stored under the keys "0", "1" and so on, up to the stored count,
 * and save the result; recording a game writes its score under the count and then raises the
 * count. The average tests therefore fill the store before load(), while the recording test loads
 * once and changes the count afterwards.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "foundations/keys.hpp"
#include "platform/headless/memory_preferences_storage.hpp"
#include "platform/runtime/runtime.hpp"
#include "run/enrengistrement.hpp"
#include "tests/support/capture_log.hpp"

using namespace tessaro;

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// A scene holding only the game records, over a store filled by the test before the load.
struct RecordsFixture : ::testing::Test {
    // Each member uses the one above it, so this order also keeps the store alive until the
    // preferences and the runtime are gone.
    MemoryPreferencesStorage storage;
    Preferences prefs{&storage};
    Runtime rt{{.prefs = &prefs}};
    test::CaptureLog log{rt.log()};
    Enrengistrement* records = nullptr;

    void SetUp() override {
        rt.registerScene("Records", [this](Scene& s) {
            records = &s.create("Enrengistrement").addComponent<Enrengistrement>();
        });
    }
    // A failed ASSERT here returns from load() only; the calling test carries on.
    void load() {
        ASSERT_TRUE(rt.loadScene("Records"));
        rt.frame();
    }
};

// A gap inside the stored games counts as a 0 and in the divisor: (10 + 0 + 35) / 3 = 15. Missing
// games at the end do not: a count of 1000 with two scores gives 30 / 2 = 15. The keys "01" and "1
// " would both parse as 1, yet must add nothing.
TEST_F(RecordsFixture, AverageCoversTheStoredGamesUpToTheCount) {
    struct Case {
        const char* name;
        int32_t count;
        std::map<std::string, float> scores;
        float average;
        int games; // what the average divides by
    };
    const Case cases[] = {
        {"no game yet", 0, {}, 0.f, 0},
        {"three games", 3, {{"0", 10}, {"1", 20}, {"2", 35}}, 21.666666f, 3},
        {"a score missing inside counts as 0", 3, {{"0", 10}, {"2", 35}}, 15.f, 3},
        {"scores past the count are not games yet", 2, {{"0", 10}, {"1", 20}, {"7", 99}}, 15.f, 2},
        {"look-alike keys are not games", 2, {{"0", 10}, {"1", 20}, {"01", 500}, {"1 ", 500}}, 15.f, 2},
        {"a count at the integer limit", kMax, {{"0", 10}, {"1", 20}, {"2", 35}}, 21.666666f, 3},
        {"a count beyond the stored games", 1000, {{"0", 10}, {"1", 20}}, 15.f, 2},
        {"a negative count reads as 0", -5, {{"0", 10}}, 0.f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the scores and the average of the case before, which would otherwise leak into
        // this one.
        prefs.deleteAll();
        prefs.setInt(keys::nbrParties, c.count);
        for (auto& [key, score] : c.scores)
            prefs.setFloat(key, score);
        prefs.setString("0f", "a friend"); // shares the digits' range of keys
        load();
        // The default of -1 tells an average that was never saved from a saved 0.
        EXPECT_FLOAT_EQ(prefs.getFloat(keys::Moyenne, -1), c.average);
        EXPECT_EQ(records->nbrParties, c.games);
        EXPECT_EQ(prefs.getInt(keys::nbrParties), c.count); // the count itself is left as it was
    }
}

// A count of 0 stores under "0" and becomes 1. At the 32-bit maximum adding 1 would overflow, so
// the score goes under that key and the count stays.
TEST_F(RecordsFixture, RecordingKeepsTheCountInsideItsRange) {
    struct Case {
        const char* name;
        int32_t count;
        std::string key; // where the score goes
        int32_t after;
    };
    const Case cases[] = {
        {"first game", 0, "0", 1},
        {"a negative count starts over at 0", -5, "0", 1},
        {"the largest count stays there", kMax, "2147483647", kMax},
    };
    load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set after the load, so recording has to read the count from the preferences on each
        // call, not from what the component read at the start.
        prefs.setInt(keys::nbrParties, c.count);
        records->enrengistrement(42);
        EXPECT_EQ(prefs.getFloat(c.key, -1), 42.f);
        EXPECT_EQ(prefs.getInt(keys::nbrParties), c.after);
    }
    EXPECT_EQ(log.count("Nouvelle enrengistememnt de 42 points !"), 3u);
}

} // namespace
