/*
 * Drives the spawner frame by frame over a small hand-built scene and checks where it puts
 * obstacles, gems, scenery and score markers. Each test loads a fresh scene, overwrites the
 * spawner's public progress fields to force one situation, moves the cube, runs frames and reads
 * the result from the pooled copies, the spawner's fields or the captured log. The cube's x is the
 * input that drives placement: the row and the scenery grow while their last piece is too close
 * ahead of it. Placement is partly random, so the tests check ranges, sets of seen values and
 * exact spacing rather than fixed layouts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "leaderboard/connexion_server.hpp"
#include "platform/render.hpp"
#include "platform/runtime/runtime.hpp"
#include "tests/support/capture_log.hpp"
#include "tests/track/spawn_pools.hpp"
#include "track/object_pooler.hpp"
#include "track/spawn.hpp"

using namespace tessaro;

namespace {

constexpr std::string_view kFailed = "Attention le spawn ne fontionne pas !!";

// Copies per pool; a test overrides single fields, as in {.op = 20}, and keeps the rest. Some slot
// arithmetic below has the defaults 40 and 20 written into it, so changing a default means
// changing those expressions too.
struct Counts {
    int op = 40, op1 = 20, op2 = 40, op3 = 20, op4 = 20, op5 = 20, op6 = 20, op7 = 20;
};

// Owns the runtime and the log capture; the raw pointers belong to the current scene and are set
// again by each load(), so copies fetched before a second load() must not be used after it.
struct SpawnFixture : ::testing::Test {
    Runtime rt{{}};
    test::CaptureLog log{rt.log()};
    Spawn* spawn = nullptr;
    GameObject* cube = nullptr;
    ConnexionServer* server = nullptr;
    GameObject* record = nullptr;
    GameObject* average = nullptr;
    GameObject* fireworks = nullptr;
    GameObject* label = nullptr;

    // Fills itemsToPool directly instead of calling AddObject, which raises the amount to at least
    // two copies. The tests of empty and single-copy pools need 0 and 1 to stay as given. With
    // shouldExpand off, the pool size is also fixed, so wrapping can be predicted.
    ObjectPooler* makePool(Scene& s, const char* name, int count) {
        GameObject& tmpl = s.create(std::string(name) + "Piece");
        tmpl.setActive(false);
        auto& pool = s.create(name).addComponent<ObjectPooler>();
        ObjectPoolItem item;
        item.objectToPool = &tmpl;
        item.amountToPool = count;
        item.shouldExpand = false;
        pool.itemsToPool.push_back(item);
        return &pool;
    }

    // Loads the scene with the cube far behind, so the first frame runs only the start step; the cube
    // then stands at x = 0.
    void load(Counts c = {}, int32_t distance = 50, int32_t mode = 2) {
        // The three settings are captured by value, so the scene builder does not depend on this
        // call's parameters; the rest goes through the fixture, which outlives it.
        rt.registerScene("T", [&, c, distance, mode](Scene& s) {
            cube = &s.create("Cube");
            cube->transform().setPosition({-1e6f, 1, 0});
            record = &s.create("Record");
            // The z of 7 is there to show that moving the record marker keeps its own z.
            record->transform().setPosition({0, 0, 7});
            average = &s.create("Average");
            fireworks = &s.create("FireWorks");
            label = &s.create("FriendLabel");
            label->addComponent<TextMesh>();
            label->setActive(false);
            server = &s.create("Server").addComponent<ConnexionServer>();
            std::array<ObjectPooler*, 8> pools;
            const char* names[8] = {"OP", "OP1", "OP2", "OP3", "OP4", "OP5", "OP6", "OP7"};
            const int counts[8] = {c.op, c.op1, c.op2, c.op3, c.op4, c.op5, c.op6, c.op7};
            for (int i = 0; i < 8; ++i)
                pools[i] = makePool(s, names[i], counts[i]);
            spawn = &s.create("Spawner").addComponent<Spawn>();
            spawn->modeDeJeu = mode;
            spawn->Distance = distance;
            spawn->Player = cube;
            spawn->Players = &cube->transform();
            spawn->FireWorks = fireworks;
            spawn->textRecord = &record->transform();
            spawn->textMoyenne = &average->transform();
            spawn->text3D = label;
            spawn->connexionServer = server;
            test::setPools(*spawn, pools);
        });
        ASSERT_TRUE(rt.loadScene("T"));
        rt.frame();
        moveCube(0);
    }
    void moveCube(float x) { cube->transform().setPosition({x, 1, 0}); }
    // Keeps the scenery style fixed and the scenery step idle, to look at the main row alone.
    void mainRowOnly() {
        // Must come after load(): the start step draws its own threshold and would replace a value
        // set earlier. A threshold of 1e9 is never reached by the cube, and a reference at 1e9
        // looks like scenery already built far ahead.
        spawn->_distanceChangmentDecor = 1e9f;
        spawn->LastDécorRéférence = {1e9f, 0, 0};
    }
    // The mirror of mainRowOnly(): a last obstacle at 1e9 leaves the row nothing to do, so its
    // gems stop as well, and the style under test stays the one given.
    void sceneryOnly(int32_t style) {
        spawn->_distanceChangmentDecor = 1e9f;
        spawn->decor = style;
        spawn->LastSpawnCube = {1e9f, 0, 0};
    }
    // The pool's live list, in slot order. pooledObjects points at the list of the last item
    // added, and each pool here has a single item, so this is the whole pool.
    static std::vector<GameObject*>& copies(ObjectPooler* pool) { return *pool->pooledObjects; }
    // Keeps slot order, which equals placement order only until the pool wraps round.
    static std::vector<GameObject*> active(ObjectPooler* pool) {
        std::vector<GameObject*> out;
        for (GameObject* c : copies(pool))
            if (c->activeSelf())
                out.push_back(c);
        return out;
    }
    static Vec3 pos(GameObject* o) { return o->transform().position(); }
    static Vec3 scale(GameObject* o) { return o->transform().localScale(); }
    // Tells values drawn as whole numbers from those drawn as fractions.
    static bool isInt(float v) { return v == std::floor(v); }
};

TEST_F(SpawnFixture, StartDrawsTheStyleAndClearsTheObstacleAndGemPools) {
    load();
    EXPECT_GE(spawn->_distanceChangmentDecor, 1000.f);
    EXPECT_LT(spawn->_distanceChangmentDecor, 5000.f);
    EXPECT_GE(spawn->decor, 0);
    EXPECT_LT(spawn->decor, 3);
    EXPECT_TRUE(active(spawn->OP).empty());
    for (GameObject* gem : copies(spawn->OP2)) {
        EXPECT_FALSE(gem->activeSelf());
        EXPECT_EQ(pos(gem), (Vec3{0, -5, 0}));
    }
    // The per-frame debug line: the value, then the text with no separator.
    const std::string line = std::to_string(static_cast<int>(spawn->_distanceChangmentDecor)) +
                             "ceci est la distance a laquelle le changement de décor s'éffectura";
    // One line per frame: load() ran one, three more make four. The cube at 0 stays below the
    // threshold of at least 1000, so the number in the line does not change in between.
    EXPECT_EQ(log.count(line), 1u);
    rt.runFrames(3);
    EXPECT_EQ(log.count(line), 4u);
}

TEST_F(SpawnFixture, MainRowReachesSevenHundredFiftyAheadOnePerFrameWithGemsOnTheOpenSide) {
    load();
    mainRowOnly();
    for (int i = 1; i <= 20; ++i) {
        rt.frame();
        // A new obstacle comes only while the last one is less than 750 ahead: at 700 one more is
        // placed, at 750 the row rests. That makes 750 / 50 = 15 frames with a placement, and five
        // idle ones.
        EXPECT_EQ(spawn->LastSpawnCube.x, std::min(i, 15) * 50.f) << "frame " << i;
    }
    auto obstacles = active(spawn->OP);
    ASSERT_EQ(obstacles.size(), 15u);
    for (size_t i = 0; i < obstacles.size(); ++i) {
        EXPECT_EQ(pos(obstacles[i]).x, 50.f * static_cast<float>(i + 1));
        EXPECT_EQ(pos(obstacles[i]).y, 1.6f);
        // An obstacle of width 1 keeps its edges within 7.5 of the middle, so its centre stays
        // within 7.5 - 0.5 = 7.
        EXPECT_LE(std::abs(pos(obstacles[i]).z), 7.f);
        EXPECT_EQ(scale(obstacles[i]), (Vec3{1, 1, 1}));
    }
    EXPECT_EQ(spawn->x, 15);
    EXPECT_EQ(spawn->y, 15);

    // Run on to see many gems: each sits at its obstacle's x, on the side the obstacle leaves open.
    std::set<int> below, above;
    // Moving one spacing per frame opens room for exactly one obstacle each time. Only the first
    // pass adds nothing, as the row already reaches 750, and it reads the fifteenth gem again.
    for (int i = 0; i < 400; ++i) {
        moveCube(static_cast<float>(i) * 50.f);
        rt.frame();
        // Steps one slot back in a ring of 40 without going negative: 16 gives 15, and 0 gives 39.
        GameObject* gem = copies(spawn->OP2)[static_cast<size_t>((spawn->y + 39) % 40)];
        const Vec3 g = pos(gem);
        const Vec3 o = spawn->LastSpawnCube;
        ASSERT_EQ(g.x, o.x);
        ASSERT_EQ(g.y, 1.5f);
        ASSERT_TRUE(isInt(g.z));
        if (o.z >= 0) {
            ASSERT_TRUE(g.z >= -5 && g.z <= -2) << o.z << " " << g.z;
            below.insert(static_cast<int>(g.z));
        } else {
            ASSERT_TRUE(g.z >= 1 && g.z <= 5) << o.z << " " << g.z;
            above.insert(static_cast<int>(g.z));
        }
    }
    // Equality of the sets proves both that no other value occurs and that each one is drawn. The
    // two sides are not mirror images: four values below, five above.
    EXPECT_EQ(below, (std::set<int>{-5, -4, -3, -2}));
    EXPECT_EQ(above, (std::set<int>{1, 2, 3, 4, 5}));
}

TEST_F(SpawnFixture, SingleCursorReusesSlotZeroAfterTheLastEvenInViewAndRestartsOnModeChange) {
    load({.op = 20});
    mainRowOnly();
    moveCube(300); // row up to 1050: 21 obstacles
    // Twenty copies serve 21 places. The last, at 21 * 50 = 1050, takes slot 0 away from x = 50,
    // while slot 1 still stands at 2 * 50 = 100.
    rt.runFrames(25);
    EXPECT_EQ(spawn->LastSpawnCube.x, 1050.f);
    EXPECT_EQ(pos(copies(spawn->OP)[0]).x, 1050.f);
    EXPECT_EQ(pos(copies(spawn->OP)[1]).x, 100.f);
    EXPECT_EQ(spawn->x, 1);

    // The mode change sends the row back to the origin. The next frame fills slot 0 of both the
    // obstacle and gem pools at x = 50 again, even though the cube still stands at 300.
    spawn->ChangementModeDeJeu();
    EXPECT_EQ(spawn->LastSpawnCube, Vec3{});
    rt.frame();
    EXPECT_EQ(pos(copies(spawn->OP)[0]).x, 50.f);
    EXPECT_EQ(pos(copies(spawn->OP2)[0]).x, 50.f);
    EXPECT_EQ(spawn->x, 1);
}

TEST_F(SpawnFixture, ExtraObstaclesAppearOnlyPastTheRealScoresTwentyFiveAndFifty) {
    // The cube's x, and whether the two kinds of extra obstacle must show: those placed at y = -2
    // and those at the row's own height. The score is x / 100, so 2500 is exactly 25 and brings
    // nothing, while 2500.5 is 25.005 and does.
    struct Case {
        float px;
        bool below;
        bool level;
    };
    // 2500.5 and 5000.5: the real score passes the threshold although the whole score does not.
    for (Case c : {Case{0, false, false}, Case{2500, false, false}, Case{2500.5f, true, false},
                   Case{4999, true, false}, Case{5000, true, false}, Case{5000.5f, true, true},
                   Case{9000, true, true}}) {
        SCOPED_TRACE(c.px);
        load();
        mainRowOnly();
        moveCube(c.px);
        // One obstacle per frame from x = 0: for 2500.5 the row needs 66 placements to pass 3250.5
        // and gets 50 + 20 = 70 frames. The extras come by chance at these distances, so the long
        // row gives them many occasions to appear.
        rt.runFrames(static_cast<int>(c.px / 50) + 20); // the whole row up to px + 750
        ASSERT_GE(spawn->LastSpawnCube.x, c.px + 750.f);
        auto below = active(spawn->OP3);
        auto level = active(spawn->OP4);
        EXPECT_EQ(!below.empty(), c.below);
        EXPECT_EQ(!level.empty(), c.level);
        for (GameObject* o : below) {
            // Measured from the cube, not from the end of the row: the cube stands still while the
            // row grows, and still each of these lies 103 to 144 ahead of it.
            EXPECT_GE(pos(o).x, c.px + 103.f);
            EXPECT_LE(pos(o).x, c.px + 144.f);
            EXPECT_EQ(pos(o).y, -2.f);
            EXPECT_LE(std::abs(pos(o).z), 7.f);
        }
        for (GameObject* o : level) {
            EXPECT_EQ(pos(o).y, 1.6f);
            EXPECT_EQ(scale(o), (Vec3{1, 1, 1}));
            EXPECT_LE(std::abs(pos(o).z), 7.f);
        }
    }
}

TEST_F(SpawnFixture, ModeOneScalesGrowWithTheRowAndNeverDropBelowOne) {
    load({}, 50, 1);
    mainRowOnly();
    struct Case {
        float last;
        float l;
    };
    // The expected widths follow last / 500 - 0.5 with a floor of 1: 1000 gives 1.5 and 3250 gives
    // 6, while 500 would give 0.5 and 0 would give -0.5, so both are held at 1.
    for (Case c : {Case{0, 1}, Case{200, 1}, Case{500, 1}, Case{749, 1}, Case{750, 1}, Case{1000, 1.5f},
                   Case{3250, 6}}) {
        SCOPED_TRACE(c.last);
        spawn->LastSpawnCube = {c.last, 1.6f, 0};
        // A gap of 749 is just under the 750 limit, so the frame places exactly one obstacle,
        // based on the last x set above.
        moveCube(c.last - 749.f);
        rt.frame();
        GameObject* o = copies(spawn->OP)[static_cast<size_t>(spawn->x - 1)];
        EXPECT_EQ(pos(o).x, c.last + 50.f);
        EXPECT_EQ(scale(o), (Vec3{c.l, 2, c.l}));
        // Wider obstacles get less room to shift, so that they stay within 7.5 of the middle:
        // width 1 allows 7, width 6 allows 4.5.
        EXPECT_LE(std::abs(pos(o).z), 7.5f - 0.5f * c.l);
    }
    // From the start, every obstacle of the first row has a sound shape.
    spawn->ChangementModeDeJeu();
    moveCube(0);
    rt.runFrames(20);
    for (GameObject* o : active(spawn->OP)) {
        EXPECT_GE(scale(o).x, 1.f);
        EXPECT_GE(scale(o).z, 1.f);
    }
}

TEST_F(SpawnFixture, StyleChangeNeverRepeatsResetsTheHeightAndKeepsTheStyleTwoCount) {
    load();
    // Both rows are idle, so nothing but the style change can touch the building height or the
    // count in type, which is set to 2 to show that it survives.
    spawn->LastSpawnCube = {1e9f, 0, 0};
    spawn->LastDécorRéférence = {1e9f, 0, 0};
    spawn->type = 2;
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        const int before = spawn->decor;
        const float at = spawn->_distanceChangmentDecor;
        // A height other than the reset value of 10, so that each round proves the reset anew.
        spawn->tailleBatiment = 90;
        // The change needs the cube strictly past the threshold. Even after 200 steps of under
        // 4000 the threshold stays below 805000, where a float still resolves a half, so the nudge
        // counts.
        moveCube(at + 0.5f);
        rt.frame();
        ASSERT_NE(spawn->decor, before);
        ASSERT_GE(spawn->decor, 0);
        ASSERT_LT(spawn->decor, 3);
        ASSERT_EQ(spawn->tailleBatiment, 10.f);
        const float step = spawn->_distanceChangmentDecor - at;
        ASSERT_TRUE(step >= 500 && step < 4000 && isInt(step)) << step;
        seen.insert(spawn->decor);
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(spawn->type, 2);
    // At the threshold itself nothing changes.
    const int before = spawn->decor;
    moveCube(spawn->_distanceChangmentDecor);
    rt.frame();
    EXPECT_EQ(spawn->decor, before);
}

TEST_F(SpawnFixture, SceneryPairsKeepTheirStylesRangesOnBothSides) {
    // Per style: the distance from one pair to the next, the height the pieces stand at, and the
    // smallest distance from the middle.
    struct Case {
        int style;
        float ahead;
        float y;
        int zNear;
    };
    for (Case c : {Case{0, 150, 0, 39}, Case{1, 35, 0, 10}, Case{2, 20, -5, 14}}) {
        SCOPED_TRACE(c.style);
        load();
        sceneryOnly(c.style);
        spawn->type = 0;
        ObjectPooler* pool = c.style == 0 ? spawn->OP1 : c.style == 1 ? spawn->OP5 : spawn->OP6;
        float lastX = 0;
        float height = 10;
        for (int i = 0; i < 12; ++i) {
            if (c.style == 2)
                spawn->type = 0; // only ordinary pairs here
            // Read before the frame moves the reference on, since the size limit depends on where
            // the pair was placed from. Styles 1 and 2 place from at most 11 * 35 = 385 here, so
            // the limit of 1 is the one that applies.
            const float nearStart = spawn->LastDécorRéférence.x < 750.f;
            // Scenery is built up to 1500 ahead, twice as far as the row; a gap of 1499 asks for
            // one more pair.
            moveCube(spawn->LastDécorRéférence.x - 1499.f);
            rt.frame();
            const int32_t cursor = c.style == 0 ? spawn->d : c.style == 1 ? spawn->z : spawn->e;
            // Steps two slots back in a ring of 20, to the first piece of the pair: 2 gives 0, and
            // 0 gives 18. Twelve pairs need 24 copies, so the loop also crosses the wrap.
            const size_t slot = static_cast<size_t>((cursor + 18) % 20);
            GameObject* first = copies(pool)[slot];
            GameObject* second = copies(pool)[slot + 1];
            ASSERT_TRUE(first->activeSelf() && second->activeSelf());
            const Vec3 p1 = pos(first), p2 = pos(second);
            EXPECT_EQ(p1.x, lastX + c.ahead);
            EXPECT_EQ(p2.x, p1.x);
            EXPECT_EQ(p1.y, c.y);
            EXPECT_EQ(spawn->LastDécorRéférence, p1);
            lastX = p1.x;
            if (c.style == 0) {
                EXPECT_EQ(p1.z, 39.f);
                EXPECT_EQ(p2.z, -39.f);
                for (GameObject* piece : {first, second}) {
                    const Vec3 s = scale(piece);
                    EXPECT_TRUE(isInt(s.x) && s.x >= 20 && s.x <= 99) << s.x;
                    // Heights are drawn around the base in force before this pair raises it: 2.5
                    // to 17.5 for the first pair with base 10, then 7.5 to 52.5 with base 30.
                    EXPECT_TRUE(s.y >= 0.25f * height && s.y <= 1.75f * height) << s.y;
                    EXPECT_TRUE(isInt(s.z) && s.z >= 30 && s.z <= 49) << s.z;
                }
                height += 20;
                EXPECT_EQ(spawn->tailleBatiment, height);
            } else {
                EXPECT_TRUE(isInt(p1.z) && p1.z >= static_cast<float>(c.zNear) && p1.z <= 44) << p1.z;
                EXPECT_TRUE(isInt(p2.z) && p2.z <= -static_cast<float>(c.zNear) && p2.z >= -44) << p2.z;
                for (GameObject* piece : {first, second}) {
                    const Vec3 s = scale(piece);
                    EXPECT_EQ(s.x, s.y);
                    EXPECT_EQ(s.x, s.z);
                    EXPECT_TRUE(s.x >= 0.5f && s.x <= (nearStart ? 1.f : 3.f)) << s.x;
                    EXPECT_NE(piece->transform().localRotation(), Quat::identity());
                }
            }
        }
    }
}

// The frames are recorded as a string, L for a large pair and o for an ordinary one, so one
// comparison checks the order over three full rounds of four.
TEST_F(SpawnFixture, StyleTwoPlacesThreeOrdinaryPairsThenOneLargePair) {
    load();
    sceneryOnly(2);
    std::string pattern;
    for (int i = 0; i < 12; ++i) {
        const int32_t e = spawn->e, f = spawn->f;
        moveCube(spawn->LastDécorRéférence.x - 1499.f);
        rt.frame();
        if (spawn->f != f) {
            pattern += 'L';
            const size_t slot = static_cast<size_t>(f);
            for (GameObject* piece : {copies(spawn->OP7)[slot], copies(spawn->OP7)[slot + 1]}) {
                EXPECT_GE(std::abs(pos(piece).z), 19.f);
                EXPECT_LE(std::abs(pos(piece).z), 44.f);
                EXPECT_GE(scale(piece).x, 3.f);
                EXPECT_LE(scale(piece).x, 10.f);
            }
        }
        if (spawn->e != e)
            pattern += 'o';
    }
    EXPECT_EQ(pattern, "oooLoooLoooL");
    // A large pair moves the reference on by the same 20 as an ordinary one.
    EXPECT_EQ(spawn->LastDécorRéférence.x, 12 * 20.f);
}

TEST_F(SpawnFixture, OddPairPoolIsLoggedAndItsCursorWrapsWithoutPassingTheEnd) {
    load({.op5 = 5, .op7 = 3});
    // Logged during load(), whose frame runs the start step; the even pools give no such line.
    EXPECT_TRUE(log.has(LogLevel::Warning,
                        "Spawn: pair pool OP5 holds 5 copies, an odd count: its last copy is never used"));
    EXPECT_TRUE(log.contains("pair pool OP7 holds 3 copies"));
    EXPECT_FALSE(log.contains("pair pool OP1"));
    sceneryOnly(1);
    std::vector<int32_t> cursors;
    for (int i = 0; i < 6; ++i) {
        moveCube(spawn->LastDécorRéférence.x - 1499.f);
        rt.frame();
        cursors.push_back(spawn->z);
    }
    // Five copies hold two pairs, slots 0-1 and 2-3. Slot 4 has no partner, so the third pair goes
    // back to slot 0 and the last copy stays inactive.
    EXPECT_EQ(cursors, (std::vector<int32_t>{2, 0, 2, 0, 2, 0}));
    EXPECT_FALSE(copies(spawn->OP5)[4]->activeSelf());
    EXPECT_EQ(spawn->LastDécorRéférence.x, 6 * 35.f);
    // An odd pool is only a warning: each step still found its pair.
    EXPECT_FALSE(log.has(kFailed));
}

TEST_F(SpawnFixture, EmptyPoolsAreLoggedAndOnlyTheGemOrSceneryAbandonsTheStep) {
    struct Case {
        Counts counts;
        float px;
        std::string_view message;
        bool rowAdvances;
        bool sceneryAdvances;
    };
    // Without obstacles the step goes on; without gems it ends before the row or the scenery moves
    // on; a single scenery copy cannot make a pair, so only the scenery stays behind. The two
    // messages for the extra obstacles differ only in the closing " !".
    const Case cases[] = {
        {{.op = 0}, 0, kFailed, true, true},
        {{.op2 = 0}, 0, kFailed, false, false},
        {{.op1 = 1, .op5 = 1, .op6 = 1}, 0, kFailed, true, false},
        // Past x = 33675 the extra obstacles are certain.
        {{.op3 = 0}, 40000, "Le système de spawn ne fonctionne pas !", true, true},
        {{.op4 = 0}, 40000, "Le système de spawn ne fonctionne pas", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        load(c.counts);
        spawn->_distanceChangmentDecor = 1e9f;
        // Fixes the style whose pairs are 150 apart, which the expected scenery advance relies on.
        spawn->decor = 0;
        // Row and scenery both start at the cube, so a single frame tries one placement of each,
        // even at 40000.
        spawn->LastSpawnCube = {c.px, 1.6f, 0};
        spawn->LastDécorRéférence = {c.px, 0, 0};
        moveCube(c.px);
        // Drops what the start step logged, so the count covers the one frame under test.
        log.clear();
        rt.frame();
        EXPECT_EQ(log.count(c.message), 1u);
        EXPECT_EQ(spawn->LastSpawnCube.x, c.px + (c.rowAdvances ? 50.f : 0.f));
        EXPECT_EQ(spawn->LastDécorRéférence.x, c.px + (c.sceneryAdvances ? 150.f : 0.f));
        if (c.counts.op == 0) {
            EXPECT_EQ(pos(copies(spawn->OP2)[0]).x, 50.f); // the gem still follows
        }
    }
}

TEST_F(SpawnFixture, ScoreMarkersFollowTheSavedScoresInFloatingPoint) {
    struct Case {
        int32_t high;
        float moyenne;
        float recordX;
        float averageX;
        float fireX;
    };
    // Markers stand at score * 100. A score of 4 moves nothing, 5 moves the record but not the
    // fireworks, 6 moves both. 30000000 * 100 = 3e9 is more than a 32-bit int can hold, and 12.25
    // must keep its fraction to give 1225.
    for (Case c : {Case{4, 4.f, 0, 0, 0}, Case{5, 4.5f, 500, 450, 0}, Case{6, 0, 600, 0, 600},
                   Case{30000000, 12.25f, 3e9f, 1225, 3e9f}}) {
        SCOPED_TRACE(c.high);
        load();
        rt.prefs().setInt("HighScore", c.high);
        rt.prefs().setFloat("Moyenne", c.moyenne);
        spawn->Affichage_HighMoyenScore();
        // A marker that is not moved keeps its scene position, so the height of 15 is expected
        // only along with a non-zero x.
        EXPECT_EQ(pos(record), (Vec3{c.recordX, c.recordX ? 15.f : 0.f, 7}));
        EXPECT_EQ(pos(average), (Vec3{c.averageX, c.averageX ? 15.f : 0.f, 0}));
        EXPECT_EQ(pos(fireworks), (Vec3{c.fireX, 0, 0}));
    }
}

TEST_F(SpawnFixture, FriendsMarkersComeFromTheWeeksTableOnEveryCall) {
    load();
    auto markers = [&] {
        std::vector<GameObject*> out;
        for (auto& o : rt.scene().objects())
            if (o->name() == "FriendLabel(Clone)")
                out.push_back(o.get());
        return out;
    };
    // The client's table is empty for now: no marker.
    server->friendsList = {"ann"};
    spawn->Affichage_HighMoyenScore();
    EXPECT_TRUE(markers().empty());

    auto row = [](std::string name, int32_t high) {
        PlayerScore r;
        r.Name = std::move(name);
        r.highScore = high;
        return r;
    };
    server->friendsList = {"cid", "ann", "bob", "eve"};
    // Each row tests one rule: bob's 10 is too low while ann's 11 is enough, "Ann" does not match
    // "ann", dan is no friend, and eve has no row. Both of ann's rows count.
    server->week = {row("ann", 50),       row("bob", 10), row("Ann", 90),
                    row("cid", 30000000), row("ann", 11), row("dan", 99)};
    spawn->Affichage_HighMoyenScore();
    auto made = markers();
    ASSERT_EQ(made.size(), 3u);
    const std::pair<float, std::string> expected[] = {
        {3e9f, "HighScore of \ncid"}, {5000, "HighScore of \nann"}, {1100, "HighScore of \nann"}};
    // Markers come in the order of the friends list, then of the table: cid is first although
    // ann's 50 stands above him in the table.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pos(made[i]), (Vec3{expected[i].first, 15, 0}));
        EXPECT_EQ(made[i]->getComponent<TextMesh>()->text, expected[i].second);
    }
    spawn->Affichage_HighMoyenScore();
    // A second call adds three new labels and leaves the earlier three in the scene.
    EXPECT_EQ(markers().size(), 6u);
}

} // namespace
