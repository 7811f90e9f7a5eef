#include "collection/new_cube_reompense.hpp"
#include "collection/skin.hpp"
#include "collection/skin_catalogue.hpp"
#include "collection/tirage.hpp"
#include "content/arrival_scenery.hpp"
#include "content/builders.hpp"
#include "content/collection.hpp"
#include "content/held_view.hpp"
#include "content/look.hpp"
#include "content/values.hpp"
#include "foundations/names.hpp"
#include "platform/ui/physics2d.hpp"
#include "platform/ui/ui_navigation.hpp"
#include "run/cam.hpp"
#include "run/deplacemennt.hpp"
#include "shell/gestion_hud.hpp"
#include "track/obstacles_pickups.hpp"

namespace tessaro::content {

namespace {

constexpr float kRewardDistance = 7.5f; // the enlarged block, turning, stays clear of the title and label
// In a portrait window, reference pixels (of the reward screen's 1080-wide portrait frame) per world unit
// at the won skin: about 125 in a landscape window's 1080-high frame.
constexpr float kRewardPortraitPixelsPerUnit = 200;
// In a portrait window, reference pixels (of the roulette screen's 1080-wide portrait frame) per world unit
// of the strip: the blocks as large as a landscape window of the same shorter side shows them (151 a unit
// in its 1080-high frame), some four of them across.
constexpr float kRoulettePortraitPixelsPerUnit = 150;

// The two points must differ, as their difference is the viewing direction.
Vec3 lookAt(Vec3 from, Vec3 target) {
    return Quat::lookRotation(target - from).eulerDegrees();
}

// The strip runs along world +x past the camera into the end volume; new blocks join at its far end. The
// strip's object is turned so that its local -z, along which the blocks are laid, points to world -x.
tirage& buildStrip(Scene& s, Skin& skin, GameObject& root) {
    block(s, {.name = names::object::RouletteBackdrop,
              .position = kRouletteOrigin + Vec3{0, -1, 4},
              .scale = {64, 140, 0.5f}, // a portrait window's view (up to 20:9) sees far more height
              .material = &coloured(s, "Roulette backdrop", Color::rgb8(70, 52, 96)),
              .collider = false,
              .parent = &root});
    block(s, {.name = "Roulette rail",
              .position = kRouletteOrigin + Vec3{0, -0.72f, 0},
              .scale = {44, 0.3f, 1.8f},
              .material = &coloured(s, "Roulette rail", Color::rgb8(38, 30, 52)),
              .collider = false,
              .parent = &root});
    Material& pointer =
        coloured(s, "Roulette pointer", rarityColour(Rarity::Legendary)); // the legendary gold
    pointer.surface.glow = 0.5f;
    block(s, {.name = "Roulette pointer",
              .position = kRouletteOrigin + Vec3{0, 1.05f, 0},
              .scale = {0.35f, 0.55f, 0.35f},
              .material = &pointer,
              .shape = MeshShape::Diamond,
              .collider = false,
              .parent = &root});

    GameObject& strip = s.create(names::object::Tirage, &root);
    strip.transform().setPosition(kRouletteOrigin + Vec3{9, 0, 0});
    strip.transform().setLocalEulerAngles({0, 90, 0});
    auto& body = strip.addComponent<Rigidbody>();
    body.setUseGravity(false);
    body.setFreezeRotation(true);
    auto& draw = strip.addComponent<tirage>();
    draw.rb = &body;
    draw.skin = &skin;

    GameObject& end = block(s, {.name = names::object::RouletteEnd,
                                .position = kRouletteOrigin + Vec3{8.5f, 0, 0},
                                .scale = {1, 3, 3},
                                .trigger = true,
                                .parent = &root});
    // A trigger meets the strip's blocks only on a body of its own; held still, by hand.
    auto& endBody = end.addComponent<Rigidbody>();
    endBody.isKinematic = true;
    endBody.setUseGravity(false);
    end.addComponent<Destroyroulette>().tirage_ = &draw;

    GameObject& eye = s.create("Roulette camera", &root);
    const Vec3 eyePosition = kRouletteOrigin + kRouletteCameraOffset;
    eye.transform().setPosition(eyePosition);
    eye.transform().setLocalEulerAngles(lookAt(eyePosition, kRouletteOrigin));
    draw.Cam_ = &eye;

    // In a portrait window the view closes in on the strip while the roulette shows (the upgrades, whose
    // pose it is too, keep their own view); it goes with the strip at BACK, as the menu's blur comes back
    // over the view. The marker and the camera's ray stay in the middle of the view.
    if (auto* view = named<CloseUpView>(s, names::object::ShopGrid))
        view->places.push_back(
            {eyePosition, kRouletteCameraOffset.length(), kRoulettePortraitPixelsPerUnit, &root});
    return draw;
}

void buildRouletteScreen(Scene& s, tirage& draw, GameObject& screen, Text* wallet) {
    using namespace names::object;
    restyleScreen(s, screen);
    // In a portrait window, a column: the title at its top, the strip in the middle of the view (closer
    // there, see buildStrip), the price and SPIN under its rail.
    screen.getComponent<Widget>()->rect.portrait.frame = kColumn;
    titleInPortrait(s, screen, {.at = {0.5f, 0.88f}, .size = {700, 80}});
    draw.coins = wallet; // the menu's own wallet, kept up to date while the roulette turns
    GameObject& price = panel(s, {.parent = &screen,
                                  .name = "Roulette price",
                                  .at = {0.2f, 0.1f},
                                  .size = {300, 90},
                                  .portrait = portraitAt({.at = {0.5f, 0.35f}, .size = {300, 90}}),
                                  .color = kBadge});
    gemIcon(s, {.parent = &price, .name = price.name() + " gem", .raycastTarget = true});
    draw.prix = &label(s, {.parent = &price,
                           .name = RoulettePrice,
                           .text = "0",
                           .at = {0.62f, 0.5f},
                           .size = {190, 80},
                           .fontSize = 52,
                           .color = kInk});
    draw.Launch = &button(s, {.parent = &screen,
                              .name = Launch,
                              .caption = "SPIN",
                              .at = {0.5f, 0.1f},
                              .size = {420, 120},
                              .portrait = portraitAt({.at = {0.5f, 0.28f}, .size = {420, 120}}),
                              .color = kAccent});
    draw.Back = s.findAny(RouletteBack);
    if (auto* keys = screen.getComponent<ScreenControls>())
        keys->defaultButton = draw.Launch;
    draw.HUD_Roulette = &screen.transform();

    // One flat gem of the burst: thrown from the launch control, left to fall, gone after a while.
    GameObject& gem =
        gemIcon(s, {.parent = &screen,
                    .name = "Emeraude2D",
                    .at = {0.5f, 0.16f},
                    .size = {70, 70},
                    .portrait = portraitAt({.at = {0.5f, 0.31f}, .size = {70, 70}})}) // from SPIN
            .gameObject();
    gem.addComponent<Rigidbody2D>();
    gem.addComponent<EmeraudeAnimation>();
    gem.setActive(false);
    draw.Emeraude2D = &gem;
}

namespace {
// In front of the roulette camera, with a backdrop that hides where the roulette was: where the won skin
// shows, its backdrop and its sparks.
void rewardStage(Scene& s, NewCubeReompense& reward, Cam& cam) {
    using namespace names::object;
    const Vec3 eye = kRouletteOrigin + kRouletteCameraOffset;
    const Vec3 at = eye + (kRouletteOrigin - eye).normalized() * kRewardDistance;
    GameObject& spawn = s.create("Reward spawn");
    spawn.transform().setPosition(at);
    reward.spawnPosition = &spawn;
    Material& sunburst = coloured(s, "Reward backdrop", Color::rgb8(255, 196, 90));
    sunburst.surface = {.pattern = SurfacePattern::Sunburst, .ink = Color::rgb8(255, 150, 70), .tiles = 8};
    GameObject& fond = block(s, {.name = "Fond",
                                 .position = kRouletteOrigin + Vec3{0, 0.5f, 3},
                                 .scale = {80, 80, 0.3f}, // any window's view, a portrait one too
                                 .material = &sunburst,
                                 .collider = false});
    fond.setActive(false);
    reward.Fond = &fond;
    auto& hold = reward.gameObject().addComponent<HeldView>();
    hold.camera = cam.animator;
    hold.backdrop = &fond;
    GameObject& sparks = s.create("Reward particles");
    sparks.transform().setPosition(at + Vec3{0, -1.8f, 1.5f});
    auto& particles = sparks.addComponent<ParticleSystem>();
    particles.color = Color::rgb8(255, 230, 90);
    particles.rate = 70;
    particles.speed = 7;
    sparks.setActive(false);
    reward.particulesSystem = &particles;

    // In a portrait window the view closes in on the won skin while its backdrop shows (the backdrop stays
    // until the camera has left, so the zoom eases out as it goes); the roulette, whose pose it is, has its
    // own close-up while the strip shows, the upgrades the camera's own view.
    if (auto* view = named<CloseUpView>(s, ShopGrid))
        view->places.push_back({eye, kRewardDistance, kRewardPortraitPixelsPerUnit, &fond});
}

// The reward's screen: the title, the skin's rarity, KEEP and WEAR. In a portrait window the title over
// the skin, the rarity and the two controls under it.
void rewardScreen(Scene& s, NewCubeReompense& reward) {
    using namespace names::object;
    GameObject* root = s.findAny(Canvas_Principale);
    GameObject& screen = screenPanel(s, root, HUD_Récompense, {0, 0, 0, 0}, kColumn);
    Text& title = label(s, {.parent = &screen,
                            .name = "Reward title",
                            .text = "NEW SKIN!",
                            .at = {0.5f, 0.9f},
                            .size = {1000, 130},
                            .fontSize = 100,
                            .color = kSoft,
                            .bold = true});
    placeInPortrait(title, {.offset = {0, 640}, .size = {1000, 130}});
    GameObject& pill = panel(
        s,
        {.parent = &screen, .name = "Reward rarity", .at = {0.5f, 0.2f}, .size = {420, 90}, .color = kPill});
    placeInPortrait(pill, {.offset = {0, -560}, .size = {420, 90}});
    reward.Rareté = &label(
        s, {.parent = &pill, .name = Rareté, .text = "", .size = {420, 90}, .fontSize = 60, .bold = true});
    Button& keep = button(s, {.parent = &screen,
                              .name = Keep,
                              .caption = "KEEP",
                              .at = {0.38f, 0.08f},
                              .size = {320, 110},
                              .color = kSoft});
    Button& wear = button(s, {.parent = &screen,
                              .name = Wear,
                              .caption = "WEAR",
                              .at = {0.62f, 0.08f},
                              .size = {320, 110},
                              .color = kAccent});
    placeInPortrait(keep, {.offset = {-190, -720}, .size = {320, 110}});
    placeInPortrait(wear, {.offset = {190, -720}, .size = {320, 110}});
    controls(screen, {.defaultButton = &wear, .backButton = &keep});
    keep.onClick.add([&reward] { reward.Get(); });
    wear.onClick.add([&reward] { reward.Set(); });
    screen.setActive(false);
    reward.HUD_Récompense = &screen;
}
} // namespace

NewCubeReompense& buildReward(Scene& s, Skin& skin, Cam& cam) {
    using namespace names::object;
    auto& reward = s.create(NewCube).addComponent<NewCubeReompense>();
    reward.skin = &skin;
    reward.came = &cam;
    reward.menu = named<GestionAnimation>(s, HUDAnimations);
    reward.HUD_Basique = s.findAny(HUD_Principale);
    reward.HUD_Roullette = s.findAny(HUD_roullette);

    rewardStage(s, reward, cam);
    rewardScreen(s, reward);
    return reward;
}

} // namespace

void buildRoulette(Scene& s, const CollectionParts& parts) {
    using namespace names::object;
    Skin& skin = *parts.skin;
    GameObject& root = s.create(Roulette);
    root.transform().setPosition(kRouletteOrigin);
    tirage& draw = buildStrip(s, skin, root);
    root.setActive(false); // shown with the roulette's screen
    skin.Roulette = &root;
    skin.tirage_ = &draw;
    GameObject* screen = s.findAny(HUD_roullette);
    if (!screen)
        return;
    buildRouletteScreen(s, draw, *screen, parts.player->coins);
    skin.Launch = &draw.Launch->gameObject();
    NewCubeReompense& reward = buildReward(s, skin, *parts.cam);
    reward.tirage_ = &root;
    draw.newCubeRéompense = &reward;

    auto* hud = named<GestionHUD>(s, HUDManager);
    Cam& cam = *parts.cam;
    // The roulette's scene part and its controls show once the camera is about there: the flights to it,
    // from the menu and from the shop, pass where its wall and its strip stand.
    auto& arrival = s.create("Roulette arrival").addComponent<ArrivalScenery>();
    arrival.onScreen = false;
    arrival.camera = parts.player->Camera ? &parts.player->Camera->transform() : nullptr;
    arrival.eye = kRouletteOrigin + kRouletteCameraOffset;
    arrival.arrived.add([&skin, &draw] {
        skin.Roullette();
        draw.affichaRoullette();
    });
    if (auto* entry = named<Button>(s, RouletteButton))
        entry->onClick.add([&arrival] { arrival.expect(); });
    // The shop's buy control leaves the shop for the roulette, the camera going straight from one to the
    // other.
    GameObject* shop = s.findAny(HUD_Skin);
    if (skin.BuySkinButton)
        skin.BuySkinButton->onClick.add([&skin, &cam, shop, hud, &arrival] {
            skin.RemoveBloc();
            if (shop)
                shop->setActive(false);
            cam.desactivateSkin();
            cam.activeAmélioration();
            arrival.expect();
            if (hud)
                hud->BasiqueToRoullette();
        });
    draw.Launch->onClick.add([&draw] { draw.launchRoulette(); });
    if (auto* back = named<Button>(s, RouletteBack))
        back->onClick.add([&root] { root.setActive(false); });
    for (const char* in : {SkinsButton, RouletteButton})
        blurOnPress(s, in, false);
    for (const char* out : {ShopBack, RouletteBack, Wear, Keep})
        blurOnPress(s, out, true);
}

} // namespace tessaro::content
