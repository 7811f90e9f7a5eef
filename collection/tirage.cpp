#include "collection/tirage.hpp"

#include <algorithm>
#include <limits>

#include "collection/new_cube_reompense.hpp"
#include "collection/skin.hpp"
#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "foundations/saturating.hpp"
#include "platform/runtime/runtime.hpp"

namespace tessaro {

namespace {
constexpr float kCameraRay = 500;
constexpr int kStartBlocks = 8;
constexpr int kBurstGems = 15;
} // namespace

void tirage::references(References& r) {
    r(TESSARO_REF(Cam_));
    r(TESSARO_REF(Launch));
    r(TESSARO_REF(prix));
    r(TESSARO_REF(coins));
    r(TESSARO_REF(skin));
    r(TESSARO_REF(newCubeRéompense));
    r(TESSARO_REF(rb));
    r(TESSARO_REF(Back));
    r(TESSARO_REF(Emeraude2D));
    r(TESSARO_REF(HUD_Roulette));
    r(TESSARO_REF(source), Need::Optional); // a silent strip
    r(TESSARO_REF(Skin1), Need::Optional);  // taken from the catalogue at start
}

void tirage::start() {
    if (skin)
        Skin1 = skin->Skin1;
    for (int i = 0; i < kStartBlocks; ++i)
        newBloc();
    setNumber(prix, priceAt(skinPrix, runtime().prefs().getInt(keys::SkinPrix)));
}

// Null entries are skipped, so true means newBloc's redraw loop has at least one entry it can stop
// on. A skin is owned when 1 is saved under its template's name.
bool tirage::anyToWin() const {
    const Preferences& prefs = runtime().prefs();
    // Before the roulette first shows, its own list is not taken yet.
    const std::vector<GameObject*>& catalogue = Skin1.empty() && skin ? skin->Skin1 : Skin1;
    for (GameObject* t : catalogue)
        if (t && prefs.getInt(t->name()) != 1)
            return true;
    return false;
}

void tirage::newBloc() {
    if (Skin1.empty())
        return;
    Vec3 p = lastPosition - Vec3{0, 0, 2};
    Random& random = runtime().random();
    const Preferences& prefs = runtime().prefs();
    const int32_t n = static_cast<int32_t>(Skin1.size());
    int32_t c = random.range(0, n);
    // Once every skin is owned, any of them will do: the draw would never end otherwise.
    if (anyToWin())
        while (!Skin1[static_cast<size_t>(c)] || prefs.getInt(Skin1[static_cast<size_t>(c)]->name()) == 1)
            c = random.range(0, n);
    // Null only when nothing is left to win; returning before lastPosition moves leaves no gap in
    // the strip.
    GameObject* tmpl = Skin1[static_cast<size_t>(c)];
    if (!tmpl)
        return;
    GameObject& block = scene().instantiate(*tmpl, &gameObject());
    block.transform().setLocalPosition(p);
    block.transform().rotateLocal({0, -180, 0});
    lastPosition = p;
}

void tirage::affichageRoullette() {
    for (int i = 0; i < kStartBlocks; ++i)
        newBloc();
}

int tirage::NewRandomNumber() {
    return runtime().random().range(0, static_cast<int32_t>(skin ? skin->Skin1.size() : Skin1.size()));
}

void tirage::affichaRoullette() {
    if (Launch)
        Launch->gameObject().setActive(true);
    setActive(Back, true);
}

// With the default table and a count of 3 the price is 50: a wallet of 49 is refused, 50 accepted.
// A launch still in its wait does not show in turning(), so StartLaunchingRoulette checks again
// before it takes the price.
bool tirage::canDraw() const {
    const Preferences& prefs = runtime().prefs();
    const int64_t price = priceAt(skinPrix, prefs.getInt(keys::SkinPrix));
    return !turning() && prefs.getInt(keys::Coin) >= price && anyToWin();
}

// ---------------------------------------------------------------- the draw

void tirage::launchRoulette() {
    startSequence(StartLaunchingRoulette());
    float wait = 0;
    // The waits run from 0 to 14 x 0.08 = 1.12 s, so the whole burst is due before the 2 s launch
    // wait ends.
    for (int i = 0; i < kBurstGems; ++i) {
        startSequence(spawnEmeraude(wait));
        wait += 0.08f;
    }
}

Sequence tirage::spawnEmeraude(float wait) {
    co_await WaitGameSeconds{wait};
    if (!Emeraude2D || !HUD_Roulette)
        co_return;
    GameObject& gem = scene().instantiate(*Emeraude2D, &HUD_Roulette->gameObject());
    gem.setActive(true); // the template itself stays hidden
}

Sequence tirage::StartLaunchingRoulette() {
    co_await WaitGameSeconds{2.f};
    Preferences& prefs = runtime().prefs();
    prefs.setInt(keys::NewSkin, 1);
    setActive(Back, false);
    const int32_t price = priceAt(skinPrix, prefs.getInt(keys::SkinPrix));
    // A press made while an earlier one has already paid (both waited their 2 s) must not pay again.
    if (isLaunched || pushed_)
        co_return;
    const int64_t coin = prefs.getInt(keys::Coin);
    if (coin - price < 0)
        co_return;
    prefs.setInt(keys::Coin, static_cast<int32_t>(coin - price));
    pushed_ = true;
    paid_ = price;
    const float force = static_cast<float>(runtime().random().range(2500, 3000));
    if (rb)
        rb->addForce({force, 0, 0}, ForceMode::Force);
    if (source)
        source->play();
    if (Launch)
        Launch->gameObject().setActive(false);
    const int32_t count = prefs.getInt(keys::SkinPrix);
    const int32_t next = count < std::numeric_limits<int32_t>::max() ? count + 1 : count;
    prefs.setInt(keys::SkinPrix, next);
    // Paid, not won yet: a quit or a crash before the strip stops finishes the draw at the next load.
    prefs.setInt(keys::DrawPaid, price);
    setNumber(prix, priceAt(skinPrix, next));
}

void tirage::fixedUpdate() {
    // Dividing by 1.005 each step takes a speed of 50 below 1 in about 785 steps but not to zero,
    // so update makes the final stop.
    if (isLaunched && rb)
        rb->setVelocity(rb->velocity() / 1.005f);
}

void tirage::update() {
    Runtime& rt = runtime();
    Preferences& prefs = rt.prefs();
    if (isLaunched && rb && rb->velocity().x < 1.f && Cam_) {
        const Transform& cam = Cam_->transform();
        hit = scene().physics().raycast(cam.position(), cam.forward(), kCameraRay);
        GameObject* won = hit && hit->collider ? &hit->collider->gameObject() : nullptr;
        if (won && won->tag() == names::tag::Skin) {
            rb->setVelocity({0, 0, 0});
            const std::string_view key = withoutCopySuffix(won->name());
            std::optional<int> index = catalogueIndex(Skin1, key);
            // Only a catalogue name is ever granted: a block of anything else wins nothing.
            if (index)
                prefs.setInt(key, 1);
            prefs.deleteKey(keys::DrawPaid); // in the same frame as the grant: one step in the store
            rt.log().info(LogLine() << "Le nom du cube sur laquelle la roulette est tombée est " << key);
            std::string_view rarity;
            if (skin)
                for (size_t i = 0; i < Skin1.size() && i < skin->skin_commun.size(); ++i)
                    if (Skin1[i] && Skin1[i]->name() == key)
                        rarity = skin->skin_commun[i];
            isLaunched = false;
            pushed_ = false;
            last_ = {index ? *index : -1, paid_};
            ++finished_;
            if (newCubeRéompense)
                newCubeRéompense->newCubeRecompense(won, rarity);
        }
    }
    setNumber(coins, prefs.getInt(keys::Coin));
    if (rb && rb->velocity().x >= 2.f)
        isLaunched = true;
    // A press that could not pay would hide the way back and keep the screen for good: the control only
    // takes presses that can start a paid draw.
    if (Launch)
        Launch->interactable = canDraw();
}

// ---------------------------------------------------------------- a draw left unfinished

bool finishPaidDraw(Preferences& prefs, std::span<const std::string> catalogue, Random& random, Log& log) {
    if (!prefs.hasKey(keys::DrawPaid))
        return false;
    const int32_t price = prefs.getInt(keys::DrawPaid);
    prefs.deleteKey(keys::DrawPaid);
    // The skin the strip would have stopped on: any one not owned, each as likely (as a new block draws).
    std::vector<std::string_view> toWin;
    for (const std::string& name : catalogue)
        if (prefs.getInt(name) == 0)
            toWin.push_back(name);
    if (toWin.empty()) {
        // Every skin was owned by then (given otherwise): the draw is undone, its price back in the wallet.
        addToSavedInt(prefs, keys::Coin, std::max(price, 0));
        if (prefs.getInt(keys::SkinPrix) > 0)
            prefs.setInt(keys::SkinPrix, prefs.getInt(keys::SkinPrix) - 1);
        log.info(LogLine() << "A draw left unfinished had no skin left to win: its " << price
                           << " gems are back in the wallet");
        return true;
    }
    const std::string_view won =
        toWin[static_cast<size_t>(random.range(0, static_cast<int32_t>(toWin.size())))];
    prefs.setInt(won, 1);
    prefs.setInt(keys::NewSkin, 1);
    log.info(LogLine() << "A draw left unfinished is finished: " << won << " is won");
    return true;
}

// ---------------------------------------------------------------- Destroyroulette

void Destroyroulette::onTriggerEnter(Collider& other) {
    GameObject& o = other.gameObject();
    // A block already marked destroyed is ignored, so one block cannot bring in two replacements.
    if (o.tag() != names::tag::Skin || o.destroyed())
        return;
    o.scene().destroy(o);
    if (tirage_)
        tirage_->newBloc();
}

} // namespace tessaro
