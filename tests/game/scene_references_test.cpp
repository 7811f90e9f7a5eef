// The references that "SampleScene" wires, seen through each component's own declaration.
#include <gtest/gtest.h>

#include <unordered_map>
#include <unordered_set>

#include "content/builders.hpp"
#include "tests/game/game_fixture.hpp"

using namespace tessaro;

namespace {

// Every declared reference of a component, in declaration order, as the scene knows its target.
class DeclaredTargets : public References {
  public:
    std::vector<void*> targets;
    std::vector<std::string> fields;

  private:
    void* visit(void* target, const Field& field) override {
        targets.push_back(target);
        fields.push_back(std::string(field.name) + "[" + std::to_string(field.index) + "]");
        return target;
    }
};

DeclaredTargets declared(Component& c) {
    DeclaredTargets d;
    c.references(d);
    return d;
}

// Pairs each object, transform and component of a tree with its place in a copy of the tree.
void pairTrees(GameObject& from, GameObject& to, std::unordered_map<void*, void*>& copyOf,
               std::vector<std::pair<Component*, Component*>>& components) {
    ASSERT_EQ(from.components().size(), to.components().size()) << from.name();
    ASSERT_EQ(from.children().size(), to.children().size()) << from.name();
    copyOf[&from] = &to;
    copyOf[&from.transform()] = &to.transform();
    for (size_t i = 0; i < from.components().size(); ++i) {
        Component* a = from.components()[i].get();
        Component* b = to.components()[i].get();
        copyOf[a] = b;
        components.emplace_back(a, b);
    }
    for (size_t i = 0; i < from.children().size(); ++i)
        pairTrees(*from.children()[i], *to.children()[i], copyOf, components);
}

// Every object, transform and component of a tree.
void addParts(GameObject& tree, std::unordered_set<void*>& parts) {
    parts.insert(&tree);
    parts.insert(&tree.transform());
    for (auto& c : tree.components())
        parts.insert(c.get());
    for (GameObject* child : tree.children())
        addParts(*child, parts);
}

TEST(SceneReferences, LoadingTheSampleSceneLeavesNoRequiredReferenceUnwired) {
    Runtime rt{{}};
    test::CaptureLog log{rt.log()};
    content::registerScenes(rt);
    ASSERT_TRUE(rt.loadScene(names::SampleScene));
    for (auto& line : log.lines)
        EXPECT_EQ(line.text.find("Unwired reference"), std::string::npos) << line.text;
    EXPECT_EQ(rt.scene().reportUnwiredReferences(rt.log()), 0);
}

// Every tree of the loaded scene is copied; each declared reference of each copied component must point
// at the copy's counterpart when its target is inside the tree, and stay as it was otherwise.
TEST(SceneReferences, ACopyOfAnyTreeOfTheSceneRefersIntoTheCopy) {
    test::GameFixture g;
    Scene& s = g.rt.scene();
    std::vector<GameObject*> roots;
    for (auto& o : s.objects())
        if (!o->parent())
            roots.push_back(o.get());
    size_t inside = 0, outside = 0;
    for (GameObject* root : roots) {
        GameObject& copy = s.instantiate(*root, nullptr, false);
        std::unordered_map<void*, void*> copyOf;
        std::vector<std::pair<Component*, Component*>> components;
        pairTrees(*root, copy, copyOf, components);
        for (auto [original, copied] : components) {
            DeclaredTargets before = declared(*original), after = declared(*copied);
            ASSERT_EQ(before.targets.size(), after.targets.size()) << root->name();
            for (size_t i = 0; i < before.targets.size(); ++i) {
                auto it = before.targets[i] ? copyOf.find(before.targets[i]) : copyOf.end();
                bool intoTree = it != copyOf.end();
                (intoTree ? inside : outside) += 1;
                EXPECT_EQ(after.targets[i], intoTree ? it->second : before.targets[i])
                    << original->gameObject().name() << " " << before.fields[i];
            }
        }
    }
    // Both kinds occur: the scene's templates point inside themselves, its screens' users outside.
    EXPECT_GT(inside, 20u);
    EXPECT_GT(outside, 50u);
}

// The trees of the loaded scene removed one by one, each at the end of a frame of its own (no step runs
// between, so nothing that stays acts on what it lost): after each, no declared reference of what stays,
// in any of the game's declarations, points at the removed tree's objects, transforms or components.
TEST(SceneReferences, RemovingAnyTreeOfTheSceneLeavesNoReferenceIntoIt) {
    test::GameFixture g;
    g.rt.runFrames(5);
    Scene& s = g.rt.scene();
    test::CaptureLog log{g.rt.log()};
    std::vector<ObjectId> roots;
    for (auto& o : s.objects())
        if (!o->parent())
            roots.push_back(o->id());
    size_t cleared = 0;
    for (ObjectId id : roots) {
        GameObject* root = s.get(id);
        if (!root)
            continue; // removed by a teardown step of an earlier tree
        std::unordered_set<void*> parts;
        addParts(*root, parts);
        size_t into = 0;
        for (Component* c : s.componentList())
            for (void* t : declared(*c).targets)
                into += parts.count(t);
        const std::string name = root->name();
        s.destroy(*root);
        s.flushDestroyed();
        cleared += into;
        for (Component* c : s.componentList()) {
            DeclaredTargets d = declared(*c);
            for (size_t i = 0; i < d.targets.size(); ++i)
                EXPECT_EQ(parts.count(d.targets[i]), 0u)
                    << "removing " << name << " left " << c->gameObject().name() << " " << d.fields[i];
        }
    }
    EXPECT_EQ(s.objectCount(), 0u);
    EXPECT_GT(cleared, 200u); // the screens, pools and managers point across trees
    EXPECT_TRUE(log.contains("Reference into a removed object cleared"));
}

// Points at one thing of each kind.
struct Wiring : ComponentOf<Wiring> {
    GameObject* screen = nullptr;
    Transform* marker = nullptr;
    Text* label = nullptr;
    Button* button = nullptr; // "label" has no button: stays null
    Material* Black = nullptr;
    Text* kept = nullptr;
    std::vector<GameObject*> screens{nullptr}; // lists are content's own
    void references(References& r) override {
        r(TESSARO_REF(screen));
        r(TESSARO_REF(marker));
        r(TESSARO_REF(label));
        r(TESSARO_REF(button));
        r(TESSARO_REF(Black));
        r(TESSARO_REF(kept));
        r(TESSARO_REF(screens));
    }
};

TEST(SceneReferences, WiringByNameFillsWhatIsStillNullFromTheObjectNamedLikeTheField) {
    Runtime rt{{}};
    rt.registerScene("T", [](Scene& s) {
        GameObject& screen = s.create("screen");
        screen.setActive(false); // hidden objects are found too
        s.create("marker");
        s.create("label").addComponent<Text>();
        s.create("button").addComponent<Text>();
        s.material("Black");
        GameObject& other = s.create("other");
        auto& w = s.create("user").addComponent<Wiring>();
        w.kept = &other.addComponent<Text>();
        s.create("kept").addComponent<Text>();
        EXPECT_EQ(content::wireByName(s, w), 4);
    });
    test::CaptureLog log{rt.log()};
    ASSERT_TRUE(rt.loadScene("T"));
    Scene& s = rt.scene();
    auto& w = *s.findAny("user")->getComponent<Wiring>();
    EXPECT_EQ(w.screen, s.findAny("screen"));
    EXPECT_EQ(w.marker, &s.findAny("marker")->transform());
    EXPECT_EQ(w.label, s.findAny("label")->getComponent<Text>());
    EXPECT_EQ(w.button, nullptr);
    EXPECT_EQ(w.Black, s.findMaterial("Black"));
    EXPECT_EQ(w.kept, s.findAny("other")->getComponent<Text>());
    EXPECT_EQ(w.screens[0], nullptr);
    EXPECT_TRUE(log.contains("field button"));
}

} // namespace
