#include "content/track.hpp"

#include "content/builders.hpp"
#include "content/look.hpp"
#include "content/values.hpp"
#include "foundations/names.hpp"
#include "leaderboard/connexion_server.hpp"
#include "platform/runtime/runtime.hpp"
#include "track/object_pooler.hpp"
#include "track/obstacles_pickups.hpp"
#include "track/spawn.hpp"

namespace tessaro::content {

namespace {

// Copies per pool: more than can be seen at once, since the spawner reuses slots in ring order.
// Main obstacles and gems: 750 ahead at 50 apart is 15 in view; the row behind the cube needs a few more.
constexpr int kMainObstacles = 40;
constexpr int kGems = 40;
constexpr int kRisingObstacles = 24; // at most one per main obstacle, by chance
constexpr int kMovingObstacles = 24;
// Scenery pairs (even counts): 1500 ahead at 150, 35 and 20 apart.
constexpr int kBuildings = 40;
constexpr int kStyle1 = 120;
constexpr int kStyle2 = 170;
constexpr int kStyle2Large = 50;

ObjectPooler& pool(Scene& s, GameObject& parent, const char* name, GameObject& tmpl, int amount) {
    GameObject& o = s.create(name, &parent);
    auto& p = o.addComponent<ObjectPooler>();
    ObjectPoolItem item;
    item.objectToPool = &tmpl;
    item.amountToPool = amount;
    item.shouldExpand = false; // a run never creates objects: a pool that runs dry reuses its oldest copy
    p.itemsToPool.push_back(item);
    return p;
}

GameObject& scenery(Scene& s, GameObject& parent, const char* name, Material& m, MeshShape shape) {
    return block(s, {.name = name, .material = &m, .shape = shape, .collider = false, .parent = &parent});
}

} // namespace

namespace {
// The templates the pools copy: the obstacles of the three kinds, the gem, the four sceneries.
struct TrackTemplates {
    GameObject& holder;
    GameObject &obstacle, &rising, &moving, &gem, &building, &rock, &crystal, &giant;
};
TrackTemplates trackTemplates(Scene& s) {
    Material& obstacle = coloured(s, "Obstacle", day::kObstacle);
    Material& rising = coloured(s, "Obstacle rising", Color::rgb8(120, 70, 190));
    Material& moving = coloured(s, "Obstacle moving", Color::rgb8(250, 120, 40));
    Material& gem = coloured(s, "Emeraude", day::kGem);
    Material& building = coloured(s, "Building", day::kBuilding);
    Material& rock = coloured(s, "Rock", day::kRock);
    Material& crystal = coloured(s, "Crystal", day::kCrystal);
    Material& giant = coloured(s, "Crystal large", day::kCrystalLarge);

    GameObject& templates = s.create("Track templates");
    templates.setActive(false);
    using names::tag::Obstacle;
    GameObject& tObstacle = block(s, {.name = "Obstacle",
                                      .tag = Obstacle,
                                      .material = &obstacle,
                                      .parent = &templates,
                                      .castsShadow = true});
    GameObject& tRising = block(s, {.name = "Obstacle rising",
                                    .tag = Obstacle,
                                    .material = &rising,
                                    .parent = &templates,
                                    .castsShadow = true});
    tRising.addComponent<ObstacleOut>();
    GameObject& tMoving = block(s, {.name = "Obstacle moving",
                                    .tag = Obstacle,
                                    .material = &moving,
                                    .parent = &templates,
                                    .castsShadow = true});
    tMoving.addComponent<ObstacleMove>();
    // The pickup volume stands still while its gem spins inside it: only the visible child turns, so
    // the physics has nothing to follow every frame.
    GameObject& tGem = block(s, {.name = "Emeraude",
                                 .tag = names::tag::Emeraude,
                                 .scale = {0.8f, 1.2f, 0.8f},
                                 .trigger = true,
                                 .parent = &templates});
    block(s, {.name = "Emeraude mesh",
              .material = &gem,
              .shape = MeshShape::Diamond,
              .collider = false,
              .parent = &tGem,
              .castsShadow = true})
        .addComponent<Coin>();
    GameObject& tBuilding = scenery(s, templates, "Building", building, MeshShape::Cube);
    GameObject& tRock = scenery(s, templates, "Rock", rock, MeshShape::Sphere);
    GameObject& tCrystal = scenery(s, templates, "Crystal", crystal, MeshShape::Diamond);
    GameObject& tGiant = scenery(s, templates, "Crystal large", giant, MeshShape::Diamond);
    return {templates, tObstacle, tRising, tMoving, tGem, tBuilding, tRock, tCrystal, tGiant};
}

// The spawner and its pools, one a template.
Spawn& trackPools(Scene& s, const TrackTemplates& t, const TrackLinks& links) {
    GameObject& pools = s.create("Track pools");
    auto& spawn = pools.addComponent<Spawn>();
    spawn.OP = &pool(s, pools, "OP", t.obstacle, kMainObstacles);
    spawn.OP2 = &pool(s, pools, "OP2", t.gem, kGems);
    spawn.OP3 = &pool(s, pools, "OP3", t.rising, kRisingObstacles);
    spawn.OP4 = &pool(s, pools, "OP4", t.moving, kMovingObstacles);
    spawn.OP1 = &pool(s, pools, "OP1", t.building, kBuildings);
    spawn.OP5 = &pool(s, pools, "OP5", t.rock, kStyle1);
    spawn.OP6 = &pool(s, pools, "OP6", t.crystal, kStyle2);
    spawn.OP7 = &pool(s, pools, "OP7", t.giant, kStyle2Large);
    spawn.modeDeJeu = kModeDeJeu;
    spawn.Distance = kSpawnDistance;
    spawn.Player = links.cube;
    spawn.Players = links.cube ? &links.cube->transform() : nullptr;
    spawn.connexionServer = links.server;
    return spawn;
}

// Markers along the track: the best score, the average, fireworks at the record, friends' scores.
void trackMarkers(Scene& s, GameObject& templates, Spawn& spawn) {
    GameObject& record = s.create("Record marker");
    record.transform().setPosition({-1000, 15, 0});
    record.addComponent<TextMesh>().text = "RECORD";
    GameObject& average = s.create("Average marker");
    average.transform().setPosition({-1000, 15, 0});
    auto& avgText = average.addComponent<TextMesh>();
    avgText.text = "AVERAGE";
    avgText.color = Color::rgb8(200, 230, 255);
    GameObject& fireworks = s.create("Record fireworks");
    fireworks.transform().setPosition({-1000, 0, 0});
    fireworks.addComponent<ParticleSystem>().color = Color::rgb8(255, 80, 120);
    GameObject& friendTemplate = s.create("Friend marker", &templates);
    friendTemplate.addComponent<TextMesh>().color = Color::rgb8(120, 255, 180);
    spawn.textRecord = &record.transform();
    spawn.textMoyenne = &average.transform();
    spawn.FireWorks = &fireworks;
    spawn.text3D = &friendTemplate;
}
} // namespace

Spawn& buildTrack(Scene& s, const TrackLinks& links) {
    TrackTemplates templates = trackTemplates(s);
    Spawn& spawn = trackPools(s, templates, links);
    trackMarkers(s, templates.holder, spawn);
    spawn.gameObject().addComponent<TrackMarkers>().spawn = &spawn;
    return spawn;
}

void TrackMarkers::references(References& r) {
    r(TESSARO_REF(spawn));
}

void TrackMarkers::start() {
    if (spawn)
        spawn->Affichage_HighMoyenScore();
}

void TrackMarkers::update() {
    if (friendsPlaced_ || !spawn || !spawn->connexionServer || spawn->connexionServer->week.empty())
        return;
    friendsPlaced_ = true;
    spawn->Affichage_HighMoyenScore();
}

} // namespace tessaro::content
