#pragma once
// The roulette draw (`tirage`): a strip of skin blocks on its own body, a paid push 2 s after the launch
// control, a burst of flat gems, the slow-down, and the block under the roulette camera's ray won when the
// strip is slow enough. `Destroyroulette` is the volume at the strip's end that recycles blocks.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "collection/skin_catalogue.hpp"
#include "platform/audio.hpp"
#include "platform/physics.hpp"
#include "platform/runtime/component.hpp"
#include "platform/runtime/scene.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro {

class Skin;
class NewCubeReompense;
class Preferences;
class Random;
class Log;

class tirage : public ComponentOf<tirage> {
  public:
    GameObject* Cam_ = nullptr; // the roulette camera: its forward ray finds the won block (`Cam`)
    Button* Launch = nullptr;   // the launch control
    Text* prix = nullptr;       // the next draw's price
    Text* coins = nullptr;      // the wallet
    Skin* skin = nullptr;       // the shop: the catalogue and its rarities
    NewCubeReompense* newCubeRéompense = nullptr; // presents the won block
    Rigidbody* rb = nullptr;                      // the strip's body; the blocks are children of this object
    GameObject* Back = nullptr;                   // the roulette screen's back control
    GameObject* Emeraude2D = nullptr;             // template of one flat gem of the launch burst
    Transform* HUD_Roulette = nullptr;            // the roulette screen, parent of the burst's gems
    AudioSource* source = nullptr;                // the strip's sound, as it is pushed
    std::vector<int32_t> skinPrix{std::begin(kSkinPrix), std::end(kSkinPrix)}; // draw prices, by "SkinPrix"

    // --- operations ---
    void launchRoulette();     // the launch control: the gem burst now, the paid push 2 s later
    void affichaRoullette();   // shows the launch and back controls
    void newBloc();            // adds a block 2 further along the strip, a skin not owned if any is left
    void affichageRoullette(); // adds eight blocks to the strip
    int NewRandomNumber();     // a random catalogue index

    // A finished draw, for tools: the catalogue index won (-1 for a block outside the catalogue) and the
    // price paid for it.
    struct Result {
        int won = -1;
        int32_t price = 0;
    };
    int64_t drawsFinished() const { return finished_; }
    const Result& lastResult() const { return last_; }
    // Whether a press on the launch control can start a paid draw now: the wallet holds the price, some
    // skin is still to win, and no draw is under way.
    bool canDraw() const;
    bool turning() const { return isLaunched || pushed_; }

    void start() override;
    void update() override;
    void fixedUpdate() override;
    void references(References& r) override;

  private:
    Sequence StartLaunchingRoulette();  // after 2 s: pays the draw once and pushes the strip
    Sequence spawnEmeraude(float wait); // one flat gem of the burst, `wait` seconds on
    // The catalogue entries a new block may show: those not owned (every one once all are owned).
    bool anyToWin() const;

    Vec3 lastPosition;              // the strip's last block, in the strip's frame
    bool isLaunched = false;        // the strip has passed 2 a second: it slows, and a stop wins
    std::optional<RaycastHit> hit;  // what the roulette camera's ray last found
    std::vector<GameObject*> Skin1; // the catalogue, taken from the shop at start
    bool pushed_ = false;           // paid and pushed; cleared when the result is taken
    int32_t paid_ = 0;              // the price of the draw under way
    int64_t finished_ = 0;
    Result last_;
};

// A draw paid whose skin was not granted (the game quit or crashed while the strip turned), finished at
// the next load: a skin not owned, drawn among them, is won; with none left the price is given back.
// Returns whether a draw was left.
bool finishPaidDraw(Preferences& prefs, std::span<const std::string> catalogue, Random& random, Log& log);

class Destroyroulette : public ComponentOf<Destroyroulette> {
  public:
    tirage* tirage_ = nullptr; // the roulette to refill (`tirage`)
    void onTriggerEnter(Collider& other) override;
    void references(References& r) override { r(TESSARO_REF(tirage_)); }
};

} // namespace tessaro
