/*
 * Checks the value classes the platform offers to games: seeded random draws, stored preferences
 * and the text form of dates. The random tests fix the seed, so each run sees the same draws. The
 * preferences tests put an in-memory storage under the store and follow changes from the setters
 * through flush into that storage, including a storage that refuses and a store opened again on
 * the same data. The calendar test turns one date into text and seconds and back, then feeds the
 * parser near misses.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>

#include "platform/calendar.hpp"
#include "platform/headless/memory_preferences_storage.hpp"
#include "platform/preferences.hpp"
#include "platform/util/random.hpp"
#include "tests/support/capture_log.hpp"

using namespace tessaro;

TEST(Random, IntegerDrawsNeverYieldTheSecondBoundInEitherDirection) {
    Random r(42);
    struct Case {
        int a, b, lo, hi;
    };
    // The first bound can be drawn and the second cannot, whichever is larger: -2 to -6 counts
    // down and yields -2, -3, -4 and -5. Equal bounds yield that one value.
    for (Case c :
         {Case{3, 45, 3, 44}, Case{-2, -6, -5, -2}, Case{1, 6, 1, 5}, Case{0, 1, 0, 0}, Case{7, 7, 7, 7}}) {
        std::set<int> seen;
        for (int i = 0; i < 20000; ++i)
            seen.insert(r.range(c.a, c.b));
        EXPECT_EQ(*seen.begin(), c.lo) << c.a << ".." << c.b;
        EXPECT_EQ(*seen.rbegin(), c.hi) << c.a << ".." << c.b;
        // With both ends already checked, the count proves there are no gaps: 3 to 44 must give 42
        // different values, which 20000 draws cover amply.
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.hi - c.lo + 1));
    }
}

TEST(Random, RealDrawsStayWithinBothEndsAndReplayFromTheSeed) {
    Random a(7), b(7);
    for (int i = 0; i < 10000; ++i) {
        float x = a.range(-7.5f, 7.5f);
        ASSERT_GE(x, -7.5f);
        ASSERT_LE(x, 7.5f);
        // Both generators share a seed and must draw once per turn; an extra draw on either side
        // would put them out of step.
        ASSERT_EQ(x, b.range(-7.5f, 7.5f));
    }
    EXPECT_EQ(a.range(2.f, 2.f), 2.f);
}

TEST(Preferences, KindsDefaultsAndReplacement) {
    MemoryPreferencesStorage storage;
    Preferences p(&storage);
    p.setInt("MissionEnCours", 0);
    EXPECT_EQ(p.getString("MissionEnCours", "none"), "none"); // another kind reads as the default
    p.setString("MissionEnCours", "C");
    EXPECT_EQ(p.getString("MissionEnCours"), "C");
    // A key holds one value of one kind, so the text replaced the integer 0 and the integer read
    // falls back to its default.
    EXPECT_EQ(p.getInt("MissionEnCours", -3), -3);
    p.setFloat("Bleu ciel", 2.5f);
    EXPECT_EQ(p.getFloat("Bleu ciel"), 2.5f);
    EXPECT_FALSE(p.hasKey("bleu ciel")); // case-sensitive
    EXPECT_EQ(p.getInt("absent", 9), 9);
}

TEST(Preferences, FlushWritesOneBatchAndKeepsChangesWhenStorageRefuses) {
    struct Flaky : MemoryPreferencesStorage {
        bool refuse = false;
        bool commit(bool clear, const std::vector<PrefChange>& batch) override {
            // A refusal returns before the base class is reached, so the saved data stays as it
            // was.
            return refuse ? false : MemoryPreferencesStorage::commit(clear, batch);
        }
    } storage;
    Log log;
    test::CaptureLog capture(log);
    Preferences p(&storage, &log);
    for (int i = 0; i < 50; ++i)
        p.setInt(std::to_string(i), i);
    p.setInt("x", 1);
    // Set and deleted before the first flush, "x" must not reach the storage: 50 entries are
    // saved, not 51.
    p.deleteKey("x");
    ASSERT_TRUE(p.flush());
    EXPECT_EQ(storage.commits, 1);
    EXPECT_EQ(storage.saved.size(), 50u);
    storage.refuse = true;
    p.deleteAll();
    p.setInt("after", 1);
    EXPECT_FALSE(p.flush());
    EXPECT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(storage.saved.size(), 50u);
    storage.refuse = false;
    ASSERT_TRUE(p.flush());
    // The erasure and the write after it both survived the refused flush: the retry drops the 50
    // old entries and leaves only "after".
    EXPECT_EQ(storage.saved.size(), 1u);
    EXPECT_FALSE(p.hasPendingChanges());
}

TEST(Preferences, AgreesWithASortedMapThroughWritesDeletionsFlushesAndReopens) {
    // Random writes of every kind, deletions, erasing and reopening, on keys that collide in the index
    // and on a store that grows far past its first size: every read agrees with a plain map.
    MemoryPreferencesStorage storage;
    auto prefs = std::make_unique<Preferences>(&storage);
    std::map<std::string, PrefValue, std::less<>> model;
    std::mt19937 rng(11);
    auto key = [&] { return "key " + std::to_string(rng() % 3000); };
    for (int step = 0; step < 40000; ++step) {
        std::string k = key();
        switch (rng() % 100) {
        case 0:
            ASSERT_TRUE(prefs->flush());
            // The flush above has to come first: the new store is built on the storage while the
            // old one still exists, so a change not yet written would be in the model but not in
            // the new store.
            prefs = std::make_unique<Preferences>(&storage);
            break;
        case 1:
            if (rng() % 20 == 0) {
                prefs->deleteAll();
                model.clear();
            }
            break;
        case 2:
            ASSERT_TRUE(prefs->flush());
            break;
        default:
            switch (rng() % 4) {
            case 0: {
                auto v = static_cast<int32_t>(rng());
                prefs->setInt(k, v);
                model[k] = v;
                break;
            }
            case 1: {
                // Eighths up to 124.875 are exact in a float, so the comparison below can ask for
                // equality.
                float v = static_cast<float>(rng() % 1000) / 8;
                prefs->setFloat(k, v);
                model[k] = v;
                break;
            }
            case 2: {
                std::string v(rng() % 40, static_cast<char>('a' + rng() % 26));
                prefs->setString(k, v);
                model[k] = v;
                break;
            }
            default:
                prefs->deleteKey(k);
                model.erase(k);
                break;
            }
        }
        std::string probe = key();
        auto it = model.find(probe);
        ASSERT_EQ(prefs->hasKey(probe), it != model.end()) << probe << " at step " << step;
        if (it != model.end()) {
            // The text read is right only for a text entry; for the other kinds it is replaced by
            // the matching getter. Stored texts hold only the letters a to z, so the default "?"
            // cannot pass for one.
            PrefValue got = prefs->getStringCopy(probe, "?");
            if (std::holds_alternative<int32_t>(it->second))
                got = prefs->getInt(probe, -1);
            else if (std::holds_alternative<float>(it->second))
                got = prefs->getFloat(probe, -1);
            ASSERT_EQ(got, it->second) << probe << " at step " << step;
        }
    }
    EXPECT_EQ(prefs->snapshot(), model);
    EXPECT_EQ(prefs->size(), model.size());
    std::map<std::string, PrefValue, std::less<>> visited;
    // The range takes its first key and stops before its second, in text order: "key 1", "key 10"
    // and "key 1999" belong to it, "key 2" does not.
    prefs->visitRange("key 1", "key 2",
                      [&](std::string_view k, const PrefValue& v) { visited.emplace(k, v); });
    EXPECT_EQ(visited, decltype(model)(model.lower_bound("key 1"), model.lower_bound("key 2")));
}

TEST(Preferences, ATextReadStaysValidWhileOtherKeysAreAdded) {
    MemoryPreferencesStorage storage;
    Preferences p(&storage);
    p.setString("Name", "short"); // small enough to sit inside its string
    // This is a view, not a copy. Text kept inside its string object moves when that object moves,
    // so the 5000 additions would leave the view dangling if growth relocated the entries.
    std::string_view name = p.getString("Name");
    for (int i = 0; i < 5000; ++i)
        p.setInt("Classement " + std::to_string(i), i);
    EXPECT_EQ(name, "short");
}

TEST(Calendar, TextFormRoundTripsAndRejectsGarbage) {
    LocalDateTime t{2026, 12, 23, 9, 5, 7};
    EXPECT_EQ(formatDateTime(t), "23/12/2026 09:05:07");
    EXPECT_EQ(parseDateTime("23/12/2026 09:05:07"), t);
    // Only the written pattern reads: another culture's form, single digits, signs, spaces or extra text
    // do not.
    for (const char* bad :
         {"", "12/23/2026 1:00:00 PM", "31/02/2026 10:00:00", "23/12/2026", "aa/bb/cccc 00:00:00",
          "23/1/2026 05:05:-4", "23/12/2026 -1:00:00", "23/12/2026 10:-0:00", "+1/12/2026 10:00:00",
          "3/12/2026 09:05:07", "23/12/26 09:05:07", "+3/12/2026 09:05:07", "23/12/2026 9:05:07",
          "23/12/2026  09:05:07", "23/12/2026 09:05:07 ", "2026-12-23 09:05:07", "23/12/2026 24:00:00"})
        EXPECT_FALSE(parseDateTime(bad).has_value()) << bad;
    EXPECT_EQ(LocalDateTime::fromWallSeconds(t.wallSeconds()), t);
    EXPECT_EQ(formatDateTime(t, kIsoTimePattern), "2026-12-23 09:05:07");
    EXPECT_EQ(parseDateTime("2026-12-23 09:05:07", kIsoTimePattern), t);
    EXPECT_FALSE(parseDateTime("23/12/2026 09:05:07", kIsoTimePattern).has_value());
    // The result is the second time minus the first, with its fraction kept: 90 seconds earlier is
    // -90 / 60 = -1.5.
    EXPECT_EQ(minutesBetween(t, t.plusSeconds(-90)), -1.5);
}
