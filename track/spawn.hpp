#pragma once
// The track spawner: keeps a row of main obstacles (each with a gem beside it) at least 750 units ahead
// of the cube, adds two further obstacle kinds by chance past scores 25 and 50, keeps pairs of scenery
// pieces 1500 units ahead in one of three styles, and places the score markers. Every track piece is a
// pooled copy moved into place; nothing is created or destroyed per frame.
#include <cstdint>

#include "platform/runtime/component.hpp"
#include "platform/util/math.hpp"

namespace tessaro {

class GameObject;
class Transform;
class ConnexionServer;
class ObjectPooler;

class Spawn : public ComponentOf<Spawn> {
  public:
    int32_t modeDeJeu = 2;                      // obstacle mode: sizes and dodge band of the main row
    GameObject* FireWorks = nullptr;            // fireworks marker at the best score
    GameObject* Player = nullptr;               // the cube
    Transform* textRecord = nullptr;            // best-score marker
    Transform* textMoyenne = nullptr;           // average-score marker
    Transform* Players = nullptr;               // the cube's transform, kept ahead of
    GameObject* text3D = nullptr;               // template of a friend's marker
    ConnexionServer* connexionServer = nullptr; // leaderboard client, for the friends' scores
    Vec3 LastSpawnCube;                         // the last main obstacle placed
    Vec3 LastDécorRéférence;                    // the first piece of the last scenery pair
    int32_t Distance = 0;                       // spacing of the main obstacles along x
    // Pool cursors: x (OP), y (OP2), z (OP5), a (OP3), b (OP4), d (OP1), e (OP6), f (OP7).
    int32_t x = 0, y = 0, z = 0, a = 0, b = 0, d = 0, e = 0, f = 0;
    int32_t type = 0;                  // scenery pairs of style 2 placed (one in four is large)
    float reference = 0;               // LastSpawnCube.x - 750, recomputed every frame
    float tailleBatiment = 10;         // base height of the style 0 buildings
    int32_t decor = 0;                 // current scenery style, 0 to 2
    float _distanceChangmentDecor = 0; // x at which the scenery style changes next
    ObjectPooler* OP = nullptr;        // main obstacles
    ObjectPooler* OP1 = nullptr;       // buildings (style 0), pairs
    ObjectPooler* OP2 = nullptr;       // gems
    ObjectPooler* OP3 = nullptr;       // obstacles rising from below the track
    ObjectPooler* OP4 = nullptr;       // extra obstacles at track height
    ObjectPooler* OP5 = nullptr;       // scenery style 1, pairs
    ObjectPooler* OP6 = nullptr;       // scenery style 2, pairs
    ObjectPooler* OP7 = nullptr;       // scenery style 2, large pieces, pairs

    void start() override;
    void update() override;
    void references(References& r) override;

    void ChangementModeDeJeu(); // starts the main row again from x = Distance, pools from slot 0
    // Moves the record, average and fireworks markers and adds one marker per friend's weekly score.
    void Affichage_HighMoyenScore();

  private:
    struct PairPlacement {
        Vec3 position[2];
        Vec3 scale[2];
        Vec3 rotation[2]; // Euler degrees
        bool rotate = false;
    };
    // False (after a log line) when no pair could be taken: the caller abandons the frame's step.
    bool mainStep();
    void sceneryStep();
    bool placePair(ObjectPooler* pool, int32_t& cursor, const PairPlacement& p);
    void drawRoundPiece(PairPlacement& p, float lowK, float highK, int32_t zNear, int32_t zFar);
};

} // namespace tessaro
