// A purchase or a reward is one step in the store. Wherever the game stops during one (a quit saves what is
// in memory; a focus loss saves it too, and a crash after it keeps that; a crash alone keeps the last save),
// the next launch finds the store as before the step or as after it, never between, and the wallet is the
// gems collected minus the gems spent. Each step is played through its controls on the real scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/memory_preferences_storage.hpp"
#include "tests/collection/collection_fixture.hpp"
#include "tests/support/store_figures.hpp"

using namespace tessaro;
using test::CollectionFixture;
using test::GameFixture;

namespace {

using Saved = std::map<std::string, PrefValue, std::less<>>;

constexpr int32_t kStartWallet = 50000; // enough for every step; all the gems there are besides CoinAll

std::string text(const PrefValue& v) {
    if (const int32_t* i = std::get_if<int32_t>(&v))
        return std::to_string(*i);
    if (const float* f = std::get_if<float>(&v))
        return std::to_string(*f);
    return std::get<std::string>(v);
}

// What a step changes, as "key=value" lines (absent keys say so).
using View = std::vector<std::string>;
View keysView(const Preferences& p, std::initializer_list<std::string_view> ks) {
    View v;
    const Saved all = p.snapshot();
    for (std::string_view k : ks) {
        auto it = all.find(k);
        v.push_back(std::string(k) + "=" + (it == all.end() ? "(absent)" : text(it->second)));
    }
    return v;
}

using Skins = std::vector<std::string>; // the catalogue's names

struct Step {
    const char* name;
    // The screen the step starts from, and the store before it.
    std::function<void(CollectionFixture&)> prepare;
    // The step through its controls, to the end of what it shows.
    std::function<void(CollectionFixture&)> play;
    std::function<View(const Preferences&, const Skins&)> view;
};

const Step kSteps[] = {
    {"roulette draw",
     [](CollectionFixture& g) {
         g.openRoulette();
         ASSERT_TRUE(g.runUntil([&] { return g.pressable(names::object::Launch); }, 200));
     },
     [](CollectionFixture& g) {
         g.press(names::object::Launch);
         ASSERT_TRUE(g.runUntil([&] { return g.pressable(names::object::Keep); }, 3000));
         g.press(names::object::Keep);
         g.rt.runFrames(200);
     },
     [](const Preferences& p, const Skins& skins) {
         // Which skin a draw finished at the launch wins is drawn again: the count tells before from after.
         View v = keysView(p, {keys::Coin, keys::SkinPrix, keys::DrawPaid});
         v.push_back("owned=" + std::to_string(test::ownedSkins(p, skins)));
         return v;
     }},
    {"daily reward", [](CollectionFixture& g) { g.calendar.advanceMinutes(800); },
     [](CollectionFixture& g) {
         g.rt.loadScene(names::SampleScene); // the window opened: the panel shows at the scene's start
         g.rt.runFrames(100);
         g.press(names::object::DailyClose);
         g.rt.runFrames(20);
     },
     [](const Preferences& p, const Skins&) {
         return keysView(p, {keys::Day, keys::Time, keys::Coin, keys::CoinAll, keys::DailyRewardOwed});
     }},
    {"decor purchase",
     [](CollectionFixture& g) {
         g.press(names::object::DecorButton);
         ASSERT_TRUE(g.runUntil([&] { return g.pressable(names::object::Buy10k); }, 400));
     },
     [](CollectionFixture& g) {
         g.press(names::object::Buy10k);
         g.rt.runFrames(20);
     },
     [](const Preferences& p, const Skins&) {
         return keysView(p, {keys::Coin, keys::decor10k});
     }},
    {"upgrade",
     [](CollectionFixture& g) {
         g.press(names::object::UpgradesButton);
         ASSERT_TRUE(g.runUntil([&] { return g.pressable(names::object::Button_GemmesCollected); }, 400));
     },
     [](CollectionFixture& g) {
         g.press(names::object::Button_GemmesCollected);
         g.rt.runFrames(250); // the effect over the bought line goes 2 s later
     },
     [](const Preferences& p, const Skins&) {
         return keysView(p, {keys::Coin, keys::GemmesM});
     }},
    {"mission claim",
     [](CollectionFixture& g) {
         g.prefs.setInt(keys::MissionProgression, 6); // "C", target 5: passed
         g.press(names::object::MissionsButton);
         ASSERT_TRUE(g.runUntil([&] { return g.pressable(names::object::Getbutton); }, 400));
     },
     [](CollectionFixture& g) {
         g.press(names::object::Getbutton);
         g.rt.runFrames(100);
     },
     [](const Preferences& p, const Skins&) {
         return keysView(
             p, {keys::MissionEnCours, keys::MissionProgression, keys::MissionC, keys::Coin, keys::CoinAll});
     }},
};

// Takes the store at the start of every frame: what a stop after the frame before would have saved.
struct StoreWatch : InputSource {
    InputSource* next = nullptr;
    Preferences* prefs = nullptr;
    MemoryPreferencesStorage* storage = nullptr;
    std::vector<Saved> inMemory, onDisk;
    void beginFrame(int64_t frame, Input& input) override {
        take();
        next->beginFrame(frame, input);
    }
    void take() {
        inMemory.push_back(prefs->snapshot());
        onDisk.push_back(storage->saved);
    }
};

// The next launch over a saved store, judged once its load steps have run.
struct Launched {
    explicit Launched(const Saved& saved, LocalDateTime now) : g(saved) { g.calendar.set(now); }
    GameFixture g;
};

TEST(StoreSteps, AStopAtAnyFrameOfAPurchaseOrARewardLeavesTheStoreBeforeOrAfterIt) {
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.name);
        CollectionFixture g;
        g.rt.frame(); // the first launch
        g.prefs.setInt(keys::Coin, kStartWallet);
        step.prepare(g);
        if (::testing::Test::HasFatalFailure())
            return;
        g.prefs.flush(); // saved before the step (a focus loss, an earlier game's end)
        const LocalDateTime now = g.calendar.now();
        const Saved before = g.prefs.snapshot();

        StoreWatch watch;
        watch.next = &g.input;
        watch.prefs = &g.prefs;
        watch.storage = &g.storage;
        g.rt.setInputSource(&watch);
        step.play(g);
        if (::testing::Test::HasFatalFailure())
            return;
        watch.take(); // a stop after the last frame
        g.rt.setInputSource(&g.input);

        const Skins skins = content::skinShop(g.rt.scene())->catalogueNames();
        const View beforeView = step.view(Launched(before, now).g.prefs, skins);
        const View afterView = step.view(Launched(watch.inMemory.back(), now).g.prefs, skins);
        ASSERT_NE(beforeView, afterView);

        // Every distinct store a stop could leave, each launched once.
        std::set<Saved> stores(watch.inMemory.begin(), watch.inMemory.end());
        stores.insert(watch.onDisk.begin(), watch.onDisk.end());
        int between = 0; // stores that were between until the launch finished them
        for (const Saved& saved : stores) {
            Launched next(saved, now);
            const View seen = step.view(next.g.prefs, skins);
            EXPECT_TRUE(seen == beforeView || seen == afterView)
                << ::testing::PrintToString(seen) << "\nbefore: " << ::testing::PrintToString(beforeView)
                << "\nafter: " << ::testing::PrintToString(afterView);
            EXPECT_EQ(next.g.prefs.getInt(keys::Coin),
                      kStartWallet + next.g.prefs.getInt(keys::CoinAll) - test::gemsSpent(next.g.prefs))
                << ::testing::PrintToString(seen);
            MemoryPreferencesStorage rawStorage;
            rawStorage.saved = saved;
            Preferences asLeft(&rawStorage);
            const View left = step.view(asLeft, skins);
            between += left != beforeView && left != afterView;
        }
        // The draw and the daily reward last several frames: some stops fall between, and the launch finishes
        // them; the others are written in one frame.
        const bool spansFrames =
            std::string_view(step.name) == "roulette draw" || std::string_view(step.name) == "daily reward";
        EXPECT_EQ(between > 0, spansFrames) << between;
    }
}

} // namespace
