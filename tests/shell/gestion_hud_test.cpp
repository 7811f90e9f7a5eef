/*
 * Checks the timed screen changes of the menu by counting frames until a hidden object becomes
 * active. The fixture builds a bare scene with GestionHUD and GestionAnimation on one manager
 * object and wires in four hidden screens and one animator. Each test calls a transition, then
 * advances the runtime frame by frame, so waits are measured in game time and not by the clock.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/runtime/runtime.hpp"
#include "shell/gestion_hud.hpp"

using namespace tessaro;

namespace {

struct Screens : ::testing::Test {
    Runtime rt{{}};
    GestionHUD* hud = nullptr;
    GestionAnimation* anim = nullptr;
    GameObject *basique = nullptr, *skin = nullptr, *roulette = nullptr, *classement = nullptr;
    Animator* skinAttention = nullptr;
    void SetUp() override {
        rt.registerScene("T", [this](Scene& s) {
            basique = &s.create("HUD_Basique");
            skin = &s.create("HUD_Skin");
            roulette = &s.create("HUD_roullette");
            classement = &s.create("Classement");
            // All start hidden, since a screen already active would end the count on the first
            // frame.
            for (GameObject* o : {basique, skin, roulette, classement})
                o->setActive(false);
            GameObject& manager = s.create("manager");
            hud = &manager.addComponent<GestionHUD>();
            hud->HUD_Basique = basique;
            hud->HUD_Skin = skin;
            hud->HUD_roullette = roulette;
            anim = &manager.addComponent<GestionAnimation>();
            anim->HUD_Classement = classement;
            skinAttention = &s.create("skin button").addComponent<Animator>();
            anim->Skin = skinAttention;
        });
        rt.loadScene("T");
        rt.frame();
    }
    // Frames (0.01 s each) until the object shows; -1 if it never does within the limit.
    int framesUntilActive(GameObject* o, int limit = 1000) {
        // The frame is run before the check, so the result is the number of frames elapsed since
        // the call, and 1 is the lowest possible.
        for (int i = 1; i <= limit; ++i) {
            rt.frame();
            if (o->activeSelf())
                return i;
        }
        return -1;
    }
};

TEST_F(Screens, TransitionsWaitTheirGameTimeThenActivate) {
    struct Case {
        std::function<void()> call;
        GameObject* screen;
        int frames;
    };
    std::vector<Case> cases{{[&] { hud->SkinToBasique(); }, basique, 110},
                            {[&] { hud->BasiqueToSkin(); }, skin, 120},
                            {[&] { hud->BasiqueToRoullette(); }, roulette, 100},
                            {[&] { hud->RoulletteToBasic(); }, basique, 120}};
    for (Case& c : cases) {
        // basique is the target of two cases and is still showing from the first when the last one
        // begins.
        c.screen->setActive(false);
        c.call();
        EXPECT_EQ(framesUntilActive(c.screen), c.frames) << c.screen->name();
    }
}

TEST_F(Screens, TimeScaleStretchesOrFreezesTransitions) {
    rt.time().setTimeScale(0.5f);
    hud->SkinToBasique();
    // At half speed each 0.01 s frame adds 0.005 s of game time, so the 1.1 s wait takes 220
    // frames instead of 110.
    EXPECT_EQ(framesUntilActive(basique), 220); // twice as long in real time
    rt.time().setTimeScale(0);
    hud->BasiqueToSkin();
    EXPECT_EQ(framesUntilActive(skin, 2000), -1); // never while time stands still
}

TEST_F(Screens, RepeatedCallsEachActivateTheirScreen) {
    anim->AffichageHUDClassement();
    rt.runFrames(50);
    anim->AffichageHUDClassement();
    // 50 frames have already run since the first call: 50 + 79 = 129.
    EXPECT_EQ(framesUntilActive(classement), 79); // 1.29 s after the first call
    // Hidden again so that the second call's own activation can be seen. It was made at frame 50
    // and is due at 50 + 129 = 179, which is 50 frames after the first.
    classement->setActive(false);
    EXPECT_EQ(framesUntilActive(classement), 50); // and again 1.79 s after it
}

TEST_F(Screens, AttentionParametersAreSetByName) {
    anim->SkinAnimation(true);
    EXPECT_TRUE(skinAttention->getBool(names::param::actif));
    anim->SkinAnimation(false);
    EXPECT_FALSE(skinAttention->getBool(names::param::actif));
    anim->UpgradesAnimation(true); // no state machine wired: nothing happens, nothing breaks
}

} // namespace
