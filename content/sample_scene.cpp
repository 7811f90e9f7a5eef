#include "content/sample_scene.hpp"

#include "collection/recompense_quotidienne.hpp"
#include "collection/skin.hpp"
#include "content/builders.hpp"
#include "content/hud.hpp"
#include "content/leaderboard_ui.hpp"
#include "content/track.hpp"
#include "content/values.hpp"
#include "foundations/economy_migration.hpp"
#include "leaderboard/connexion_server.hpp"
#include "missions/gestion_mission.hpp"
#include "platform/audio.hpp"
#include "run/cam.hpp"
#include "run/deplacemennt.hpp"
#include "run/enrengistrement.hpp"
#include "run/game_over.hpp"
#include "run/gestion_flou.hpp"
#include "run/tutoriel.hpp"
#include "track/changement_decore.hpp"

namespace tessaro::content {

namespace {

Vec3 lookEuler(Vec3 from, Vec3 target) {
    return Quat::lookRotation(target - from).eulerDegrees();
}

struct World {
    GameObject* cube = nullptr;
    Deplacemennt* player = nullptr;
    HighScore* highScore = nullptr;
    MeshRenderer* ground = nullptr;
    Cam* cam = nullptr;
    Camera* camera = nullptr;
    Animator* cameraAnimator = nullptr;
    GameObject* fireworks = nullptr;
};

World buildWorld(Scene& s) {
    World w;
    Material& track = coloured(s, "Track", Color::rgb8(236, 240, 245));
    coloured(s, "Black", Color::rgb8(25, 25, 30)); // the ground after the colour switch
    Material& cubeMat = coloured(s, "Cube", Color::rgb8(230, 57, 70));

    GameObject& ground = block(s, {.name = "Ground",
                                   .position = {kTrackLength / 2 - 100, -0.5f, 0},
                                   .scale = {kTrackLength, 1, kTrackHalfWidth * 2},
                                   .material = &track});
    w.ground = ground.getComponent<MeshRenderer>();
    // Past either edge the cube starts to fall...
    for (float side : {1.f, -1.f})
        block(s, {.name = side > 0 ? "Edge left" : "Edge right",
                  .tag = "gravity",
                  .position = {kTrackLength / 2 - 100, 0, side * (kTrackHalfWidth + 20.75f)},
                  .scale = {kTrackLength, 8, 40},
                  .trigger = true});
    // ...into the volume below the track, which ends the game.
    block(s, {.name = "UnderGround",
              .tag = "underGround",
              .position = {kTrackLength / 2 - 100, kUnderGroundY, 0},
              .scale = {kTrackLength, 10, 400},
              .trigger = true});

    GameObject& cube = block(s, {.name = "Cube",
                                 .tag = "player",
                                 .position = {0, kCubeStartY, 0},
                                 .scale = {kCubeSize, kCubeSize, kCubeSize},
                                 .material = &cubeMat});
    auto& rb = cube.addComponent<Rigidbody>();
    rb.mass = kCubeMass;
    rb.setUseGravity(false); // the track holds the cube; the edge volumes switch gravity on
    rb.setFreezeRotation(true);
    w.cube = &cube;
    w.player = &cube.addComponent<Deplacemennt>();
    w.player->rb = &rb;
    w.player->Escquive = kEscquive;
    w.player->ScoreRalentissement = kScoreRalentissement;
    w.highScore = &cube.addComponent<HighScore>();
    auto& splash = cube.addComponent<AudioSource>();
    splash.clip = "splash";
    w.player->source = &splash;

    GameObject& fireworks = s.create("FeuArtifice", &cube);
    fireworks.transform().setLocalPosition({2, 1, 0});
    fireworks.addComponent<ParticleSystem>();
    fireworks.setActive(false);
    w.fireworks = &fireworks;

    GameObject& rig = s.create("Camera rig");
    GameObject& camObject = s.create("Main Camera", &rig);
    Vec3 target{0, kCubeStartY, 0};
    Vec3 menuEuler = lookEuler(kMenuCameraPosition, target);
    Vec3 runEuler = lookEuler(kRunCameraPosition, {8, 0.5f, 0});
    camObject.transform().setLocalPosition(kMenuCameraPosition);
    camObject.transform().setLocalEulerAngles(menuEuler);
    w.camera = &camObject.addComponent<Camera>();
    auto& anim = camObject.addComponent<Animator>();
    Vec3 skinPos{-6, 2.5f, 10}, upgradePos{-9, 6, -9}, showPos{-3, 1.5f, 4};
    int menu = anim.addState(
        "Menu", moveClip(&camObject, kMenuCameraPosition, kMenuCameraPosition, menuEuler, menuEuler, 0));
    int startState = anim.addState("Start", moveClip(&camObject, kMenuCameraPosition, kRunCameraPosition,
                                                     menuEuler, runEuler, kStartAnimationSeconds));
    auto view = [&](const char* name, const char* param, Vec3 pos) {
        Vec3 e = lookEuler(pos, target);
        int to = anim.addState(std::string(name),
                               moveClip(&camObject, kMenuCameraPosition, pos, menuEuler, e, 1.f));
        int back = anim.addState(std::string(name) + " back",
                                 moveClip(&camObject, pos, kMenuCameraPosition, e, menuEuler, 1.f));
        anim.addParameter(param);
        anim.addTransition({menu, to, {{param, true}}});
        anim.addTransition({to, back, {{param, false}}});
        anim.addTransition({back, menu, {}, true});
    };
    anim.addParameter("Started");
    anim.addTransition({-1, startState, {{"Started", true}}});
    view("Skin view", "Skin", skinPos);
    view("Upgrades view", "Amélioration", upgradePos);
    view("Owned skins view", "SkinShow", showPos);
    auto& cam = camObject.addComponent<Cam>();
    cam.offset = kCamOffset;
    cam.smoothSpeed = kSmoothSpeed;
    cam.Player = &cube;
    cam.animator = &anim;
    cam.Deplacemennt_ = w.player;
    w.cam = &cam;
    w.cameraAnimator = &anim;
    return w;
}

} // namespace

void buildSampleScene(Scene& s) {
    // Systems first: their load steps prepare the saved progress before anything reads it.
    Skin& skin = buildSkinCatalogue(s);
    GameObject& systems = s.create("Systems");
    auto& tutorial = s.create("Tutorial").addComponent<Tutoriel>();
    auto& daily = systems.addComponent<recompenseQuotidienne>();
    daily.skin = &skin;
    daily.tutorial = &tutorial;
    systems.addComponent<EconomyMigration>();
    auto& server = s.create("Leaderboard").addComponent<ConnexionServer>();
    auto& missions = s.create("Missions").addComponent<GestionMission>();
    auto& decor = s.create("Decor").addComponent<Changement_decore>();
    auto& records = s.create("Enrengistrement").addComponent<Enrengistrement>();
    Material& blurMat = s.material("Flou");
    auto& blur = s.create("Menu blur").addComponent<gestionFlou>();
    blur.flou = &blurMat;

    World w = buildWorld(s);
    Hud hud = buildHud(s);
    buildTrack(s, {.cube = w.cube, .server = &server});

    Deplacemennt& p = *w.player;
    p.Score = hud.Score;
    p.Score2 = hud.Score2;
    p.Restart = hud.Restart;
    p.Score3 = hud.Score3;
    p.highscore = hud.highscore;
    p.highscore2 = hud.highscore2;
    p.coins = hud.coins;
    p.ScoreFini = hud.ScoreFini;
    p.missionRecompense = hud.missionRecompense;
    p.NomDeMIssion = hud.NomDeMIssion;
    p.Fps = hud.Fps;
    p.HUD_reward = hud.HUD_reward;
    p.HUD_GameOver = hud.HUD_GameOver;
    p.HUD_Basique = hud.HUD_Basique;
    p.Boutaons_Principaux = hud.Boutaons_Principaux;
    p.GameObjectHUDtoHid = hud.GameObjectHUDtoHid;
    p.ButtonPause = hud.ButtonPause;
    p.Hud_Pause = hud.Hud_Pause;
    p.ScreenPause = hud.ScreenPause;
    p.RécompensedeMission = hud.RecompensedeMission;
    p.FeuArtifice = w.fireworks;
    p.animCoins = hud.animCoins;
    p.Enrengistrement_ = &records.gameObject();
    p.Restart1 = hud.Restart1;
    p.Reward = hud.Reward;
    p.Canvas_Principale = hud.Canvas_Principale;
    p.HUD_Principale = hud.HUD_Principale;
    p.Camera_Animator = w.cameraAnimator;
    p.Ground = w.ground;
    p.Black = s.findMaterial("Black");
    p.Camera_ = w.camera;
    p.Cam_ = w.cam;
    p.connexionServer = &server;
    p.gestionMission = &missions;
    p.ChangementDecore = &decor;
    p.SkinScript = &skin;
    p.gestionFlou_ = &blur;

    // Game over, revive and restart.
    auto& video = s.create("Revive").addComponent<videoRecompense>();
    auto& rew = s.create("Rewind").addComponent<rewind>();
    rew.deplacement = &p;
    rew.animator = hud.exitAnimator;
    video.Player = w.cube;
    video.ScriptPlayer = &p;
    video.highScore = w.highScore;
    video.Cam_ = w.cam;
    video._buttonRelancer = hud.HUD_reward;
    p.restart = &video;
    HighScore& hs = *w.highScore;
    hs.Highscore = hud.highscore;
    hs.HUD_Basique = hud.HUD_Basique;
    hs.highScoreReward = hud.highScoreReward;
    hs.HUD_GameOver = hud.HUD_GameOver;
    hs.deplacement = &p;
    hs.VideoRecompense = &video;
    hs.share = hud.share;
    hs.skip = hud.skip;
    hs.Rewind = &rew;

    // Controls.
    Cam* cam = w.cam;
    hud.play->onClick.add([cam] { cam->Started(); });
    hud.Restart1->onClick.add([&hs, &rew] {
        hs.StopRestarting();
        rew.restart();
    });
    hud.skip->onClick.add([&hs, &rew] {
        hs.StopRestarting();
        rew.restart();
    });
    hud.Reward->onClick.add([&hs, &video] {
        hs.StopRestarting();
        video.showRewardVideo();
    });
    GameObject* pauseScreen = hud.Hud_Pause;
    hud.ButtonPause->getComponent<Button>()->onClick.add([&p, pauseScreen] {
        p.Pause();
        pauseScreen->setActive(true);
    });
    hud.resume->onClick.add([&p, hud] {
        hud.Hud_Pause->setActive(false);
        if (hud.Canvas_Principale)
            hud.Canvas_Principale->setEnabled(true);
        p.Resume();
    });
    wireMenuScreens(s, hud, *cam, p);
    buildLeaderboardUi(s, hud, server);
}

void registerScenes(Runtime& rt) {
    rt.registerScene(kSampleScene, buildSampleScene);
}

Deplacemennt* player(Scene& s) {
    // Tools ask every frame: remember the cube's id, check it still names the cube of this scene.
    static thread_local const Scene* lastScene = nullptr;
    static thread_local ObjectId lastId = 0;
    if (lastScene == &s) {
        GameObject* cube = s.get(lastId);
        if (cube && cube->name() == "Cube")
            return cube->getComponent<Deplacemennt>();
    }
    GameObject* cube = s.find("Cube");
    lastScene = &s;
    lastId = cube ? cube->id() : 0;
    return cube ? cube->getComponent<Deplacemennt>() : nullptr;
}

Cam* camera(Scene& s) {
    GameObject* c = s.find("Main Camera");
    return c ? c->getComponent<Cam>() : nullptr;
}

} // namespace tessaro::content
