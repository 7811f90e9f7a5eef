#include <cmath>

#include "collection/myskin.hpp"
#include "collection/skin.hpp"
#include "content/arrival_scenery.hpp"
#include "content/builders.hpp"
#include "content/collection.hpp"
#include "content/look.hpp"
#include "content/values.hpp"
#include "foundations/names.hpp"
#include "run/deplacemennt.hpp"

namespace tessaro::content {

namespace {
// Reference pixels a world unit at the viewer's anchor spans on the screen, and how far from the middle the
// side panels begin: the slides start and end behind them.
constexpr float kWindowHalfWidthUnits = 1.05f;

float pixelsPerUnit(float fovY) {
    const float distance = kViewerCameraOffset.length();
    return 540.f / (distance * std::tan(fovY * 3.14159265f / 360.f));
}
// In a portrait window (1080 x 1920 frame, from its middle, where the view's middle is): the view closed in
// until the page spans most of the width with the same world width as in landscape (the slides still start
// and end behind the side panels), the rarity under the skin inside the page, the arrows under the page.
constexpr float kPortraitPageHalfWidth = 440;
constexpr float kPortraitPageTop = 600, kPortraitPageBottom = -570;
constexpr float kPortraitRarityY = -470, kPortraitArrowsY = -710, kPortraitArrowsX = 220;
constexpr float kPortraitNameY = 490; // between the page's top and the turning skin
constexpr float kPortraitPixelsPerUnit = kPortraitPageHalfWidth / kWindowHalfWidthUnits;
} // namespace

namespace {
// The wall behind the skin, shown with the viewer's screen once the camera is there.
GameObject& viewerBackdrop(Scene& s) {
    Material& wall = coloured(s, "Skin viewer backdrop", Color::rgb8(70, 82, 120));
    wall.surface = {.pattern = SurfacePattern::Rings, .ink = Color::rgb8(84, 98, 140), .tiles = 3};
    GameObject& backdrop = block(s, {.name = "Skin viewer backdrop",
                                     .position = kViewerOrigin + Vec3{-3, 0, 0},
                                     .scale = {0.5f, 20, 30},
                                     .material = &wall,
                                     .collider = false});
    backdrop.setActive(false);
    return backdrop;
}

// The screen's title, the skin's rarity on its plate and its name.
void viewerTexts(Scene& s, GameObject& screen, myskin& viewer) {
    using namespace names::object;
    Text& title = label(s, {.parent = &screen,
                            .name = "Viewer title",
                            .text = "MY SKINS",
                            .at = {0.5f, 0.955f},
                            .size = {700, 80},
                            .fontSize = 64,
                            .color = kSoft,
                            .bold = true});
    placeInPortrait(title, {.at = {0.5f, 0.955f}, .size = {440, 80}}); // clear of the back button
    GameObject& pill = panel(s, {.parent = &screen,
                                 .name = "Viewer rarity plate",
                                 .at = {0.5f, 0},
                                 .offset = {0, 230},
                                 .size = {420, 90},
                                 .color = kPill});
    placeInPortrait(pill, {.offset = {0, kPortraitRarityY}, .size = {420, 90}});
    viewer.Rareté = &label(
        s,
        {.parent = &pill, .name = ViewerRarity, .text = "", .size = {420, 90}, .fontSize = 56, .bold = true});
    // The skin's name, over the skin (clear of it as it turns).
    viewer.skinName = &label(s, {.parent = &screen,
                                 .name = "Viewer skin name",
                                 .text = "",
                                 .at = {0.5f, 0},
                                 .offset = {0, 890},
                                 .size = {560, 80},
                                 .fontSize = 56,
                                 .color = kSoft,
                                 .bold = true});
    viewer.skinName->capitals = true;
    placeInPortrait(*viewer.skinName, {.offset = {0, kPortraitNameY}, .size = {560, 80}});
}

struct ViewerButtons {
    Button& previous;
    Button& next;
    Button& back;
};
// The arrows beside the page, and BACK where every screen has it.
ViewerButtons viewerButtons(Scene& s, GameObject& screen, float window) {
    using namespace names::object;
    Button& previous = button(s, {.parent = &screen,
                                  .name = PreviousSkin,
                                  .caption = "<",
                                  .at = {0.5f, 0.5f},
                                  .offset = {-window - 180, 0},
                                  .size = {150, 150},
                                  .color = kSoft});
    Button& next = button(s, {.parent = &screen,
                              .name = NextSkin,
                              .caption = ">",
                              .at = {0.5f, 0.5f},
                              .offset = {window + 180, 0},
                              .size = {150, 150},
                              .color = kAccent});
    placeInPortrait(previous, {.offset = {-kPortraitArrowsX, kPortraitArrowsY}, .size = {150, 150}});
    placeInPortrait(next, {.offset = {kPortraitArrowsX, kPortraitArrowsY}, .size = {150, 150}});
    Button& back = button(s, {.parent = &screen,
                              .name = ViewerBack,
                              .caption = "BACK",
                              .size = {220, 90},
                              .pinned = Pin{{0, 1}, {44, 41}},
                              .color = kSoft});
    return {previous, next, back};
}

// The arrows turn the skins; the shop's MY SKINS opens the viewer and BACK goes back to the shop.
void wireViewer(Scene& s, myskin& viewer, Skin& skin, Deplacemennt& player, GameObject& screen,
                const ViewerButtons& buttons) {
    Button& previous = buttons.previous;
    Button& next = buttons.next;
    Button& back = buttons.back;
    previous.onClick.add([&viewer] { viewer.PreviousSkin(); });
    next.onClick.add([&viewer] { viewer.nextSkin(); });
    GameObject* shop = viewer.HUD_Skin;
    if (auto* open = named<Button>(s, names::object::MySkinsButton))
        open->onClick.add([&skin, &player, &viewer, shop] {
            skin.RemoveBloc();
            if (shop)
                shop->setActive(false);
            player.MySkin();
            viewer.SkinToMySkin();
            viewer.newMySkin(true);
        });
    back.onClick.add([&skin, &player, &viewer, &screen] {
        viewer.Quitter();
        screen.setActive(false);
        player.MySkinToSkinCamera();
        viewer.MySkinToSkin();
        skin.affichage();
    });
}
} // namespace

void buildSkinViewer(Scene& s, const CollectionParts& parts) {
    using namespace names::object;
    Skin& skin = *parts.skin;
    Deplacemennt& player = *parts.player;
    GameObject& anchor = s.create("Skin viewer");
    anchor.transform().setPosition(kViewerOrigin);
    GameObject& backdrop = viewerBackdrop(s);
    auto& viewer = s.create(Viewer).addComponent<myskin>();
    viewer.skin = &skin;
    viewer.référence = &anchor.transform();
    viewer.HUD_Skin = s.findAny(HUD_Skin);

    // The camera looks straight at the anchor.
    if (auto* view = named<CloseUpView>(s, ShopGrid))
        view->places.push_back(
            {kViewerOrigin + kViewerCameraOffset, kViewerCameraOffset.length(), kPortraitPixelsPerUnit});

    GameObject* root = s.findAny(Canvas_Principale);
    GameObject& screen = screenPanel(s, root, HUD_MySkin, {0, 0, 0, 0}, kColumn);
    viewer.HUD_MySkin = &screen;
    auto& arrival = screen.addComponent<ArrivalScenery>();
    arrival.scenery = {&backdrop};
    arrival.camera = player.Camera ? &player.Camera->transform() : nullptr;
    arrival.eye = kViewerOrigin + kViewerCameraOffset;
    const float window =
        kWindowHalfWidthUnits * pixelsPerUnit(player.Camera ? player.Camera->fieldOfView : 60.f);
    framePage(s, screen, window, PortraitPage{kPortraitPageHalfWidth, kPortraitPageTop, kPortraitPageBottom});
    viewerTexts(s, screen, viewer);
    ViewerButtons buttons = viewerButtons(s, screen, window);
    controls(screen, {.defaultButton = &buttons.next, .backButton = &buttons.back});
    screen.setActive(false);
    wireViewer(s, viewer, skin, player, screen, buttons);
}

} // namespace tessaro::content
