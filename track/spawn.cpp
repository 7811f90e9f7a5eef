/*
 * Builds the track ahead of the cube by moving pooled pieces, and places the score markers. Each
 * update() may change the scenery style, then runs mainStep() for at most one obstacle row and
 * sceneryStep() for at most one pair. LastSpawnCube and LastDécorRéférence record how far each has
 * been built, and a step waits until the cube comes within 750 or 1500 of them. Cursors take
 * pieces in turn even if still in view, so a pool must hold enough copies for the stretch it
 * fills.
 */
#include "track/spawn.hpp"

#include <algorithm>
#include <string>

#include "foundations/keys.hpp"
#include "leaderboard/connexion_server.hpp"
#include "leaderboard/table_text.hpp"
#include "platform/render.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/util/log.hpp"
#include "track/object_pooler.hpp"

namespace tessaro {

namespace {

constexpr std::string_view kSpawnFailed = "Attention le spawn ne fontionne pas !!";

// This is the list of the pooler's last built item, so with several items only that one's copies
// are used. It is null for a missing pooler and for one that has not loaded yet.
std::vector<GameObject*>* listOf(ObjectPooler* pool) {
    return pool ? pool->pooledObjects : nullptr;
}

int32_t countOf(ObjectPooler* pool) {
    auto* list = listOf(pool);
    return list ? static_cast<int32_t>(list->size()) : 0;
}

// The copy at a single cursor, taken whether or not it is still in view; null when the pool is empty.
GameObject* takeSingle(ObjectPooler* pool, int32_t& cursor) {
    const int32_t n = countOf(pool);
    if (n <= 0)
        return nullptr;
    if (cursor < 0 || cursor >= n)
        cursor = 0;
    return (*listOf(pool))[static_cast<size_t>(cursor)];
}

// Kept apart from takeSingle(), which leaves a valid cursor where it is, so the cursor moves on
// only after a piece has been placed.
void advanceSingle(ObjectPooler* pool, int32_t& cursor) {
    if (++cursor >= countOf(pool))
        cursor = 0;
}

// A pair is taken only while both slots exist; with an odd count the last slot is left out rather than
// read past the end.
bool takePair(ObjectPooler* pool, int32_t& cursor, GameObject*& first, GameObject*& second) {
    const int32_t n = countOf(pool);
    // With 5 copies the pairs are 0-1 and 2-3; a cursor at 4 has no partner and goes back to 0.
    // The second test then fails only when the pool holds fewer than two copies.
    if (cursor < 0 || cursor + 1 >= n)
        cursor = 0;
    if (cursor + 1 >= n)
        return false;
    auto& list = *listOf(pool);
    first = list[static_cast<size_t>(cursor)];
    second = list[static_cast<size_t>(cursor) + 1];
    return first && second;
}

void advancePair(ObjectPooler* pool, int32_t& cursor) {
    cursor += 2;
    if (cursor + 1 >= countOf(pool))
        cursor = 0;
}

void place(GameObject& piece, Vec3 position) {
    piece.setActive(true);
    piece.transform().setPosition(position);
}

} // namespace

void Spawn::references(References& r) {
    r(TESSARO_REF(FireWorks));
    r(TESSARO_REF(Player));
    r(TESSARO_REF(textRecord));
    r(TESSARO_REF(textMoyenne));
    r(TESSARO_REF(Players));
    r(TESSARO_REF(text3D));
    r(TESSARO_REF(connexionServer), Need::Optional); // offline: no friends' markers
    r(TESSARO_REF(OP));
    r(TESSARO_REF(OP1));
    r(TESSARO_REF(OP2));
    r(TESSARO_REF(OP3));
    r(TESSARO_REF(OP4));
    r(TESSARO_REF(OP5));
    r(TESSARO_REF(OP6));
    r(TESSARO_REF(OP7));
}

void Spawn::start() {
    Random& rnd = runtime().random();
    _distanceChangmentDecor = static_cast<float>(rnd.range(1000, 5000));
    decor = rnd.range(0, 3);
    LastSpawnCube = Vec3{};

    // The poolers must have run awake() by now: before that their lists are null, nothing is
    // switched off here and the counts below read 0.
    if (auto* list = listOf(OP))
        for (GameObject* piece : *list)
            setActive(piece, false);
    if (auto* list = listOf(OP2))
        for (GameObject* piece : *list)
            if (piece) {
                piece->setActive(false);
                piece->transform().setPosition({0, -5, 0});
            }

    Log& log = runtime().log();
    if (!Player || !Players)
        log.error("Spawn: no cube (Player / Players) wired, the track is not built");
    const struct {
        ObjectPooler* pool;
        const char* name;
    } pairPools[] = {{OP1, "OP1"}, {OP5, "OP5"}, {OP6, "OP6"}, {OP7, "OP7"}};
    for (const auto& p : pairPools) {
        const int32_t n = countOf(p.pool);
        // An empty or missing pool counts as even and passes here; sceneryStep() logs it when it
        // finds no pair.
        if (n % 2 == 0)
            continue;
        LogLine line;
        line << "Spawn: pair pool " << p.name << " holds " << n
             << " copies, an odd count: its last copy is never used";
        log.warning(line);
    }
}

void Spawn::update() {
    runtime().log().debug([&](LogLine& l) {
        l << _distanceChangmentDecor << "ceci est la distance a laquelle le changement de décor s'éffectura";
    });
    if (!Player || !Players)
        return;
    Random& rnd = runtime().random();

    if (Players->position().x > _distanceChangmentDecor) {
        int32_t next = rnd.range(0, 3);
        // Drawn again until it differs, so a change is always visible.
        while (next == decor)
            next = rnd.range(0, 3);
        tailleBatiment = 10;
        decor = next;
        // Added to the old threshold, not to the cube's position: 3000 plus a draw of 1200 gives
        // 4200, wherever the cube was when it crossed.
        _distanceChangmentDecor += static_cast<float>(rnd.range(500, 4000));
    }

    // True also when no row was due, so the scenery still gets its turn on those frames.
    if (!mainStep())
        return;
    sceneryStep();
}

bool Spawn::mainStep() {
    Random& rnd = runtime().random();
    Log& log = runtime().log();

    // With the last row at x = 2000 the next is placed once the cube passes 1250. At the start
    // this is -750, so rows follow one per frame until they reach far enough: with Distance 50 and
    // the cube at 0, fifteen rows, up to x = 750.
    reference = LastSpawnCube.x - 750.f;
    Vec3 s{2, 2, 2};
    float w = 7;
    if (modeDeJeu == 2) {
        s = {1, 1, 1};
    } else if (modeDeJeu == 1) {
        // Held at 1 until the row reaches x = 750: below that the formula gives zero and negative sizes.
        const float l = std::max(reference / 500.f + 1.f, 1.f);
        s = {l, 2, l};
        // The band narrows as the obstacle widens, keeping w + l / 2 at 7.5. At reference 1000, l
        // is 3 and w is 6.
        w = 7.5f - 0.5f * l;
    }

    if (!(Players->position().x > reference))
        return true;

    const float px = Player->transform().position().x;
    const float score = px / 100.f;
    // Compared with a draw from 0 to 500, once per row and not per frame. At x = 2600 the score is
    // 26 and chance about 84.7, roughly one row in six; it reaches 500 at x = 33750.
    const float chance = px / 75.f + 50.f;

    int32_t r = rnd.range(0, 500);
    if (score > 25.f && chance > static_cast<float>(r)) {
        if (GameObject* piece = takeSingle(OP3, a)) {
            // Measured from the cube, 103 to 145 ahead of it, unlike the other obstacles, which
            // are measured from the last row.
            const float ox = px + 100.f + static_cast<float>(rnd.range(3, 45));
            const float oz = rnd.range(-w, w);
            place(*piece, {ox, -2.f, oz});
            advanceSingle(OP3, a);
        } else {
            log.warning("Le système de spawn ne fonctionne pas !");
        }
    }

    r = rnd.range(0, 500);
    if (score > 50.f && chance > static_cast<float>(r)) {
        if (GameObject* piece = takeSingle(OP4, b)) {
            // LastSpawnCube is still the previous row here, so the extra obstacle lands just
            // behind that row: after a row at 2000, from 2003 to about 2045.
            const float ox = LastSpawnCube.x + static_cast<float>(rnd.range(3, 45));
            const float oz = rnd.range(-w, w);
            place(*piece, {ox, 1.6f, oz});
            piece->transform().setLocalScale(s);
            advanceSingle(OP4, b);
        } else {
            log.warning("Le système de spawn ne fonctionne pas");
        }
    }

    const Vec3 P{LastSpawnCube.x + static_cast<float>(Distance), 1.6f, rnd.range(-w, w)};
    if (GameObject* piece = takeSingle(OP, x)) {
        place(*piece, P);
        piece->transform().setLocalScale(s);
        advanceSingle(OP, x);
    } else {
        // A missing obstacle does not stop the row: the gem is still placed and LastSpawnCube
        // moves on.
        log.warning(kSpawnFailed);
    }

    // The gem goes on the side the obstacle leaves open.
    const float gemZ = static_cast<float>(P.z >= 0 ? rnd.range(-2, -6) : rnd.range(1, 6));
    GameObject* gem = takeSingle(OP2, y);
    if (!gem) {
        log.warning(kSpawnFailed);
        // LastSpawnCube has not moved, so the next frame tries the same row again.
        return false;
    }
    advanceSingle(OP2, y);
    place(*gem, {P.x, 1.5f, gemZ});

    // Set last, because the extra obstacle and P above are measured from the previous row.
    LastSpawnCube = P;
    return true;
}

void Spawn::sceneryStep() {
    // A last pair at x = 3000 is followed by the next once the cube passes 1500.
    if (!(Players->position().x > LastDécorRéférence.x - 1500.f))
        return;
    const Vec3 R = LastDécorRéférence;

    ObjectPooler* pool = nullptr;
    int32_t* cursor = nullptr;
    // Fixed before type changes below, so that the pool, the size and the counter agree. In style
    // 2, type runs 0, 1, 2 for small pairs and 3 for the large one, then returns to 0.
    const bool large = type >= 3;
    switch (decor) {
    case 0:
        pool = OP1;
        cursor = &d;
        break;
    case 1:
        pool = OP5;
        cursor = &z;
        break;
    case 2:
        if (large) {
            pool = OP7;
            cursor = &f;
        } else {
            pool = OP6;
            cursor = &e;
        }
        break;
    default:
        return; // not a style this spawner knows
    }

    Random& rnd = runtime().random();
    Vec3 pos[2], scale[2], euler[2];
    bool rotate = true;
    // Small pieces only near the start of the track.
    const float highK = R.x - 1500.f < -750.f ? 1.f : 3.f;

    if (decor == 0) {
        rotate = false;
        const float t = tailleBatiment;
        pos[0] = {R.x + 150.f, 0, 39};
        pos[1] = {R.x + 150.f, 0, -39};
        for (Vec3& sc : scale) {
            sc.x = static_cast<float>(rnd.range(20, 100));
            // Between a quarter and one and three quarters of t: 2.5 to 17.5 for the first pair at
            // t = 10, then 7.5 to 52.5 at t = 30. The growth lasts until the style changes, when
            // update() sets the base back to 10.
            sc.y = rnd.range(t - 0.75f * t, t + 0.75f * t);
            sc.z = static_cast<float>(rnd.range(30, 50));
        }
        tailleBatiment += 20;
    } else {
        // These are the values for style 1, partly replaced for style 2. The upper scale highK is
        // 1 while R.x is below 750 and 3 from there on; large pieces ignore it and use 3 to 10.
        float ahead = 35, lowK = 0.5f, kMax = highK;
        int32_t zNear = 10;
        if (decor == 2) {
            ahead = 20;
            zNear = large ? 19 : 14;
            if (large) {
                lowK = 3;
                kMax = 10;
            }
        }
        const float py = decor == 2 ? -5.f : 0.f;
        pos[0] = {R.x + ahead, py, static_cast<float>(rnd.range(zNear, 45))};
        pos[1] = {R.x + ahead, py, static_cast<float>(rnd.range(-zNear, -45))};
        // Both pieces of the pair share this third angle, while the second one is drawn for each.
        const float shared = static_cast<float>(rnd.range(0, 360));
        for (int i = 0; i < 2; ++i) {
            const float k = rnd.range(lowK, kMax);
            scale[i] = {k, k, k};
            euler[i] = {-90.f, static_cast<float>(rnd.range(0, 360)), shared};
        }
        if (decor == 2)
            type = large ? 0 : type + 1;
    }

    // The style's draws and counters come first; only the placement itself depends on a free pair.
    GameObject* first = nullptr;
    GameObject* second = nullptr;
    if (!takePair(pool, *cursor, first, second)) {
        runtime().log().warning(kSpawnFailed);
        // LastDécorRéférence stays where it was, so the next frame draws again for the same place.
        return;
    }
    GameObject* pieces[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        place(*pieces[i], pos[i]);
        pieces[i]->transform().setLocalScale(scale[i]);
        if (rotate)
            pieces[i]->transform().setLocalEulerAngles(euler[i]);
    }
    advancePair(pool, *cursor);
    // Both pieces have the same x, so either could mark how far the scenery reaches.
    LastDécorRéférence = pos[0];
}

void Spawn::ChangementModeDeJeu() {
    // Of the scenery cursors only z goes back; d, e, f and LastDécorRéférence are kept, so the
    // scenery carries on from where it is. Pieces already out are not hidden: they stay until
    // their cursor comes round to them.
    x = y = z = a = b = 0;
    LastSpawnCube = Vec3{};
}

void Spawn::Affichage_HighMoyenScore() {
    Preferences& prefs = runtime().prefs();
    const int32_t high = prefs.getInt(keys::HighScore, 0);
    const float moyenne = prefs.getFloat(keys::Moyenne, 0.f);
    // Floating point: a 32-bit high score times 100 would overflow above 21,474,836.
    const float highX = static_cast<float>(high) * 100.f;

    // A score is x / 100, as in mainStep(), so a best of 42 stands at x = 4200. Scores up to the
    // limits leave their markers where they are.
    if (high > 4 && textRecord)
        textRecord->setPosition({highX, 15, textRecord->position().z});
    if (moyenne > 4.f && textMoyenne)
        textMoyenne->setPosition({moyenne * 100.f, 15, 0});
    if (high > 5 && FireWorks)
        FireWorks->transform().setPosition({highX, 0, 0});

    if (!connexionServer)
        return;
    if (!text3D) {
        if (!connexionServer->friendsList.empty())
            runtime().log().warning("Spawn: no text3D template, no friends' markers");
        return;
    }
    for (const std::string& name : connexionServer->friendsList) {
        for (const PlayerScore& row : connexionServer->week) {
            // Friends are matched to the week's rows by exact name; one without a row, or with 10
            // or less, gets no marker. Each match creates a new object and earlier ones are not
            // removed here, so a second call adds a second set.
            if (row.Name != name || row.highScore <= 10)
                continue;
            GameObject& marker = scene().instantiate(*text3D);
            marker.transform().setPosition({static_cast<float>(row.highScore) * 100.f, 15, 0});
            TextMesh* label = marker.getComponentInChildren<TextMesh>();
            if (label)
                label->text = "HighScore of \n" + leaderboard::plainText(name);
        }
    }
}

} // namespace tessaro
