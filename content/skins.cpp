#include "content/sample_scene.hpp"

#include "collection/skin.hpp"
#include "content/builders.hpp"
#include "foundations/names.hpp"

namespace tessaro::content {

namespace {
struct SkinDef {
    const char* name;
    const char* rarity;
    Color color;
};
// The catalogue, in catalogue order; index 0 is the free red cube.
const SkinDef kCatalogue[] = {
    {"Rouge", "common", Color::rgb8(230, 57, 70)},
    {"Vert", "common", Color::rgb8(80, 200, 120)},
    {"Bleu", "common", Color::rgb8(50, 110, 230)},
    {"Jaune", "common", Color::rgb8(250, 210, 50)},
    {"Bleu ciel", "common", Color::rgb8(120, 200, 250)},
    {"Violet", "rare", Color::rgb8(150, 80, 210)},
    {"smiley", "legendary", Color::rgb8(255, 220, 0)},
    {"Orange", "common", Color::rgb8(250, 140, 40)},
    {"Rose", "common", Color::rgb8(250, 130, 190)},
    {"Noir", "rare", Color::rgb8(30, 30, 35)},
    {"Blanc", "common", Color::rgb8(245, 245, 245)},
    {"Gris", "common", Color::rgb8(140, 140, 150)},
    {"Marron", "common", Color::rgb8(130, 85, 50)},
    {"Turquoise", "rare", Color::rgb8(40, 200, 190)},
    {"Or", "legendary", Color::rgb8(212, 175, 55)},
    {"Argent", "rare", Color::rgb8(190, 190, 200)},
    {"Bronze", "rare", Color::rgb8(205, 127, 50)},
    {"Menthe", "common", Color::rgb8(170, 240, 200)},
    {"Corail", "common", Color::rgb8(255, 127, 80)},
    {"Lavande", "common", Color::rgb8(200, 180, 240)},
    {"Citron", "common", Color::rgb8(230, 250, 90)},
    {"Cerise", "rare", Color::rgb8(190, 20, 60)},
    {"Ocean", "rare", Color::rgb8(20, 90, 160)},
    {"Foret", "rare", Color::rgb8(30, 110, 50)},
    {"Nuit", "rare", Color::rgb8(25, 25, 80)},
    {"Aurore", "legendary", Color::rgb8(255, 170, 120)},
    {"Lave", "legendary", Color::rgb8(255, 80, 0)},
    {"Glace", "rare", Color::rgb8(200, 240, 255)},
    {"Sable", "common", Color::rgb8(225, 200, 150)},
    {"Olive", "common", Color::rgb8(128, 128, 0)},
    {"Prune", "rare", Color::rgb8(110, 40, 90)},
    {"Galaxie", "legendary", Color::rgb8(60, 20, 120)},
    {"Diamant", "legendary", Color::rgb8(180, 250, 255)},
};
} // namespace

Skin& buildSkinCatalogue(Scene& s) {
    GameObject& shop = s.create("SkinShop");
    auto& skin = shop.addComponent<Skin>();
    GameObject& templates = s.create("Skin templates", &shop);
    templates.setActive(false); // templates are copied, never shown themselves
    for (const SkinDef& d : kCatalogue) {
        Material& m = coloured(s, std::string("Skin ") + d.name, d.color);
        GameObject& t = block(s, {.name = d.name,
                                  .tag = names::tag::Skin,
                                  .scale = {kCubeSkinScale, kCubeSkinScale, kCubeSkinScale},
                                  .material = &m,
                                  .collider = false,
                                  .parent = &templates});
        skin.Skin1.push_back(&t);
        skin.skin_commun.push_back(d.rarity);
    }
    return skin;
}

} // namespace tessaro::content
