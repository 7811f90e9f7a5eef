#include <cmath>

#include "collection/skin.hpp"
#include "content/builders.hpp"
#include "content/collection.hpp"
#include "content/collection_look.hpp"
#include "content/values.hpp"
#include "foundations/names.hpp"
#include "platform/ui_navigation.hpp"
#include "run/deplacemennt.hpp"
#include "shell/gestion_hud.hpp"

namespace tessaro::content {

namespace {

// The grid's rows as the shop camera sees them: the height on the screen of a world height, in reference
// pixels (the canvas follows the screen's height, so this holds for any window shape).
float screenHeightOf(float worldY, float fovY) {
    const float halfView = (kShopOrigin.z - kShopCameraPosition.z) * std::tan(fovY * 3.14159265f / 360.f);
    return 540.f + (worldY - kShopCameraPosition.y) / halfView * 540.f;
}

// Half the width of one page of the grid on the screen, in reference pixels, with a margin.
constexpr float kPageHalfWidth = 300;

struct RowDef {
    const char* label;
    Rarity rarity;
    float top, bottom; // the rows' extent, local to the grid's anchor
    Color band;
};
const RowDef kRows[] = {
    {"LEGENDARY", Rarity::Legendary, 7.2f, 2.8f, Color::rgb8(150, 124, 40)},
    {"RARE", Rarity::Rare, 2.2f, -2.2f, Color::rgb8(150, 92, 40)},
    {"COMMON", Rarity::Common, -2.8f, -9.2f, Color::rgb8(84, 98, 128)},
};

void buildGrid(Scene& s, Skin& skin) {
    GameObject& root = s.create("Skin shop");
    root.transform().setPosition(kShopOrigin);
    block(s, {.name = "Skin shop backdrop",
              .position = kShopOrigin + Vec3{-10, -1, 3},
              .scale = {80, 40, 0.5f},
              .material = &coloured(s, "Skin shop backdrop", Color::rgb8(60, 70, 100)),
              .collider = false,
              .parent = &root});
    GameObject& anchor = s.create(names::object::RepèreSkin, &root);
    anchor.transform().setLocalPosition({kShopAnchorX, 0, 0});
    auto& body = anchor.addComponent<Rigidbody>();
    body.setUseGravity(false);
    body.setFreezeRotation(true);
    body.drag = 4; // a flick glides a little and stops
    for (const RowDef& row : kRows) {
        float mid = (row.top + row.bottom) / 2;
        block(s, {.name = std::string("Row band ") + row.label,
                  .position = anchor.transform().position() + Vec3{5.6f, mid, 1.2f},
                  .scale = {24.8f, row.top - row.bottom, 0.2f},
                  .material = &coloured(s, std::string("Row band ") + row.label, row.band),
                  .collider = false,
                  .parent = &anchor});
    }
    anchor.setActive(false); // shown with the grid
    skin.RepèreSkin = skin.repereSkin = &anchor;
    skin.rbSkin = &body;
}

// The shop's screen frames one page of the grid between two side panels that carry its controls: the
// rarities' names at the left of their rows, the wallet, price and buy control at the right, the arrows
// under the page. Offsets are from the screen's middle, where the page shows.
void buildScreen(Scene& s, Skin& skin, GameObject& screenObject, float fovY) {
    using namespace names::object;
    restyleScreen(s, screenObject);
    framePage(s, screenObject, kPageHalfWidth);
    for (const RowDef& row : kRows) {
        float y = screenHeightOf(kShopOrigin.y + (row.top + row.bottom) / 2, fovY);
        GameObject& pill = panel(s, &screenObject, std::string("Row ") + row.label,
                                 {{0.5f, 0}, {-kPageHalfWidth - 170, y}, {300, 70}}, kPill);
        Text& t = label(s, &pill, std::string("Row label ") + row.label, row.label,
                        {{0.5f, 0.5f}, {0, 0}, {300, 70}}, 40, rarityColour(row.rarity));
        t.bold = true;
    }
    walletPlate(s, screenObject, skin.Coins);
    const float column = kPageHalfWidth + 320;
    GameObject& price =
        panel(s, &screenObject, "Skin price", {{0.5f, 0.5f}, {column, 130}, {300, 80}}, kBadge);
    gemIcon(s, price);
    skin.BuySkinPrice = &label(s, &price, BuySkinPrice, "0", {{0.62f, 0.5f}, {0, 0}, {190, 80}}, 50, kInk);
    skin.BuySkinButton = &button(s, &screenObject, BuySkinButton, "BUY A SKIN",
                                 {{0.5f, 0.5f}, {column, 0}, {340, 110}}, kAccent);
    button(s, &screenObject, MySkinsButton, "MY SKINS", {{0.5f, 0.5f}, {column, -160}, {340, 90}}, kSoft);
    Button& left = button(s, &screenObject, gauche, "<", {{0.5f, 0}, {-110, 62}, {140, 84}}, kSoft);
    Button& right = button(s, &screenObject, droite, ">", {{0.5f, 0}, {110, 62}, {140, 84}}, kSoft);
    skin.gauche = &left.gameObject();
    skin.droite = &right.gameObject();
    left.gameObject().setActive(false); // the first page shows: only the way to the second
    if (auto* keys = screenObject.getComponent<ScreenControls>())
        keys->defaultButton = skin.BuySkinButton;
    left.onClick.add([&skin] { skin.MoveToleft(); });
    right.onClick.add([&skin] { skin.MoveToRight(); });
}

} // namespace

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
