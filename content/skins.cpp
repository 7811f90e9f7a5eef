#include "content/sample_scene.hpp"

#include "collection/skin.hpp"
#include "collection/skin_catalogue.hpp"
#include "content/builders.hpp"
#include "foundations/names.hpp"

namespace tessaro::content {

namespace {
using P = SurfacePattern;
struct SkinDef {
    const char* name;
    const char* rarity;
    Color color;
    P pattern = P::Plain;
    Color ink = Color::white();
    float tiles = 1;
};
constexpr Color rgb(int r, int g, int b) {
    return Color::rgb8(r, g, b);
}
// The catalogue, in catalogue order; index 0 is the free red cube. Each skin is a colour with a pattern of
// its own, so that no two look alike even at the size of a grid cell. Entries from 24 on form the shop's
// second page; each page keeps its rarities within their rows (four a line, two lines of legendary and of
// rare on the first page).
const SkinDef kCatalogue[] = {
    {"Rouge", "common", rgb(230, 57, 70)},
    {"Vert", "common", rgb(60, 190, 100)},
    {"Bleu", "common", rgb(45, 100, 225)},
    {"Jaune", "common", rgb(250, 205, 40)},
    {"Bleu ciel", "common", rgb(120, 200, 250), P::Dots, rgb(255, 255, 255), 2},
    {"Violet", "rare", rgb(140, 70, 205), P::DiagonalStripes, rgb(235, 215, 255), 3},
    {"smiley", "legendary", rgb(255, 214, 0), P::Face, rgb(40, 30, 20)},
    {"Orange", "common", rgb(250, 135, 30), P::Stripes, rgb(255, 235, 200), 3},
    {"Rose", "common", rgb(250, 140, 195), P::Checker, rgb(255, 235, 245), 3},
    {"Noir", "rare", rgb(30, 30, 36), P::Stars, rgb(250, 250, 250), 2},
    {"Blanc", "common", rgb(242, 242, 245), P::Grid, rgb(150, 155, 170), 3},
    {"Marron", "common", rgb(125, 80, 45), P::Waves, rgb(190, 145, 95), 3},
    {"Turquoise", "rare", rgb(30, 195, 185), P::Zigzag, rgb(230, 255, 250), 3},
    {"Or", "legendary", rgb(205, 160, 40), P::Gradient, rgb(255, 240, 160)},
    {"Menthe", "common", rgb(160, 235, 195), P::Cross, rgb(40, 140, 95), 2},
    {"Corail", "common", rgb(255, 120, 85), P::Bricks, rgb(255, 225, 200), 2},
    {"Cerise", "rare", rgb(185, 20, 55), P::Hearts, rgb(255, 170, 195), 2},
    {"Lave", "legendary", rgb(60, 12, 5), P::Speckles, rgb(255, 120, 0), 3},
    {"Citron", "common", rgb(215, 245, 70), P::Diamond, rgb(70, 130, 30), 2},
    {"Argent", "rare", rgb(175, 180, 195), P::Rings, rgb(240, 242, 250), 2},
    {"Galaxie", "legendary", rgb(45, 15, 100), P::Speckles, rgb(225, 225, 255), 4},
    {"Arc-en-ciel", "legendary", rgb(255, 255, 255), P::Rainbow, rgb(255, 255, 255), 1},
    {"Ocean", "rare", rgb(15, 70, 150), P::Waves, rgb(110, 215, 255), 2},
    {"Diamant", "legendary", rgb(170, 235, 250), P::Diamond, rgb(255, 255, 255), 3},
    {"Gris", "common", rgb(120, 124, 135), P::Stripes, rgb(60, 62, 70), 2},
    {"Sable", "common", rgb(230, 205, 150), P::Speckles, rgb(150, 110, 60), 3},
    {"Olive", "common", rgb(120, 125, 20), P::Checker, rgb(205, 210, 110), 2},
    {"Cible", "common", rgb(250, 250, 250), P::Rings, rgb(220, 30, 40), 2},
    {"Nuit", "rare", rgb(20, 25, 75), P::Stars, rgb(255, 220, 60), 3},
    {"Prune", "rare", rgb(100, 30, 85), P::Dots, rgb(240, 150, 220), 3},
    {"Foret", "rare", rgb(25, 100, 45), P::Zigzag, rgb(140, 220, 120), 2},
    {"Aurore", "legendary", rgb(255, 120, 150), P::Gradient, rgb(255, 215, 120)},
    {"Soleil", "legendary", rgb(255, 170, 20), P::Sunburst, rgb(255, 235, 120), 6},
};

// The collection's views face the skins' least lit sides: their colours keep most of their strength.
constexpr float kSkinGlow = 0.4f;

// Rare and legendary skins wear their rarity: a border in its colour, and a light sweep on legendary ones.
void dressForRarity(Surface& s, std::string_view rarity) {
    std::optional<Rarity> r = rarityOf(rarity);
    if (r == Rarity::Rare || r == Rarity::Legendary)
        s.frame = rarityColour(*r);
    if (r == Rarity::Legendary)
        s.shine = 0.45f;
}
} // namespace

Skin& buildSkinCatalogue(Scene& s) {
    GameObject& shop = s.create(names::object::SkinShop);
    auto& skin = shop.addComponent<Skin>();
    GameObject& templates = s.create("Skin templates", &shop);
    templates.setActive(false); // templates are copied, never shown themselves
    for (const SkinDef& d : kCatalogue) {
        Material& m = coloured(s, std::string("Skin ") + d.name, d.color);
        m.surface = {.pattern = d.pattern, .ink = d.ink, .tiles = d.tiles, .glow = kSkinGlow};
        dressForRarity(m.surface, d.rarity);
        GameObject& t = block(s, {.name = d.name,
                                  .tag = names::tag::Skin,
                                  .scale = {kCubeSkinScale, kCubeSkinScale, kCubeSkinScale},
                                  .material = &m,
                                  .parent = &templates});
        skin.Skin1.push_back(&t);
        skin.skin_commun.push_back(d.rarity);
    }
    // A skin not owned yet shows in the shop as a padlocked grey block.
    Material& locked = coloured(s, "Skin locked", Color::rgb8(92, 98, 112));
    locked.surface = {.pattern = P::Lock, .ink = Color::rgb8(225, 228, 235), .glow = kSkinGlow};
    skin.Locker = &block(s, {.name = "Locker",
                             .tag = names::tag::Skin,
                             .scale = {kCubeSkinScale, kCubeSkinScale, kCubeSkinScale},
                             .material = &locked,
                             .parent = &templates});
    return skin;
}

} // namespace tessaro::content
