#include "content/sample_scene.hpp"

#include "collection/recompense_quotidienne.hpp"
#include "collection/skin.hpp"
#include "content/builders.hpp"
#include "content/collection.hpp"
#include "content/dev_screen.hpp"
#include "content/economy.hpp"
#include "content/effects.hpp"
#include "content/hud.hpp"
#include "content/leaderboard_ui.hpp"
#include "content/look.hpp"
#include "content/quit_screen.hpp"
#include "content/review_panel.hpp"
#include "content/settings_screen.hpp"
#include "content/share_screen.hpp"
#include "content/track.hpp"
#include "content/tutorial_screens.hpp"
#include "content/values.hpp"
#include "foundations/economy_migration.hpp"
#include "foundations/names.hpp"
#include "leaderboard/connexion_server.hpp"
#include "missions/gestion_mission.hpp"
#include "platform/audio.hpp"
#include "run/cam.hpp"
#include "run/deplacemennt.hpp"
#include "run/enrengistrement.hpp"
#include "run/game_over.hpp"
#include "run/game_over_choice.hpp"
#include "run/gestion_flou.hpp"
#include "run/pause_menu.hpp"
#include "run/tutoriel.hpp"
#include "track/changement_decore.hpp"

namespace tessaro::content {

namespace {

Vec3 lookEuler(Vec3 from, Vec3 target) {
    return Quat::lookRotation(target - from).eulerDegrees();
}

// The camera's views of the skin collection, each held while its boolean is true: the shop ("Skin"), the
// roulette, which the upgrades share ("Amélioration"), and the owned-skin viewer ("SkinShow"). The camera
// goes there from the menu and back; the shop also leads straight to the viewer and to the roulette.
void addCollectionViews(Animator& anim, GameObject& camObject, int menu) {
    struct Pose {
        Vec3 position, euler;
    };
    const Vec3 menuEuler = lookEuler(kMenuCameraPosition, {0, kCubeStartY, 0});
    const Vec3 rouletteEye = kRouletteOrigin + kRouletteCameraOffset,
               viewerEye = kViewerOrigin + kViewerCameraOffset;
    const Pose menuPose{kMenuCameraPosition, menuEuler};
    const Pose shop{kShopCameraPosition, lookEuler(kShopCameraPosition, kShopCameraPosition + Vec3{0, 0, 1})};
    const Pose roulette{rouletteEye, lookEuler(rouletteEye, kRouletteOrigin)};
    const Pose viewer{viewerEye, lookEuler(viewerEye, kViewerOrigin)};
    auto clip = [&](Pose a, Pose b, float seconds = kViewFlightSeconds) {
        return moveClip(&camObject, a.position, b.position, a.euler, b.euler, seconds);
    };
    using names::param::Amélioration, names::param::Presenting, names::param::Skin, names::param::SkinShow;
    for (const char* p : {Skin, Amélioration, SkinShow, Presenting})
        anim.addParameter(p);
    // Each view: the states that arrive at it (from the menu, from another view) and its way back.
    struct View {
        const char* param;
        Pose pose;
        std::vector<int> arrivals;
        int back = 0;
    };
    View views[] = {{Skin, shop, {}}, {Amélioration, roulette, {}}, {SkinShow, viewer, {}}};
    const char* names[] = {"Skin view", "Upgrades and roulette view", "Owned skins view"};
    for (int i = 0; i < 3; ++i) {
        View& v = views[i];
        v.arrivals.push_back(anim.addState(
            names[i], clip(menuPose, v.pose, i == 0 ? kShopFlightSeconds : kViewFlightSeconds)));
        v.back = anim.addState(std::string(names[i]) + " back", clip(v.pose, menuPose));
        anim.addTransition({menu, v.arrivals[0], {{v.param, true}}});
        anim.addTransition({v.back, menu, {}, true});
    }
    struct Link {
        int from, to;
        std::vector<AnimCondition> when;
    };
    const Link links[] = {{0, 2, {{SkinShow, true}}},
                          {0, 1, {{Amélioration, true}, {Skin, false}}},
                          {2, 0, {{SkinShow, false}, {Skin, true}}}};
    int linkState[3];
    for (int i = 0; i < 3; ++i) {
        const Link& l = links[i];
        linkState[i] = anim.addState(std::string(names[l.from]) + " to " + names[l.to],
                                     clip(views[l.from].pose, views[l.to].pose));
        views[l.to].arrivals.push_back(linkState[i]);
    }
    // Every state of a view leaves by the links first, then back to the menu when its boolean goes.
    for (int i = 0; i < 3; ++i)
        for (int st : views[links[i].from].arrivals)
            anim.addTransition({st, linkState[i], links[i].when});
    // The roulette's view is also the reward's: held while the reward closes (HeldView).
    for (const View& v : views)
        for (int st : v.arrivals)
            anim.addTransition({st, v.back, {{v.param, false}, {Presenting, false}}});
}

// What buildWorld hands to the later stages. The pointers own nothing, and all four are set when
// it returns.
struct World {
    GameObject* cube = nullptr;
    Deplacemennt* player = nullptr;
    HighScore* highScore = nullptr;
    Cam* cam = nullptr;
};

namespace {
// The track, the volumes past its edges and the one below it, which ends the game; returns the ground.
GameObject& trackAndVolumes(Scene& s, Material& track) {
    GameObject& ground = block(s, {.name = "Ground",
                                   .position = {kTrackLength / 2 - 100, -0.5f, 0},
                                   .scale = {kTrackLength, 1, kTrackHalfWidth * 2},
                                   .material = &track,
                                   .receivesShadows = true});
    // Past either edge the cube starts to fall...
    for (float side : {1.f, -1.f})
        block(s, {.name = side > 0 ? "Edge left" : "Edge right",
                  .tag = names::tag::gravity,
                  .position = {kTrackLength / 2 - 100, 0, side * (kTrackHalfWidth + 20.75f)},
                  .scale = {kTrackLength, 8, 40},
                  .trigger = true});
    // ...into the volume below the track, which ends the game.
    block(s, {.name = "UnderGround",
              .tag = names::tag::underGround,
              .position = {kTrackLength / 2 - 100, kUnderGroundY, 0},
              .scale = {kTrackLength, 10, 400},
              .trigger = true});
    return ground;
}

// The cube the player steers, with its controller, its sounds and its fireworks.
GameObject& playerCube(Scene& s, World& w, GameObject& ground, Material& cubeMat, Material& black) {
    GameObject& cube = block(s, {.name = names::object::Cube,
                                 .tag = names::tag::player,
                                 .position = {0, kCubeStartY, 0},
                                 .scale = {kCubeSize, kCubeSize, kCubeSize},
                                 .material = &cubeMat,
                                 .castsShadow = true});
    auto& rb = cube.addComponent<Rigidbody>();
    rb.mass = kCubeMass;
    rb.setUseGravity(false); // the track holds the cube; the edge volumes switch gravity on
    rb.setFreezeRotation(true);
    w.cube = &cube;
    Deplacemennt& p = cube.addComponent<Deplacemennt>();
    w.player = &p;
    p.rb = &rb;
    p.Escquive = kEscquive;
    p.ScoreRalentissement = kScoreRalentissement;
    p.Ground = ground.getComponent<MeshRenderer>();
    p.Black = &black;
    w.highScore = &cube.addComponent<HighScore>();
    w.highScore->deplacement = &p;
    p.highScore = w.highScore;
    auto& splash = cube.addComponent<AudioSource>();
    splash.clip = names::clip::splash;
    p.source = &splash;
    auto& gemSound = cube.addComponent<AudioSource>();
    gemSound.clip = names::clip::gem;
    p.gemSound = &gemSound;
    auto& overSound = cube.addComponent<AudioSource>();
    overSound.clip = names::clip::gameOver;
    p.gameOverSound = &overSound;

    GameObject& fireworks = s.create("FeuArtifice", &cube);
    fireworks.transform().setLocalPosition({2, 1, 0});
    fireworks.addComponent<ParticleSystem>();
    fireworks.setActive(false);
    p.FeuArtifice = &fireworks;
    return cube;
}

// The camera: the menu's pose, its move to the run's, the collection's views, and its follow script.
void followCamera(Scene& s, World& w, GameObject& cube, Deplacemennt& p) {
    GameObject& rig = s.create("Camera rig");
    GameObject& camObject = s.create(names::object::MainCamera, &rig);
    Vec3 target{0, kCubeStartY, 0};
    Vec3 menuEuler = lookEuler(kMenuCameraPosition, target);
    Vec3 runEuler = lookEuler(kRunCameraPosition, {8, 0.5f, 0});
    camObject.transform().setLocalPosition(kMenuCameraPosition);
    camObject.transform().setLocalEulerAngles(menuEuler);
    p.Camera = &camObject.addComponent<Camera>();
    auto& anim = camObject.addComponent<Animator>();
    int menu = anim.addState(
        "Menu", moveClip(&camObject, kMenuCameraPosition, kMenuCameraPosition, menuEuler, menuEuler, 0));
    int startState = anim.addState("Start", moveClip(&camObject, kMenuCameraPosition, kRunCameraPosition,
                                                     menuEuler, runEuler, kStartAnimationSeconds));
    anim.addParameter(names::param::Started);
    anim.addTransition({-1, startState, {{names::param::Started, true}}});
    addCollectionViews(anim, camObject, menu);
    p.Camera_Animator = &anim;
    auto& cam = camObject.addComponent<Cam>();
    cam.offset = kCamOffset;
    cam.smoothSpeed = kSmoothSpeed;
    cam.Player = &cube;
    cam.animator = &anim;
    cam.Deplacemennt = &p;
    p.Cam = &cam;
    w.cam = &cam;
}
} // namespace

World buildWorld(Scene& s) {
    World w;
    Material& track = coloured(s, "Track", day::kTrack);
    Material& black = coloured(s, "Black", Color::rgb8(25, 25, 30)); // the ground after the colour switch
    Material& cubeMat = coloured(s, "Cube", Color::rgb8(230, 57, 70));
    GameObject& ground = trackAndVolumes(s, track);
    GameObject& cube = playerCube(s, w, ground, cubeMat, black);
    followCamera(s, w, cube, *w.player);
    return w;
}

} // namespace

namespace {
// Game over, revive and restart: the revive video and the rewind, known to the high score and its choice.
void buildRevive(Scene& s, const World& w) {
    Deplacemennt& p = *w.player;
    HighScore& hs = *w.highScore;
    auto& video = s.create("Revive").addComponent<videoRecompense>();
    auto& rew = s.create("Rewind").addComponent<rewind>();
    rew.deplacement = &p;
    rew.animator = named<Animator>(s, names::object::ExitFade);
    video.Player = w.cube;
    video.ScriptPlayer = &p;
    video.highScore = &hs;
    video.Cam = w.cam;
    video._buttonRelancer = s.findAny(names::object::HUD_reward);
    video.pauseMenu = named<PauseMenu>(s, names::object::Canvas_Overlay);
    p.restart = &video;
    hs.VideoRecompense = &video;
    hs.Rewind = &rew;
    if (hs.choice) {
        hs.choice->Rewind = &rew;
        hs.choice->video = &video;
    }
}
} // namespace

void buildSampleScene(Scene& s) {
    // Systems first: their load steps prepare the saved progress before anything reads it.
    Skin& skin = buildSkinCatalogue(s);
    GameObject& systems = s.create("Systems");
    auto& daily = systems.addComponent<recompenseQuotidienne>();
    daily.skin = &skin;
    systems.addComponent<EconomyMigration>();
    auto& server = s.create(names::object::Leaderboard).addComponent<ConnexionServer>();
    auto& missions = s.create(names::object::Missions).addComponent<GestionMission>();
    auto& decor = s.create(names::object::Decor).addComponent<Changement_decore>();
    GameObject& records = s.create("Enrengistrement");
    records.addComponent<Enrengistrement>();
    Material& blurMat = s.material("Flou");
    auto& blur = s.create("Menu blur").addComponent<gestionFlou>();
    blur.flou = &blurMat;

    World w = buildWorld(s);
    Deplacemennt& p = *w.player;
    HighScore& hs = *w.highScore;
    p.Enrengistrement = &records;
    p.connexionServer = &server;
    p.gestionMission = &missions;
    p.ChangementDecore = &decor;
    p.SkinScript = &skin;
    p.gestionFlou = &blur;
    buildHud(s, p, hs, *w.cam);
    Spawn& spawn = buildTrack(s, {.cube = w.cube, .server = &server});
    buildDecorThemes(s, decor, spawn, *p.Ground, *p.Camera,
                     {named<Text>(s, names::object::Title), p.Score, p.Fps});

    buildRevive(s, w);

    buildMusic(s);
    buildMenuScreens(s, w.cam->animator);
    buildQuitConfirm(s);
    buildLeaderboardUi(s, server);
    daily.tutorial = &buildTutorial(s, *w.cube, p);
    buildReviewPanel(s);
    buildShareScreens(s, hs);
    const CollectionParts collection{.skin = &skin, .player = &p, .cam = w.cam};
    buildSkinShop(s, collection);
    buildRoulette(s, collection);
    buildUpgradesStage(s, collection);
    buildSkinViewer(s, collection);
    buildAttentionAnimations(s);
    // Last: drawn and pressed above everything, the pseudo prompt included.
    buildDailyPanel(s, daily, p);
    buildEffects(s, decor, skin, p);
    buildDevScreen(s, decor, p);
}

// Only hands over the builder under the scene's name; nothing is built at this point.
void registerScenes(Runtime& rt) {
    rt.registerScene(names::SampleScene, buildSampleScene);
}

// Returns null when the scene has no cube or the cube has no player component. Otherwise the
// remembered id spares a search by name. The name is checked again because another scene may come
// to live at the same address, where the old id could belong to a different object. The cache is
// per thread, so callers on different threads share nothing.
Deplacemennt* player(Scene& s) {
    // Tools ask every frame: remember the cube's id, check it still names the cube of this scene.
    static thread_local const Scene* lastScene = nullptr;
    static thread_local ObjectId lastId = 0;
    // The stored scene pointer is only compared, never followed, so it may outlive its scene.
    if (lastScene == &s) {
        GameObject* cube = s.get(lastId);
        if (cube && cube->name() == names::object::Cube)
            return cube->getComponent<Deplacemennt>();
    }
    GameObject* cube = s.find(names::object::Cube);
    lastScene = &s;
    lastId = cube ? cube->id() : 0;
    return cube ? cube->getComponent<Deplacemennt>() : nullptr;
}

// Uses the same cache as player(), for the object holding the catalogue. A search that finds
// nothing stores id 0, and the name test makes the next call search again.
Skin* skinShop(Scene& s) {
    static thread_local const Scene* lastScene = nullptr;
    static thread_local ObjectId lastId = 0;
    GameObject* shop = lastScene == &s ? s.get(lastId) : nullptr;
    if (!shop || shop->name() != names::object::SkinShop) {
        shop = s.findAny(names::object::SkinShop);
        lastScene = &s;
        lastId = shop ? shop->id() : 0;
    }
    return shop ? shop->getComponent<Skin>() : nullptr;
}

// Searches by name on each call, with no cache, and returns null if the camera object or its
// component is absent.
Cam* camera(Scene& s) {
    GameObject* c = s.find(names::object::MainCamera);
    return c ? c->getComponent<Cam>() : nullptr;
}

} // namespace tessaro::content
