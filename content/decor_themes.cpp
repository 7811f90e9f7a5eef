/*
 * Turns a table of four looks into the colours and templates the decor component switches between.
 * buildDecorThemes adds the track's borders and the far ground, hands over the world's materials,
 * pools and camera, then appends one ColorDécor a row. A row's position is the theme's id, in
 * decorName and on the decor screen alike. The spawner's pools must be filled before, as their
 * first templates supply the materials, and the decor screen built after, as it makes its cards
 * from the finished list.
 */
#include <iterator>

#include "content/builders.hpp"
#include "content/economy.hpp"
#include "content/look.hpp"
#include "content/values.hpp"
#include "foundations/names.hpp"
#include "track/changement_decore.hpp"
#include "track/object_pooler.hpp"
#include "track/obstacles_pickups.hpp"
#include "track/spawn.hpp"

namespace tessaro::content {

namespace {

// A theme's look, in 8-bit colours.
struct ThemeLook {
    const char* name; // also the suffix of its templates' names
    Color sky, fog, ground, border, underground, obstacle, gem, building, scenery1, scenery2, scenery2Large;
    float fogStart, fogEnd;
    Color ink; // texts over the sky
};
// Theme 0 is the world as it was always built; each bought theme changes every colour of the view.
const ThemeLook kThemes[] = {
    {"Day", day::kSky, day::kSky, day::kTrack, Color::rgb8(150, 165, 190), Color::rgb8(60, 110, 170),
     day::kObstacle, day::kGem, day::kBuilding, day::kRock, day::kCrystal, day::kCrystalLarge, 140, 1300,
     kInk},
    {"Sunset", Color::rgb8(250, 150, 100), Color::rgb8(250, 185, 140), Color::rgb8(238, 205, 150),
     Color::rgb8(190, 90, 50), Color::rgb8(120, 60, 40), Color::rgb8(125, 35, 45), Color::rgb8(255, 200, 40),
     Color::rgb8(215, 140, 95), Color::rgb8(115, 150, 70), Color::rgb8(235, 110, 70),
     Color::rgb8(200, 80, 60), 90, 900, Color::rgb8(70, 25, 30)},
    {"Neon night", Color::rgb8(12, 12, 35), Color::rgb8(35, 15, 60), Color::rgb8(42, 42, 60),
     Color::rgb8(255, 50, 200), Color::rgb8(10, 6, 25), Color::rgb8(0, 210, 255), Color::rgb8(255, 70, 170),
     Color::rgb8(70, 45, 120), Color::rgb8(30, 80, 130), Color::rgb8(150, 70, 240), Color::rgb8(90, 40, 200),
     60, 700, Color::rgb8(235, 230, 255)},
    {"Ice", Color::rgb8(205, 232, 248), Color::rgb8(238, 246, 252), Color::rgb8(215, 238, 252),
     Color::rgb8(40, 95, 175), Color::rgb8(30, 65, 115), Color::rgb8(105, 165, 225), Color::rgb8(225, 35, 80),
     Color::rgb8(245, 248, 252), Color::rgb8(225, 232, 240), Color::rgb8(120, 220, 230),
     Color::rgb8(80, 190, 220), 40, 550, Color::rgb8(25, 50, 95)},
};

// A visible part of a template, without a collider of its own.
GameObject& part(Scene& s, GameObject& parent, Material& m, MeshShape shape, Vec3 at, Vec3 scale) {
    GameObject& o = block(s, {.name = parent.name() + " part",
                              .material = &m,
                              .shape = shape,
                              .collider = false,
                              .parent = &parent});
    o.transform().setLocalPosition(at);
    o.transform().setLocalScale(scale);
    return o;
}

// The bought themes' obstacles: the same solid cube, each with its own trim.
GameObject& obstacleTemplate(Scene& s, GameObject& templates, int theme, Material& body, Material& trim,
                             Material& crystal) {
    GameObject& o = block(s, {.name = std::string("Obstacle ") + kThemes[theme].name,
                              .tag = names::tag::Obstacle,
                              .material = &body,
                              .parent = &templates,
                              .castsShadow = true});
    // Trims are a little wider than the cube, or their sides would lie in its faces and flicker:
    // at 1.06 the belt stands out by 0.03 on each side.
    if (theme == 1) { // a crate with a belt
        part(s, o, trim, MeshShape::Cube, {0, 0, 0}, {1.06f, 0.2f, 1.06f});
    } else if (theme == 2) { // glowing top and bottom edges
        // Centred on the face at 0.5 and 0.08 high, the slab reaches from 0.46 to 0.54, half sunk
        // in the cube.
        part(s, o, trim, MeshShape::Cube, {0, 0.5f, 0}, {1.05f, 0.08f, 1.05f});
        part(s, o, trim, MeshShape::Cube, {0, -0.5f, 0}, {1.05f, 0.08f, 1.05f});
    } else if (theme == 3) { // an ice block with a crystal on top
        part(s, o, crystal, MeshShape::Diamond, {0, 0.75f, 0}, {0.55f, 0.7f, 0.55f});
    }
    return o;
}

// The bought themes' gems: the same pickup volume around a spinning piece of its own shape.
GameObject& gemTemplate(Scene& s, GameObject& templates, int theme, Material& gem) {
    GameObject& o = block(s, {.name = std::string("Emeraude ") + kThemes[theme].name,
                              .tag = names::tag::Emeraude,
                              .scale = {0.8f, 1.2f, 0.8f},
                              .trigger = true,
                              .parent = &templates});
    MeshShape shape = theme == 1 ? MeshShape::Sphere : (theme == 2 ? MeshShape::Diamond : MeshShape::Cube);
    // The parent's scale of 0.8, 1.2, 0.8 multiplies these, and the heights make up for it: the
    // sphere's 0.66 comes to 0.79 against a width of 0.8, so it looks round, and the cube measures
    // 0.6 each way before its tilt.
    Vec3 scale =
        theme == 1 ? Vec3{1, 0.66f, 1} : (theme == 2 ? Vec3{0.7f, 1.35f, 0.7f} : Vec3{0.75f, 0.5f, 0.75f});
    GameObject& piece = part(s, o, gem, shape, {0, 0, 0}, scale);
    piece.getComponent<MeshRenderer>()->castsShadow = true;
    if (theme == 3)
        piece.transform().setLocalEulerAngles({45, 0, 35});
    piece.addComponent<Coin>();
    return o;
}

// Only the pool's first entry counts. A null pool, an empty one or an entry without an object
// gives null.
GameObject* templateOf(ObjectPooler* pool) {
    return pool && !pool->itemsToPool.empty() ? pool->itemsToPool.front().objectToPool : nullptr;
}
// The shared material a template is drawn with (its own, or its first drawn part's).
Material* materialOf(GameObject* o) {
    // Null in gives null out, so it can wrap templateOf without a test between. The result is the
    // material itself, not a copy.
    MeshRenderer* r = o ? o->getComponentInChildren<MeshRenderer>() : nullptr;
    return r ? r->material : nullptr;
}

} // namespace

// Call it once for a decor: a second call would build the borders and ground again and append four
// more themes, from index 4 on.
void buildDecorThemes(Scene& s, Changement_decore& decor, Spawn& spawn, MeshRenderer& ground, Camera& camera,
                      std::vector<Text*> skyTexts) {
    decor.skyTexts = std::move(skyTexts);
    Material& border = coloured(s, "Bordure", kThemes[0].border);
    Material& underground = coloured(s, "UnderGround", kThemes[0].underground);
    // The track's borders and the ground far below it: only seen, never touched.
    for (float side : {1.f, -1.f})
        block(s, {.name = side > 0 ? "Border left" : "Border right",
                  .position = {kTrackLength / 2 - 100, -0.47f, side * (kTrackHalfWidth + 0.3f)},
                  .scale = {kTrackLength, 1.06f, 0.6f},
                  .material = &border,
                  .collider = false});
    // Centred at kTrackLength / 2 - 100, the slab runs from x = -100 to kTrackLength - 100, the
    // same stretch as the borders.
    block(s, {.name = "Ground below",
              .position = {kTrackLength / 2 - 100, kUnderGroundY - 35, 0},
              .scale = {kTrackLength, 1, 4000},
              .material = &underground,
              .collider = false});

    // The component gets pointers to the materials in use, so a colour written through one shows
    // on everything drawn with it.
    decor.Ground = ground.material;
    decor.BordureD = &border;
    decor.UnderGround = &underground;
    decor.CameraComp = &camera;
    decor.SpawnObstable = spawn.OP;
    decor.SpawnEmeraude = spawn.OP2;
    GameObject* obstacle = templateOf(spawn.OP);
    GameObject* gem = templateOf(spawn.OP2);
    decor.Obsacle = materialOf(obstacle);
    decor.Emeraude = materialOf(gem);
    decor.Batiment = materialOf(templateOf(spawn.OP1));
    decor.Scenery1 = materialOf(templateOf(spawn.OP5));
    decor.Scenery2 = materialOf(templateOf(spawn.OP6));
    decor.Scenery2Large = materialOf(templateOf(spawn.OP7));
    // The bought themes' templates become siblings of the pool's own obstacle; without that
    // obstacle, or a parent above it, none are made.
    GameObject* templates = obstacle ? obstacle->parent() : nullptr;
    for (int t = 0; t < static_cast<int>(std::size(kThemes)); ++t) {
        const ThemeLook& look = kThemes[t];
        ColorDécor theme;
        theme.Emeraude = look.gem;
        theme.skyColor = look.sky;
        theme.groundMaterial = look.ground;
        theme.ObstacleMaterial = look.obstacle;
        theme.Batiment = look.building;
        theme.Bordure = look.border;
        theme.UnderGround = look.underground;
        theme.scenery1 = look.scenery1;
        theme.scenery2 = look.scenery2;
        theme.scenery2Large = look.scenery2Large;
        theme.fogColor = look.fog;
        theme.fogStart = look.fogStart;
        theme.fogEnd = look.fogEnd;
        theme.spriteDecor = picture::Gem;
        theme.hudInk = look.ink;
        if (t == 0) { // the pools' own templates
            theme.Obstacle = obstacle;
            theme.G_emeraude = gem;
        } else if (templates && decor.Obsacle && decor.Emeraude && decor.Scenery2) {
            // The border material serves as trim, so belts and edges share the colour of the
            // track's borders, and the ice block's crystal shares that of scenery2. When a
            // material or the parent is missing, the theme keeps its colours but gets no templates
            // here.
            theme.Obstacle = &obstacleTemplate(s, *templates, t, *decor.Obsacle, border, *decor.Scenery2);
            theme.G_emeraude = &gemTemplate(s, *templates, t, *decor.Emeraude);
        }
        // Pushed even without templates, so that the index still matches the id: Neon night is
        // entry 2 in either case.
        decor.colorDécor.push_back(theme);
    }
}

// An id outside the table, such as -1 or 4, gives an empty text and not null, so callers can
// append the result to a std::string.
const char* decorName(int id) {
    return id >= 0 && id < static_cast<int>(std::size(kThemes)) ? kThemes[id].name : "";
}

} // namespace tessaro::content
