#include <algorithm>
#include <cmath>

#include "collection/skin.hpp"
#include "collection/skin_catalogue.hpp"
#include "content/arrival_scenery.hpp"
#include "content/builders.hpp"
#include "content/collection.hpp"
#include "content/look.hpp"
#include "content/values.hpp"
#include "foundations/names.hpp"
#include "platform/key_bindings.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_navigation.hpp"
#include "run/deplacemennt.hpp"
#include "shell/gestion_hud.hpp"

namespace tessaro::content {

namespace {

constexpr float kDegrees = 3.14159265f / 180.f;
// How far from a place's camera pose the camera starts closing in (a portrait window's zoom).
constexpr float kZoomReach = 20;
// The grid's plane, straight ahead of the shop's camera.
constexpr float kShopDepth = kShopOrigin.z - kShopCameraPosition.z;

// The grid's rows as the shop camera sees them: the height on the screen of a world height, in reference
// pixels (the canvas follows the screen's height, so this holds for any window shape).
float screenHeightOf(float worldY, float fovY) {
    const float halfView = kShopDepth * std::tan(fovY * kDegrees / 2);
    return 540.f + (worldY - kShopCameraPosition.y) / halfView * 540.f;
}
// The rows' bands stand behind the grid's skins, seen smaller (their faces at this depth behind the grid).
constexpr float kBandDepth = 1.2f, kBandThickness = 0.2f;
// In a portrait window, from the portrait frame's middle (where the view's middle is), the height of a
// point of the bands' faces.
float portraitHeightOfBand(float worldY) {
    const float shrink = kShopDepth / (kShopDepth + kBandDepth - kBandThickness / 2);
    return (worldY - kShopCameraPosition.y) * kShopPortraitPixelsPerUnit * shrink;
}

// Half the width of one page of the grid on the screen, in reference pixels, with a margin.
constexpr float kPageHalfWidth = 300;
// In a portrait window (1080 x 1920 frame, from its middle): the page across most of the width, the rows
// at their zoomed heights with their names over them, the arrows and the shop's controls under the page.
constexpr float kPortraitPageHalfWidth = 440;
constexpr float kPortraitPageTop = 690, kPortraitPageBottom = -700;
constexpr float kPortraitArrowsY = -755, kPortraitControlsY = -875;
constexpr float kPortraitHintY = 753; // between the window's top row (back, title, wallet) and the page
constexpr Vec2 kPortraitFrame{1080, 1920};

struct RowDef {
    const char* label;
    Rarity rarity;
    float top, bottom; // the rows' extent, local to the grid's anchor
    Color band;
};
// The page's outer bands reach far enough for the worn skin of their outer lines, stepped towards the
// camera and spinning, to stay on them.
const RowDef kRows[] = {
    {"LEGENDARY", Rarity::Legendary, 7.6f, 2.8f, Color::rgb8(150, 124, 40)},
    {"RARE", Rarity::Rare, 2.2f, -2.2f, Color::rgb8(150, 92, 40)},
    {"COMMON", Rarity::Common, -2.8f, -9.6f, Color::rgb8(84, 98, 128)},
};

void buildGrid(Scene& s, Skin& skin) {
    GameObject& root = s.create(names::object::ShopGrid);
    root.transform().setPosition(kShopOrigin);
    auto& view = root.addComponent<CloseUpView>();
    view.camera = skin.mainCamera;
    view.places.push_back({kShopCameraPosition, kShopDepth, kShopPortraitPixelsPerUnit});
    GameObject& backdrop = block(s, {.name = names::object::ShopBackdrop,
                                     .position = kShopOrigin + Vec3{-10, -1, 3},
                                     .scale = {80, 40, 0.5f},
                                     .material = &coloured(s, "Skin shop backdrop", Color::rgb8(60, 70, 100)),
                                     .collider = false,
                                     .parent = &root});
    backdrop.setActive(false); // with the shop's screen, once the camera is there
    GameObject& anchor = s.create(names::object::RepèreSkin, &root);
    anchor.transform().setLocalPosition({kShopAnchorX, 0, 0});
    auto& body = anchor.addComponent<Rigidbody>();
    body.setUseGravity(false);
    body.setFreezeRotation(true);
    body.drag = 4; // a flick glides a little and stops
    for (const RowDef& row : kRows) {
        float mid = (row.top + row.bottom) / 2;
        block(s, {.name = std::string("Row band ") + row.label,
                  .position = anchor.transform().position() + Vec3{5.6f, mid, kBandDepth},
                  .scale = {24.8f, row.top - row.bottom, kBandThickness},
                  .material = &coloured(s, std::string("Row band ") + row.label, row.band),
                  .collider = false,
                  .parent = &anchor});
    }
    anchor.setActive(false); // shown with the grid
    skin.RepèreSkin = skin.repereSkin = &anchor;
    skin.rbSkin = &body;
    // The worn skin steps towards the camera in its own line: the grid fills the view's height, and a
    // skin of the top or bottom line stepping straight ahead spilled over the page's edge.
    skin.gridEye = kShopCameraPosition - anchor.transform().position();
}

// The keys that wear the previous and the next skin, as the hint names them: the keyboard's first
// ones, then the gamepad's ("Q / D   LT / RT"); empty when neither control has a key.
std::string skinKeysCaption(const KeyBindings& bindings) {
    auto first = [&](std::string_view control, bool pad) {
        std::vector<std::string> keys = keyCaptions(bindings, control, pad);
        return keys.empty() ? std::string() : keys.front();
    };
    std::string caption;
    for (bool pad : {false, true}) {
        std::string a = first(control::SkinPrevious, pad), b = first(control::SkinNext, pad);
        if (a.empty() && b.empty())
            continue;
        caption += (caption.empty() ? "" : "   ") + (a.empty() ? "-" : a) + " / " + (b.empty() ? "-" : b);
    }
    return caption;
}

// For a player of the keys or a gamepad, the keys that wear the previous and the next skin (a mouse or
// touch player taps the skin): under the buy controls, or in a portrait window in one line over the page,
// where the controls under it leave no room.
void skinKeysHint(Scene& s, GameObject& screenObject, float column) {
    const std::string keys = skinKeysCaption(s.runtime().input().bindings());
    if (keys.empty())
        return;
    GameObject& hint = panel(s, {.parent = &screenObject,
                                 .name = names::object::SkinKeysHint,
                                 .at = {0.5f, 0.5f},
                                 .offset = {column, -300},
                                 .size = {400, 120}});
    placeInPortrait(hint, {.offset = {0, kPortraitHintY}, .size = {880, 70}});
    hint.addComponent<ShownWithKeys>();
    label(s, {.parent = &hint,
              .name = "Skin keys",
              .text = keys,
              .at = {0.5f, 0.72f},
              .size = {400, 56},
              .portrait = portraitAt({.at = {0.3f, 0.5f}, .size = {420, 70}}),
              .fontSize = 40,
              .color = kSoft,
              .bold = true});
    label(s, {.parent = &hint,
              .name = "Skin keys what",
              .text = "previous / next skin",
              .at = {0.5f, 0.24f},
              .size = {400, 48},
              .portrait = portraitAt({.at = {0.7f, 0.5f}, .size = {420, 70}}),
              .fontSize = 32,
              .color = kSoft});
}

// The shop's screen frames one page of the grid between two side panels that carry its controls: the
// rarities' names at the left of their rows, the wallet, price and buy control at the right, the arrows
// under the page. Offsets are from the screen's middle, where the page shows. In a portrait window the
// zoomed page fills most of the width: each rarity's name sits over its row, at the page's left, and the
// arrows, then the price, BUY A SKIN and MY SKINS in a row, come under the page.
// The rarity tabs beside the page's rows.
void rarityTabs(Scene& s, GameObject& screenObject, float fovY) {
    const float tabWidth = 290, tabHeight = 46;
    for (const RowDef& row : kRows) {
        float y = screenHeightOf(kShopOrigin.y + (row.top + row.bottom) / 2, fovY);
        GameObject& pill = panel(s, {.parent = &screenObject,
                                     .name = std::string("Row ") + row.label,
                                     .at = {0.5f, 0},
                                     .offset = {-kPageHalfWidth - 170, y},
                                     .size = {300, 70},
                                     .color = kPill});
        // In the gap between its row and the one above (0.6 units high), flush with the page's left edge.
        placeInPortrait(pill, {.at = {0.5f, 0.5f},
                               .offset = {-kPortraitPageHalfWidth + tabWidth / 2,
                                          portraitHeightOfBand(kShopOrigin.y + row.top + 0.3f)},
                               .size = {tabWidth, tabHeight}});
        label(s, {.parent = &pill,
                  .name = std::string("Row label ") + row.label,
                  .text = row.label,
                  .size = {300, 70},
                  .portrait = portraitAt({.size = {tabWidth, tabHeight}}),
                  .fontSize = 40,
                  .color = rarityColour(row.rarity),
                  .bold = true});
    }
}

// Beside the page: the price, BUY A SKIN and MY SKINS; under it in a portrait window, side by side.
void shopControls(Scene& s, Skin& skin, GameObject& screenObject, float column) {
    using namespace names::object;
    GameObject& price = panel(s, {.parent = &screenObject,
                                  .name = "Skin price",
                                  .at = {0.5f, 0.5f},
                                  .offset = {column, 130},
                                  .size = {300, 80},
                                  .color = kBadge});
    placeInPortrait(price, {.offset = {-310, kPortraitControlsY}, .size = {260, 80}});
    gemIcon(s, {.parent = &price, .name = price.name() + " gem", .raycastTarget = true});
    skin.BuySkinPrice = &label(s, {.parent = &price,
                                   .name = BuySkinPrice,
                                   .text = "0",
                                   .at = {0.62f, 0.5f},
                                   .size = {190, 80},
                                   .fontSize = 50,
                                   .color = kInk});
    skin.BuySkinButton = &button(s, {.parent = &screenObject,
                                     .name = BuySkinButton,
                                     .caption = "BUY A SKIN",
                                     .at = {0.5f, 0.5f},
                                     .offset = {column, 0},
                                     .size = {340, 110},
                                     .color = kAccent});
    placeInPortrait(*skin.BuySkinButton, {.offset = {0, kPortraitControlsY}, .size = {320, 110}});
    Button& mine = button(s, {.parent = &screenObject,
                              .name = MySkinsButton,
                              .caption = "MY SKINS",
                              .at = {0.5f, 0.5f},
                              .offset = {column, -160},
                              .size = {340, 90},
                              .color = kSoft});
    placeInPortrait(mine, {.offset = {310, kPortraitControlsY}, .size = {260, 90}});
}

// The arrows that turn the pages.
void pageArrows(Scene& s, Skin& skin, GameObject& screenObject) {
    using namespace names::object;
    Button& left = button(s, {.parent = &screenObject,
                              .name = gauche,
                              .caption = "<",
                              .at = {0.5f, 0},
                              .offset = {-110, 62},
                              .size = {140, 84},
                              .color = kSoft});
    Button& right = button(s, {.parent = &screenObject,
                               .name = droite,
                               .caption = ">",
                               .at = {0.5f, 0},
                               .offset = {110, 62},
                               .size = {140, 84},
                               .color = kSoft});
    placeInPortrait(left, {.offset = {-110, kPortraitArrowsY}, .size = {140, 84}});
    placeInPortrait(right, {.offset = {110, kPortraitArrowsY}, .size = {140, 84}});
    skin.gauche = &left.gameObject();
    skin.droite = &right.gameObject();
    left.gameObject().setActive(false); // the first page shows: only the way to the second
    left.onClick.add([&skin] { skin.MoveToleft(); });
    right.onClick.add([&skin] { skin.MoveToRight(); });
}

void buildScreen(Scene& s, Skin& skin, GameObject& screenObject, float fovY) {
    using namespace names::object;
    restyleScreen(s, screenObject);
    screenObject.getComponent<Widget>()->rect.portrait.frame = kPortraitFrame;
    titleInPortrait(s, screenObject, {.at = {0.5f, 0.955f}, .size = {400, 80}});
    framePage(s, screenObject, kPageHalfWidth,
              PortraitPage{kPortraitPageHalfWidth, kPortraitPageTop, kPortraitPageBottom});
    rarityTabs(s, screenObject, fovY);
    walletPlate(s, screenObject, skin.Coins);
    const float column = kPageHalfWidth + 320;
    shopControls(s, skin, screenObject, column);
    skinKeysHint(s, screenObject, column);
    pageArrows(s, skin, screenObject);
    if (auto* keys = screenObject.getComponent<ScreenControls>())
        keys->defaultButton = skin.BuySkinButton;
}

} // namespace

float portraitFieldOfView(const CloseUp& place, float screenW, float screenH) {
    // The portrait frame's reference pixels on the screen, as a screen fits its frame in.
    const float unit = std::min(screenW / kPortraitFrame.x, screenH / kPortraitFrame.y);
    // A world unit of the place's plane spans that many screen pixels when the view's width there (16:9's
    // width at the vertical field of view, see viewFieldOfView) is the screen's width over it.
    const float halfWidth = screenW / (2 * place.pixelsPerUnit * unit);
    const float tanHalfY = halfWidth / place.depth * 9.f / 16.f;
    return 2 * std::atan(tanHalfY) / kDegrees;
}

void CloseUpView::references(References& r) {
    r(TESSARO_REF(camera));
}

void CloseUpView::start() {
    if (camera)
        ownFieldOfView_ = camera->fieldOfView;
}

void CloseUpView::update() {
    if (!camera)
        return;
    const Input& input = runtime().input();
    const float w = static_cast<float>(input.screenWidth()), h = static_cast<float>(input.screenHeight());
    float fov = ownFieldOfView_;
    if (portraitScreen(w, h)) {
        // The place the camera is nearest to, within reach.
        const CloseUp* place = nullptr;
        float away = kZoomReach;
        for (const CloseUp& p : places) {
            if (p.onlyWhile && !p.onlyWhile->activeInHierarchy())
                continue;
            const float d = (camera->transform().position() - p.eye).length();
            if (d < away) {
                away = d;
                place = &p;
            }
        }
        if (place) {
            float near = 1 - away / kZoomReach;
            near = near * near * (3 - 2 * near);
            // The view's size eases from the camera's own to the place's (its half height, not its angle).
            const float own = std::tan(ownFieldOfView_ * kDegrees / 2),
                        close = std::tan(portraitFieldOfView(*place, w, h) * kDegrees / 2);
            fov = 2 * std::atan(own + (close - own) * near) / kDegrees;
        }
    }
    if (camera->fieldOfView != fov)
        camera->fieldOfView = fov;
}

void buildSkinShop(Scene& s, const CollectionParts& parts) {
    using namespace names::object;
    Skin& skin = *parts.skin;
    skin.Player = &parts.player->gameObject();
    skin.mainCamera = parts.player->Camera;
    skin.gestionAnimaiton = named<GestionAnimation>(s, HUDAnimations);
    buildGrid(s, skin);
    GameObject* shop = s.findAny(HUD_Skin);
    if (!shop)
        return;
    buildScreen(s, skin, *shop, skin.mainCamera ? skin.mainCamera->fieldOfView : 60.f);
    auto& arrival = shop->addComponent<ArrivalScenery>();
    arrival.scenery = {s.findAny(ShopBackdrop)};
    arrival.camera = skin.mainCamera ? &skin.mainCamera->transform() : nullptr;
    arrival.eye = kShopCameraPosition;

    // The worn skin turning above the SKINS entry of the menu.
    auto* entry = named<Button>(s, SkinsButton);
    if (Camera* menuCamera = parts.player->Camera) {
        Ray ray = screenPointToRay(*menuCamera, {0.14f * 1920, 0.21f * 1080}, 1920, 1080);
        GameObject& preview = s.create(MenuPreview);
        preview.transform().setPosition(ray.origin + ray.direction * 7.f);
        preview.transform().setLocalScale({0.5f, 0.5f, 0.5f});
        auto& spin = preview.addComponent<affichageCube>();
        spin.skin = &skin;
        skin._AffichageCube = &spin;
    }
    // The grid shows with the shop's screen and goes with it.
    if (entry)
        entry->onClick.add([&skin] { skin.affichage(); });
    if (auto* back = named<Button>(s, ShopBack))
        back->onClick.add([&skin] { skin.RemoveBloc(); });
}

} // namespace tessaro::content
