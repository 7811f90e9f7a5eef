#pragma once
// "SampleScene" on Bullet physics and a memory store of a returning player, left in its main menu (the
// track built ahead), for the benchmarks of menu frames and passes.
#include "content/sample_scene.hpp"
#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "platform/headless/memory_preferences_storage.hpp"
#include "platform/runtime/runtime.hpp"

namespace tessaro::bench {

struct SampleMenu {
    MemoryPreferencesStorage storage;
    Preferences prefs{&storage};
    Runtime rt{services()};
    Runtime::Services services() {
        Runtime::Services s;
        s.prefs = &prefs;
        s.physics = [] { return makeBulletPhysicsWorld(); };
        return s;
    }
    SampleMenu() {
        // A returning player: the main menu itself, not the first launch's steering question over it.
        prefs.setInt(keys::Tuto, 1);
        prefs.setInt(keys::reverse, 1);
        prefs.setString(keys::Name, "runner01");
        content::registerScenes(rt);
        rt.loadScene(names::SampleScene);
        rt.runFrames(300); // the menu is in
    }
    // The object is in the scene and shows (it and every parent active).
    bool shows(const char* name) {
        GameObject* o = rt.scene().findAny(name);
        return o && o->activeInHierarchy();
    }
};

} // namespace tessaro::bench
