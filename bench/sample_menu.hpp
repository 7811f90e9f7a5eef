#pragma once
// "SampleScene" on Bullet physics and a memory store, left in its main menu (the track built ahead), for
// the benchmarks of menu frames and passes.
#include "content/sample_scene.hpp"
#include "foundations/names.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "platform/runtime.hpp"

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
        content::registerScenes(rt);
        rt.loadScene(names::SampleScene);
        rt.runFrames(300); // the menu is in
    }
};

} // namespace tessaro::bench
