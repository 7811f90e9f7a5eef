/*
 * Drives a whole runtime frame by frame and checks what a scene does around each step: lifecycle
 * order, fixed steps, copying, removal, reference checks, transform versions, draw lists, reloads
 * and button clicks. Small components declared here play the part of game code. They log their
 * calls or hold pointers, and name those pointers in references(), which copying, the check at
 * load and removal depend on. A test builds its scene through the fixture's load, which takes
 * effect at once. The freeing of removed objects and an asynchronous reload wait for the next
 * frame, so checks sit on both sides of a frame call.
 */
#include <gtest/gtest.h>

#include "platform/runtime/runtime.hpp"
#include "platform/ui/widgets.hpp"
#include "tests/support/capture_log.hpp"

using namespace tessaro;

namespace {

// Records its lifecycle calls with the frame they happened in.
struct Probe : ComponentOf<Probe> {
    std::vector<std::string>* calls = nullptr;
    GameObject* target = nullptr;
    Probe* peer = nullptr;
    int fixed = 0, frames = 0;
    // Writes the object's name and the step, such as "a:awake", so one shared log shows the order
    // across objects. With no log set it does nothing, so tests that don't care about the
    // lifecycle can add a Probe without wiring one.
    void note(const char* what) {
        if (calls)
            calls->push_back(gameObject().name() + ":" + what);
    }
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void fixedUpdate() override { ++fixed; }
    void update() override { ++frames; }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    // Naming both pointers here is what lets a copy point them at its own parts. Optional keeps a
    // probe that leaves them null out of the warnings at load.
    void references(References& r) override {
        r(TESSARO_REF(target), Need::Optional);
        r(TESSARO_REF(peer), Need::Optional);
    }
};

struct Fixture : ::testing::Test {
    std::vector<std::string> calls; // outlives the runtime: components log into it as the scene goes
    Runtime rt{{}};
    // The scene is built and awake when this returns, so a test can inspect it without running a
    // frame. The builder stays registered under "T" and runs again on a reload, so whatever it
    // captures by reference must still be alive then.
    void load(std::function<void(Scene&)> build) {
        rt.registerScene("T", std::move(build));
        rt.loadScene("T");
    }
};

// Awake and enable run inside the load, while start waits for the next frame. An object switched
// off while it is being built gets none of them until it is first activated.
TEST_F(Fixture, LifecycleRunsLoadThenStartBeforeTheFirstStepInSceneOrder) {
    load([&](Scene& s) {
        s.create("a").addComponent<Probe>().calls = &calls;
        GameObject& b = s.create("b");
        b.addComponent<Probe>().calls = &calls;
        b.setActive(false);
    });
    EXPECT_EQ(calls, (std::vector<std::string>{"a:awake", "a:enable"}));
    rt.frame();
    EXPECT_EQ(calls.back(), "a:start");
    rt.scene().objects()[1]->setActive(true); // b loads on its first activation
    EXPECT_EQ(calls.back(), "b:enable");
    rt.frame();
    EXPECT_EQ(calls.back(), "b:start");
}

// Expected steps are 1000 frames x 0.01 s x scale / step. Scale 0.5 with step 0.005 gives 5 s of
// game time / 0.005 = 1000; step 0.02 at full speed gives 10 / 0.02 = 500; scale 0 gives none.
TEST_F(Fixture, FixedStepsFollowTimeScaleTimesStepLength) {
    load([](Scene& s) { s.create("a").addComponent<Probe>(); });
    rt.time().setTargetFrameRate(100);
    struct Case {
        float scale;
        float step;
        int64_t expected;
    };
    // 1000 frames of 0.01 s real time each.
    for (Case c : {Case{1, 0.01f, 1000}, Case{0.5f, 0.005f, 1000}, Case{0.3951f, 0.003951f, 1000},
                   Case{0, 0.01f, 0}, Case{1, 0.02f, 500}}) {
        rt.time().setTimeScale(c.scale);
        rt.time().setFixedDeltaTime(c.step);
        // The cases share one runtime whose step count keeps growing, so each case measures a
        // difference.
        int64_t before = rt.time().fixedStepCount();
        rt.runFrames(1000);
        // One step either way is allowed, since rounding can put a step just before or just after
        // the end of a case.
        EXPECT_NEAR(static_cast<double>(rt.time().fixedStepCount() - before), static_cast<double>(c.expected),
                    1)
            << "scale " << c.scale;
    }
}

TEST_F(Fixture, InstantiateCopiesTheTreeAndRemapsInnerReferences) {
    GameObject* outside = nullptr;
    GameObject* tmpl = nullptr;
    load([&](Scene& s) {
        outside = &s.create("outside");
        tmpl = &s.create("Gem");
        tmpl->setTag("Emeraude");
        GameObject& child = s.create("label", tmpl);
        child.transform().setLocalPosition({0, 2, 0});
        // The template's two links lead into its own tree, one to an object and one to a
        // component; the child's link leads out of it.
        auto& p = tmpl->addComponent<Probe>();
        p.target = &child;
        auto& q = child.addComponent<Probe>();
        p.peer = &q;
        q.target = outside;
    });
    GameObject& copy = rt.scene().instantiate(*tmpl);
    EXPECT_EQ(copy.name(), "Gem(Clone)");
    EXPECT_EQ(Scene::kCopySuffix.size(), 7u);
    EXPECT_EQ(copy.tag(), "Emeraude");
    ASSERT_EQ(copy.children().size(), 1u);
    GameObject* child = copy.children()[0];
    EXPECT_EQ(child->name(), "label");
    auto* p = copy.getComponent<Probe>();
    // Pointers copied as they were would lead to the template's label, and the copy would act on
    // the wrong object.
    EXPECT_EQ(p->target, child);
    EXPECT_EQ(p->peer, child->getComponent<Probe>());
    EXPECT_EQ(child->getComponent<Probe>()->target, outside); // outside the copy: kept
    // The world position equals the local one because the template was never moved from the
    // origin.
    EXPECT_EQ(child->transform().position(), (Vec3{0, 2, 0}));
}

// A destroyed object stops answering to its id at once, yet still counts as part of the scene
// until the frame has run.
TEST_F(Fixture, RemovalTakesEffectAtTheEndOfTheFrameAndHandlesGoStale) {
    load([&](Scene& s) { s.create("a").addComponent<Probe>().calls = &calls; });
    rt.frame();
    GameObject* a = rt.scene().find("a");
    // Taken before the removal, because the pointer must not be followed once the object is freed.
    ObjectId id = a->id();
    rt.scene().destroy(*a);
    EXPECT_EQ(rt.scene().get(id), nullptr);
    EXPECT_EQ(rt.scene().objectCount(), 1u);
    rt.frame();
    EXPECT_EQ(rt.scene().objectCount(), 0u);
    EXPECT_EQ(calls.back(), "a:destroy");
}

// A child present when the removal is asked for goes even if it is moved elsewhere afterwards, and
// a child added later goes with its parent.
TEST_F(Fixture, RemovalFollowsObjectsCreatedOrMovedAfterItWasAsked) {
    load([&](Scene& s) {
        s.create("doomed").addComponent<Probe>().calls = &calls;
        s.create("keeper");
    });
    rt.frame();
    Scene& s = rt.scene();
    GameObject* doomed = s.find("doomed");
    GameObject* keeper = s.find("keeper");
    GameObject& moved = s.create("moved", doomed);
    moved.addComponent<Probe>();
    s.destroy(*doomed);
    GameObject& late = s.create("late", doomed); // created under an object on its way out
    moved.setParent(keeper);                     // moved away from it: still on its way out
    late.addComponent<Probe>();
    ObjectId lateId = late.id(), movedId = moved.id();
    rt.frame();
    EXPECT_EQ(s.get(lateId), nullptr);
    EXPECT_EQ(s.get(movedId), nullptr);
    // The surviving parent must drop moved from its children, or it would keep a pointer to a
    // freed object.
    EXPECT_TRUE(keeper->children().empty());
    EXPECT_EQ(s.objectCount(), 1u);
    rt.runFrames(2); // nothing left pointing at freed objects (ASan)
    // A parent under its own child would make a cycle: refused.
    GameObject& a = s.create("a");
    GameObject& b = s.create("b", &a);
    a.setParent(&b);
    EXPECT_EQ(a.parent(), nullptr);
}

TEST_F(Fixture, FindSeesOnlyActiveObjectsFindAnyAllAndActivationFollowsTheHierarchy) {
    load([](Scene& s) {
        GameObject& parent = s.create("parent");
        s.create("child", &parent).setTag("Obstacle");
    });
    Scene& s = rt.scene();
    GameObject* parent = s.find("parent");
    ASSERT_NE(s.findWithTag("Obstacle"), nullptr);
    parent->setActive(false);
    EXPECT_EQ(s.find("child"), nullptr);
    // The parent was created first, so index 1 is the child.
    EXPECT_EQ(s.findAny("child"), s.objects()[1].get());
    // Switching off the parent leaves the child's own flag alone; only its state in the hierarchy
    // turns false.
    EXPECT_TRUE(s.objects()[1]->activeSelf());
    EXPECT_FALSE(s.objects()[1]->activeInHierarchy());
    s.destroy(*parent); // on its way out: found by neither
    EXPECT_EQ(s.findAny("child"), nullptr);
}

// Points at a few things, some of them optional.
struct Wired : ComponentOf<Wired> {
    GameObject* screen = nullptr;
    Text* label = nullptr;
    Probe* helper = nullptr;
    std::vector<GameObject*> hidden;
    // A reference is required unless marked Optional, so screen, label and each entry of hidden
    // are warned about when null, while helper may stay null.
    void references(References& r) override {
        r(TESSARO_REF(screen));
        r(TESSARO_REF(label));
        r(TESSARO_REF(helper), Need::Optional);
        r(TESSARO_REF(hidden));
    }
};

TEST_F(Fixture, RequiredReferencesLeftNullAreReportedOnceAtLoadByObjectComponentAndField) {
    // Capturing has to begin before the load, because the check runs there and not in the frames
    // after it.
    test::CaptureLog log{rt.log()};
    load([](Scene& s) {
        GameObject& screen = s.create("screen");
        auto& w = s.create("user").addComponent<Wired>();
        w.screen = &screen;
        w.hidden = {&screen, nullptr};
        GameObject& hiddenUser = s.create("hidden user");
        hiddenUser.addComponent<Wired>().label = &s.create("label", &hiddenUser).addComponent<Text>();
        hiddenUser.setActive(false); // inactive objects are checked too
    });
    rt.runFrames(3);
    // The three are label and hidden[1] of "user" and screen of "hidden user". An empty list has
    // no entry to report, and the three frames repeat nothing.
    EXPECT_EQ(log.lines.size(), 3u);
    EXPECT_TRUE(
        log.has(LogLevel::Warning, "Unwired reference: object \"user\", component Wired, field label"));
    EXPECT_TRUE(
        log.has(LogLevel::Warning, "Unwired reference: object \"user\", component Wired, field hidden[1]"));
    EXPECT_TRUE(log.has(LogLevel::Warning,
                        "Unwired reference: object \"hidden user\", component Wired, field screen"));
}

// Points at one thing of each kind, in single fields, a list and a field of each item, and reads every
// target each frame: one left pointing at a removed object is a use after free (the sanitizer build).
struct Holder : ComponentOf<Holder> {
    struct Item {
        Transform* at = nullptr;
    };
    GameObject* object = nullptr;
    Transform* place = nullptr;
    Probe* probe = nullptr;
    Material* look = nullptr;
    std::vector<GameObject*> list;
    std::vector<Item> items;
    // The one required pointer here: clearing it is logged, while the others are cleared without a
    // word.
    Probe* needed = nullptr;
    // Sums the name lengths, so the pointers are really followed and the test can see that updates
    // went on.
    size_t reads = 0;
    void update() override {
        auto read = [&](const std::string& name) { reads += name.size(); };
        if (object)
            read(object->name());
        if (place)
            read(place->gameObject().name());
        if (probe)
            read(probe->gameObject().name());
        if (look)
            read(look->name());
        for (GameObject* o : list)
            if (o)
                read(o->name());
        for (Item& item : items)
            if (item.at)
                read(item.at->gameObject().name());
        if (needed)
            read(needed->gameObject().name());
    }
    void references(References& r) override {
        r(TESSARO_REF(object), Need::Optional);
        r(TESSARO_REF(place), Need::Optional);
        r(TESSARO_REF(probe), Need::Optional);
        r(TESSARO_REF(look), Need::Optional);
        r(TESSARO_REF(list), Need::Optional);
        // These pointers sit inside structs, so each is declared on its own with a name and an
        // index.
        for (size_t i = 0; i < items.size(); ++i)
            r.entry(items[i].at, "items.at", i, Need::Optional);
        r(TESSARO_REF(needed));
    }
};

// Wires, as it is torn down, a holder's reference to its own object: the clearing comes after teardown.
struct LastWord : ComponentOf<LastWord> {
    Holder* holder = nullptr;
    void onDestroy() override { holder->object = &gameObject(); }
    void references(References& r) override { r(TESSARO_REF(holder)); }
};

// One holder mixes pointers into the doomed tree with pointers to survivors, and each is checked
// after the removal. Nobody destroys part directly: it goes because its parent does, so pointers
// to it, its transform or its probe must turn null too.
TEST_F(Fixture, ARemovalClearsEveryDeclaredReferenceIntoWhatGoesAndNothingElse) {
    test::CaptureLog log{rt.log()};
    load([](Scene& s) {
        GameObject& keeper = s.create("keeper");
        keeper.addComponent<Probe>();
        GameObject& doomed = s.create("doomed");
        GameObject& part = s.create("part", &doomed); // goes with its parent
        Probe& partProbe = part.addComponent<Probe>();
        auto& h = s.create("holder").addComponent<Holder>();
        h.object = &part;
        h.place = &doomed.transform();
        h.probe = &partProbe;
        h.look = &s.material("Black");
        h.list = {&keeper, &doomed, nullptr, &part};
        h.items = {{&keeper.transform()}, {&part.transform()}};
        h.needed = keeper.getComponent<Probe>();
        doomed.addComponent<LastWord>().holder = &h;
    });
    rt.runFrames(2);
    Scene& s = rt.scene();
    GameObject* keeper = s.find("keeper");
    GameObject* doomed = s.find("doomed");
    auto& h = *s.find("holder")->getComponent<Holder>();
    // Added at run time, and wired after the removal was asked for: cleared all the same.
    auto& late = s.find("keeper")->addComponent<Holder>();
    // Wired to a live probe first and pointed elsewhere below, so what gets cleared is a pointer
    // set after destroy was called.
    late.needed = keeper->getComponent<Probe>();
    s.destroy(*doomed);
    late.object = doomed;
    // doomed can still be read here, since it is freed only when the frame runs. Its child 0 is
    // part.
    late.needed = doomed->children()[0]->getComponent<Probe>();
    const size_t readsBefore = h.reads;
    rt.frame();
    ASSERT_EQ(s.objectCount(), 2u); // keeper, holder
    EXPECT_EQ(h.object, nullptr);   // wired again by the teardown step
    EXPECT_EQ(h.place, nullptr);
    EXPECT_EQ(h.probe, nullptr);
    EXPECT_EQ(h.look, s.findMaterial("Black")); // materials outlive every object
    EXPECT_EQ(h.list, (std::vector<GameObject*>{keeper, nullptr, nullptr, nullptr})); // places kept
    ASSERT_EQ(h.items.size(), 2u);
    EXPECT_EQ(h.items[0].at, &keeper->transform());
    EXPECT_EQ(h.items[1].at, nullptr);
    EXPECT_EQ(h.needed, keeper->getComponent<Probe>());
    EXPECT_EQ(late.object, nullptr);
    EXPECT_EQ(late.needed, nullptr);
    // The optional ones go quietly; the required one leaves its component as an unwired one would.
    EXPECT_EQ(log.lines.size(), 1u);
    // late sits on keeper, hence the object name in the message.
    EXPECT_TRUE(log.has(
        LogLevel::Warning,
        "Reference into a removed object cleared: object \"keeper\", component Holder, field needed"));
    rt.runFrames(3); // the holders read what they still point at
    EXPECT_GT(h.reads, readsBefore);
}

// A transform has its own version and the scene has one epoch for its transforms. In each case
// here both move, or neither does.
TEST_F(Fixture, AValueWrittenUnchangedIsNoChangeOfTheTransform) {
    load([](Scene& s) {
        GameObject& parent = s.create("parent");
        parent.transform().setPosition({10, 0, 0});
        parent.transform().setLocalEulerAngles({0, 90, 0});
        GameObject& child = s.create("child", &parent);
        child.transform().setLocalPosition({1, 2, 3});
        s.create("other");
    });
    Scene& s = rt.scene();
    GameObject& parent = *s.find("parent");
    Transform& t = s.find("child")->transform();
    const struct {
        const char* what;
        std::function<void()> write;
        bool changes;
    } cases[] = {
        {"same local position", [&] { t.setLocalPosition(t.localPosition()); }, false},
        {"same local rotation", [&] { t.setLocalRotation(t.localRotation()); }, false},
        {"same local scale", [&] { t.setLocalScale(t.localScale()); }, false},
        {"same world pose of a root", [&] { parent.transform().setPosition(parent.transform().position()); },
         false},
        {"a turn of zero degrees",
         [&] {
             t.rotateLocal({0, 0, 0});
         },
         false},
        {"another position",
         [&] {
             t.setLocalPosition({1, 2, 4});
         },
         true},
        // Bitwise: -0 is written over +0 (a NaN would be too).
        {"minus zero",
         [&] {
             t.setLocalScale({-0.f, 1, 1});
         },
         true},
        {"the parent moved",
         [&] {
             // Nothing is written to the child itself; its version must move because its world
             // pose follows the parent's.
             parent.transform().translate({1, 0, 0});
         },
         true},
        {"reparented where it stands", [&] { s.find("child")->setParent(s.find("other")); }, true},
    };
    // The cases run in order on the same transforms and build on each other, so both counters are
    // read afresh before each write.
    for (const auto& c : cases) {
        uint64_t version = t.version(), epoch = s.transformEpoch();
        c.write();
        EXPECT_EQ(t.version() != version, c.changes) << c.what;
        EXPECT_EQ(s.transformEpoch() != epoch, c.changes) << c.what;
    }
}

TEST_F(Fixture, DrawnComponentsAreListedByKindInSceneOrder) {
    load([](Scene& s) {
        GameObject& ui = s.create("ui");
        ui.addComponent<Canvas>();
        s.create("label", &ui).addComponent<Text>();
        s.create("press", &ui).addComponent<Button>();
        GameObject& rock = s.create("rock");
        rock.addComponent<MeshRenderer>();
        rock.addComponent<Probe>(); // not drawn: in no list
        GameObject& marker = s.create("marker");
        // One object can carry several drawn components: marker appears under both texts and
        // particles.
        marker.addComponent<TextMesh>();
        marker.addComponent<ParticleSystem>();
        s.create("camera").addComponent<Camera>();
    });
    Scene& s = rt.scene();
    // Fetched once and kept by reference, so the later checks rely on the scene updating these
    // same lists in place.
    const Drawables& d = s.drawables();
    auto owners = [](const auto& list) {
        std::vector<std::string> names;
        for (const auto* c : list)
            names.push_back(c->gameObject().name());
        return names;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(owners(d.canvases), Names{"ui"});
    EXPECT_EQ(owners(d.widgets), (Names{"label", "press"}));
    EXPECT_EQ(d.widgets[1]->widgetKind(), WidgetKind::Button);
    EXPECT_EQ(owners(d.meshes), Names{"rock"});
    EXPECT_EQ(owners(d.texts), Names{"marker"});
    EXPECT_EQ(owners(d.particles), Names{"marker"});
    EXPECT_EQ(owners(d.cameras), Names{"camera"});
    // A copy is listed with what it copies (kinds survive the copy); a removed object leaves every list.
    s.instantiate(*s.find("rock"));
    s.instantiate(*s.find("ui"));
    EXPECT_EQ(owners(d.meshes), (Names{"rock", "rock(Clone)"}));
    // The copy's widgets go behind the existing ones and keep their names, as only the copied root
    // gets the suffix.
    EXPECT_EQ(owners(d.widgets), (Names{"label", "press", "label", "press"}));
    EXPECT_EQ(d.widgets[3]->widgetKind(), WidgetKind::Button);
    // The originals go and their copies stay, so a copy must have list entries of its own.
    s.destroy(*s.find("rock"));
    s.destroy(*s.find("ui"));
    rt.frame();
    EXPECT_EQ(owners(d.meshes), Names{"rock(Clone)"});
    EXPECT_EQ(owners(d.widgets), (Names{"label", "press"}));
    EXPECT_EQ(owners(d.canvases), Names{"ui(Clone)"});
}

// The registered builder is what a reload runs: builds is 1 after the load, still 1 after the
// request, and 2 once the next frame has run.
TEST_F(Fixture, ReloadRebuildsEveryComponentAtTheFrameBoundary) {
    int builds = 0;
    load([&](Scene& s) {
        ++builds;
        s.create("a").addComponent<Probe>().calls = &calls;
    });
    rt.frame();
    rt.loadSceneAsync("T");
    EXPECT_EQ(builds, 1);
    rt.frame();
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(rt.sceneLoads(), 2);
    // Searched for rather than taken from the end, because the rebuilt object logs into the same
    // vector.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "a:destroy"), calls.end());
}

// Three clicks are sent and only the first counts. The second finds interactable off; the third
// finds it on again but the component disabled.
TEST_F(Fixture, ButtonsClickOnlyWhileActiveEnabledAndInteractable) {
    int clicks = 0;
    load([&](Scene& s) { s.create("b").addComponent<Button>().onClick.add([&] { ++clicks; }); });
    auto* b = rt.scene().find("b")->getComponent<Button>();
    b->click();
    b->interactable = false;
    b->click();
    b->interactable = true;
    b->setEnabled(false);
    b->click();
    EXPECT_EQ(clicks, 1);
}

} // namespace
