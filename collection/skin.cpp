/*
 * Keeps the shop's state and the cube's worn look. Ownership and the worn index live in the
 * preferences, and one index ties together a template in Skin1, its rarity in skin_commun and its
 * grid slot. start empties the slots and dresses the cube; affichage fills the grid and lets
 * update react. A pointer, touch or key then leads through changeSkin to wear, and select raises
 * the matching grid copy, until RemoveBloc takes the grid down after a delay. Cube_Presentation
 * spins and raises a single copy, while affichageCube rebuilds the menu preview from the saved
 * index.
 */
#include "collection/skin.hpp"

#include "collection/skin_catalogue.hpp"
#include "collection/tirage.hpp"
#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "platform/key_bindings.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/ui/ui_layout.hpp"
#include "shell/gestion_hud.hpp"

namespace tessaro {

namespace {
constexpr float kPickDistance = 1000; // the pointer's rays reach across the whole shop view
constexpr int kPageSize = 24;         // catalogue entries from this index on form the grid's second page
} // namespace

void Skin::references(References& r) {
    r(TESSARO_REF(Player));
    r(TESSARO_REF(Skin1));
    r(TESSARO_REF(PrésentationSkin), Need::Optional); // made by the grid
    r(TESSARO_REF(RepèreSkin));
    r(TESSARO_REF(Roulette));
    r(TESSARO_REF(Launch));
    r(TESSARO_REF(Locker));
    r(TESSARO_REF(BuySkinButton));
    r(TESSARO_REF(BuySkinPrice));
    r(TESSARO_REF(Coins));
    r(TESSARO_REF(repereSkin));
    r(TESSARO_REF(droite));
    r(TESSARO_REF(gauche));
    r(TESSARO_REF(gestionAnimaiton));
    r(TESSARO_REF(_AffichageCube));
    r(TESSARO_REF(tirage_));
    r(TESSARO_REF(rbSkin));
    r(TESSARO_REF(mainCamera));
    r(TESSARO_REF(LastSkin), Need::Optional); // the worn copy
}

std::vector<std::string> Skin::catalogueNames() const {
    std::vector<std::string> names;
    // A null entry gives an empty name rather than being dropped, so position i here is still
    // catalogue index i.
    for (GameObject* o : Skin1)
        names.push_back(o ? o->name() : std::string());
    return names;
}

bool Skin::owned(size_t index) const {
    if (index >= Skin1.size() || !Skin1[index])
        return false;
    const Preferences& prefs = runtime().prefs();
    // The template's name is itself the saved key, so renaming a template loses its ownership.
    const std::string& key = Skin1[index]->name();
    return prefs.hasKey(key) && prefs.getInt(key) != 0;
}

size_t Skin::ownedCount() const {
    size_t n = 0;
    for (size_t i = 0; i < Skin1.size(); ++i)
        n += owned(i) ? 1 : 0;
    return n;
}

int32_t Skin::drawPrice() const {
    const std::vector<int32_t> none;
    return priceAt(tirage_ ? tirage_->skinPrix : none, runtime().prefs().getInt(keys::SkinPrix));
}

// ---------------------------------------------------------------- scene start and menu refresh

void Skin::start() {
    checkif();
    runtime().prefs().setInt(keys::Rouge, 1);
    PrésentationSkin.assign(Skin1.size(), nullptr);
    SetLastSkin();
}

void Skin::SetLastSkin() {
    int saved = runtime().prefs().getInt(keys::Skin);
    if (saved < 0 || static_cast<size_t>(saved) >= Skin1.size() || !Skin1[static_cast<size_t>(saved)]) {
        // A hand-edited store or an older, longer catalogue: the free skin rather than no cube at all.
        runtime().log().warning(LogLine() << "Saved skin " << saved << " is not in the catalogue of "
                                          << static_cast<int64_t>(Skin1.size()) << " skins: wearing 0");
        saved = 0;
    }
    // This also saves the index again, so a fallback to 0 replaces the bad value in the store.
    changeSkin(saved);
}

void Skin::checkif() {
    Runtime& rt = runtime();
    const Preferences& prefs = rt.prefs();
    const int64_t coin = prefs.getInt(keys::Coin);
    setNumber(Coins, coin);
    // The loop stops at the first skin not owned, and a null entry counts as not owned. An empty
    // catalogue leaves this true, which keeps the buy button off.
    bool allOwned = true;
    for (GameObject* t : Skin1) {
        int32_t v = t ? prefs.getInt(t->name()) : 0;
        rt.log().debug([&](LogLine& l) { l << v; });
        if (v == 0) {
            allOwned = false;
            break;
        }
    }
    const int64_t price = drawPrice();
    setNumber(BuySkinPrice, price);
    // A wallet equal to the price is enough; with the whole catalogue owned there is nothing left
    // to draw, whatever the wallet holds.
    bool affordable = coin >= price && !allOwned;
    if (BuySkinButton)
        BuySkinButton->interactable = affordable;
    if (affordable && gestionAnimaiton)
        gestionAnimaiton->BuySkinAnimation(true);
    if (prefs.getInt(keys::NewSkin) == 1 && gestionAnimaiton)
        gestionAnimaiton->SkinAnimation(true);
    // The upgrade prices, in 64 bits: a level saved out of reason must not wrap around.
    const int64_t gemmes = prefs.getInt(keys::GemmesM), duration = prefs.getInt(keys::SlowMotionDuration),
                  strength = prefs.getInt(keys::SlowMotionStreght);
    // One affordable upgrade is enough: at levels 3, 4 and 2 the prices are 7500, 2000 and 3000,
    // so 2000 coins already start the animation.
    if ((gemmes * 2500 <= coin || duration * 500 <= coin || strength * 1500 <= coin) && gestionAnimaiton)
        gestionAnimaiton->UpgradesAnimation(true);
}

// ---------------------------------------------------------------- the grid

void Skin::affichage() {
    Runtime& rt = runtime();
    Preferences& prefs = rt.prefs();
    if (prefs.getInt(keys::NewSkin) == 1)
        prefs.setInt(keys::NewSkin, 0);
    // A grid still standing (its removal was pending, or it was never asked for) goes first: its copies
    // would otherwise lose their slots and stay for good.
    if (removal_) {
        // Left running, the delayed sequence would call Destroyer on the grid built below.
        stopSequence(removal_);
        removal_ = 0;
    }
    Destroyer();
    isActivate = true;
    setActive(RepèreSkin, true);
    PrésentationSkin.resize(Skin1.size(), nullptr);
    // One cursor per rarity, each the place of its next copy, so the three groups fill
    // independently whatever the catalogue's order.
    Vec3 legendary{-4, 6, 0}, rare{-4, 1, 0}, common{-4, -4, 0};
    for (size_t i = 0; i < Skin1.size(); ++i) {
        if (i == kPageSize) {
            legendary = {7, 6, 0};
            rare = {7, 1, 0};
            common = {7, -4, 0};
        }
        GameObject* tmpl = Skin1[i];
        const bool isOwned = owned(i);
        const std::string_view rarityText = i < skin_commun.size() ? std::string_view(skin_commun[i]) : "";
        std::optional<Rarity> rarity = rarityOf(rarityText);
        // A skipped entry keeps a null slot and does not move a cursor, so it leaves no gap in the
        // grid, and wearNextOwned passes over it. A missing Locker only stops the entries that are
        // not owned.
        if (!rarity || !tmpl || !RepèreSkin || (!isOwned && !Locker)) {
            if (isOwned)
                rt.log().error("Il y a eu une erreur avec les skins et leur présentation");
            else
                rt.log().error(LogLine() << "Il y a un problème avec les noms des skins !  " << rarityText);
            continue;
        }
        Vec3& cursor = *rarity == Rarity::Legendary ? legendary : (*rarity == Rarity::Rare ? rare : common);
        GameObject& copy = scene().instantiate(isOwned ? *tmpl : *Locker, RepèreSkin);
        copy.transform().setLocalPosition(cursor);
        if (!isOwned)
            copy.transform().setRotation(Quat::euler({0, 90, 0}));
        // Position, eye and slot all have to be set before isSelected is called below: it finds
        // the copy through its slot, then reads the position and the eye to raise it.
        copy.addComponent<Cube_Presentation>().eye = gridEye;
        PrésentationSkin[i] = &copy;
        if (isOwned)
            isSelected(static_cast<int>(i));
        // Rows on the first page hold four copies, at x -4, -1.5, 1 and 3.5, then drop by 2. On
        // the second page the common row wraps after 14.5, while the other two run on to the
        // right. Exact comparison works because these halves have exact float values; another step
        // or start could miss the test.
        if (cursor.x == 3.5f)
            cursor = {-4, cursor.y - 2, cursor.z};
        else if (&cursor == &common && cursor.x == 14.5f)
            cursor = {7, cursor.y - 2, cursor.z};
        else
            cursor.x += 2.5f;
        if (isOwned && *rarity == Rarity::Legendary)
            copy.transform().setRotation(Quat::euler({0, 90, 0}));
    }
}

void Skin::affichagePourcentage() {
    Destroyer();
    affichage();
}

void Skin::RemoveBloc() {
    // update stops reacting at once, although the copies stay up for another 1.05 s.
    isActivate = false;
    // A repeated call starts the wait again instead of leaving two removals pending.
    if (removal_)
        stopSequence(removal_);
    removal_ = startSequence(NewEnumerator());
}

Sequence Skin::NewEnumerator() {
    co_await WaitGameSeconds{1.05f};
    // Cleared once the wait is over, so a later affichage does not try to stop a sequence that is
    // already ending.
    removal_ = 0;
    Destroyer();
}

void Skin::Destroyer() {
    // Taken by reference so that the slots themselves become null: a second call finds nothing to
    // destroy, and the vector keeps its size.
    for (GameObject*& slot : PrésentationSkin) {
        if (slot)
            scene().destroy(*slot);
        slot = nullptr;
    }
}

void Skin::isSelected(int number) {
    // affichage calls this for each owned entry it places; only the worn one gets past the test.
    if (number != worn_ || number < 0 || static_cast<size_t>(number) >= PrésentationSkin.size())
        return;
    if (GameObject* o = PrésentationSkin[static_cast<size_t>(number)])
        if (auto* p = o->getComponent<Cube_Presentation>())
            p->isSelected();
}

void Skin::select(GameObject& hit) {
    // Lowering the others first keeps at most one grid copy raised. Those already at rest ignore
    // the call.
    for (GameObject* slot : PrésentationSkin)
        if (slot)
            if (auto* p = slot->getComponent<Cube_Presentation>())
                p->isNotSelected();
    if (auto* p = hit.getComponent<Cube_Presentation>())
        p->isSelected();
}

// ---------------------------------------------------------------- pointer, touches, drag, arrows

void Skin::pick(Vec2 screenPoint, bool fromTouch) {
    Runtime& rt = runtime();
    const Input& input = rt.input();
    const float w = static_cast<float>(input.screenWidth()), h = static_cast<float>(input.screenHeight());
    // A press on the shop's controls, or a point over its panels, is the interface's, not the grid's.
    if (interfaceCovers(scene(), screenPoint, w, h))
        return;
    // mainCamera must be set here: update tests it before calling pick.
    Ray ray = screenPointToRay(*mainCamera, screenPoint, w, h);
    std::optional<RaycastHit> hit = scene().physics().raycast(ray.origin, ray.direction, kPickDistance);
    if (!hit || !hit->collider)
        return;
    GameObject& o = hit->collider->gameObject();
    if (o.tag() != names::tag::Skin)
        return;
    // Grid copies carry a suffix after the template's name, and the catalogue is searched by the
    // bare name.
    std::string_view name = withoutCopySuffix(o.name());
    if (fromTouch)
        rt.log().debug([&](LogLine& l) { l << "Le nom du skin sélectionner est : " << name; });
    std::optional<int> index = catalogueIndex(Skin1, name);
    if (!index)
        return; // a locked block, or anything else that is not a catalogue copy
    // Resting on the skin already worn changes nothing: no new copy every frame the pointer stays there.
    if (*index != worn_ || !LastSkin)
        changeSkin(*index);
    // Done even when the skin was already worn, so its grid copy is raised in that case too.
    select(o);
}

void Skin::wearNextOwned(int step) {
    const int size = static_cast<int>(Skin1.size());
    int i = worn_;
    for (int tried = 0; tried < size; ++tried) {
        // Adding size keeps the index from going negative: with 30 skins, stepping back from 0
        // gives 29. After size tries the walk is back at the worn skin.
        i = (i + step + size) % size;
        if (!owned(static_cast<size_t>(i)) || static_cast<size_t>(i) >= PrésentationSkin.size() ||
            !PrésentationSkin[static_cast<size_t>(i)])
            continue;
        if (i == worn_)
            return; // the only skin owned
        changeSkin(i);
        select(*PrésentationSkin[static_cast<size_t>(i)]);
        // The grid glides to the page that shows it.
        if (i >= kPageSize && !moveRight)
            MoveToRight();
        else if (i < kPageSize && moveRight)
            MoveToleft();
        return;
    }
}

void Skin::update() {
    if (!isActivate)
        return;
    const Input& input = runtime().input();
    if (mainCamera) {
        // After a key chose a skin, a pointer left where it was does not take the choice back.
        if (keyChoice_ && input.mousePosition() != keyChoiceMouse_)
            keyChoice_ = false;
        // A phone's pointer is where the last finger was; a desktop mouse hovers, and passing over the grid
        // on the way to BACK must not dress the cube. Its presses are fingers, picked just below.
        if (!keyChoice_ && !input.pointerOver())
            pick(input.mousePosition(), false);
        for (int i = 0; i < input.touchCount(); ++i)
            pick(input.getTouch(i).position, true);
    }
    // The keys' way to what a tap on a skin does: the previous or next owned skin is worn.
    const int step =
        input.getKeyDown(control::SkinNext) ? 1 : (input.getKeyDown(control::SkinPrevious) ? -1 : 0);
    // Handled after the pointer and touches, so a key pressed in the same frame has the last word.
    // The mouse position kept here is what later frames compare with to let hovering choose again.
    if (step != 0 && !Skin1.empty()) {
        wearNextOwned(step);
        keyChoice_ = true;
        keyChoiceMouse_ = input.mousePosition();
    }
    // A drag of 12 pixels pushes with a force of 60 along x, and the grid can go on sliding after
    // the finger stops.
    if (std::optional<Vec2> drag = firstTouchDrag(input, lastTouch); drag && rbSkin)
        rbSkin->addForce({drag->x * 5.f, 0, 0}, ForceMode::Force);
    if (!RepèreSkin)
        return;
    Transform& anchor = RepèreSkin->transform();
    Vec3 p = anchor.localPosition();
    // The grid's local x is held between -21 and -9.7. The velocity is zeroed as well, since the
    // body would otherwise keep pushing against the limit.
    if (p.x < -21.f || p.x > -9.7f) {
        anchor.setLocalPosition({p.x < -21.f ? -21.f : -9.7f, p.y, p.z});
        if (rbSkin)
            rbSkin->setVelocity({0, 0, 0});
    }
}

void Skin::MoveToRight() {
    // The two flags are kept opposite. fixedUpdate glides by them, and wearNextOwned reads
    // moveRight as the page in view.
    moveRight = true;
    moveLeft = false;
    setActive(droite, false);
    setActive(gauche, true);
}

void Skin::MoveToleft() {
    moveRight = false;
    moveLeft = true;
    setActive(droite, true);
    setActive(gauche, false);
}

void Skin::fixedUpdate() {
    // repereSkin, spelled without the accent, is a separate member from the RepèreSkin that update
    // limits, and it is moved here by its world position.
    if (!repereSkin)
        return;
    Transform& t = repereSkin->transform();
    Vec3 p = t.position();
    // Going right lowers x by 0.05 a step until it is just under -21, about 226 steps from -9.7;
    // going left raises it until it passes -9.78. The flags stay set afterwards, so the glide
    // resumes if x is moved back from that end.
    if (moveRight && p.x >= -21.f)
        t.setPosition({p.x - 0.05f, p.y, p.z});
    else if (p.x <= -9.78f && moveLeft)
        t.setPosition({p.x + 0.05f, p.y, p.z});
}

// ---------------------------------------------------------------- wearing

void Skin::wear(GameObject& copy, int index) {
    if (LastSkin)
        scene().destroy(*LastSkin);
    LastSkin = &copy;
    // ChangeSkin passes -1 when the name is not in the catalogue; no grid copy then counts as the
    // worn one.
    worn_ = index;
    // The cube's own look would show through the skin's faces; the skin casts the cube's shadow instead.
    if (Player)
        if (auto* own = Player->getComponent<MeshRenderer>())
            own->setEnabled(false);
    if (auto* look = copy.getComponent<MeshRenderer>())
        look->castsShadow = true;
}

void Skin::changeSkin(int color) {
    // Tested before anything is built, so a refused index leaves the current look and the saved
    // one as they were.
    if (color < 0 || static_cast<size_t>(color) >= Skin1.size() || !Skin1[static_cast<size_t>(color)] ||
        !Player) {
        runtime().log().warning(LogLine() << "No skin " << color << " in the catalogue to wear");
        return;
    }
    wear(lookOnlyCopy(*Skin1[static_cast<size_t>(color)], *Player), color);
    // Saved before the preview is refreshed, because ChangementSkin reads the index back from the
    // preferences.
    runtime().prefs().setInt(keys::Skin, color);
    if (_AffichageCube)
        _AffichageCube->ChangementSkin();
}

void Skin::ChangeSkin(GameObject* skin) {
    if (!skin || !Player)
        return;
    GameObject& copy = lookOnlyCopy(*skin, *Player);
    // The copy's scale is forced to 1 here, which changeSkin does not do.
    copy.transform().setLocalScale({1, 1, 1});
    Runtime& rt = runtime();
    std::string_view name = withoutCopySuffix(skin->name());
    int index = -1;
    for (size_t i = 0; i < Skin1.size(); ++i) {
        const std::string_view ref = Skin1[i] ? std::string_view(Skin1[i]->name()) : std::string_view();
        rt.log().debug([&](LogLine& l) {
            l << "Le nom de l'objet donnée est " << skin->name() << "et la référence est :" << ref;
        });
        // Copies and templates both match, as the suffix was cut from the name. The search does
        // not stop at a match, so of two entries with the same name the later one is saved.
        // Without a match the skin is worn but the saved index stays.
        if (!ref.empty() && ref == name) {
            rt.prefs().setInt(keys::Skin, static_cast<int32_t>(i));
            index = static_cast<int>(i);
        }
    }
    wear(copy, index);
    // The menu's preview shows the new skin too.
    if (_AffichageCube)
        _AffichageCube->ChangementSkin();
}

void Skin::Roullette() {
    setActive(Roulette, true);
    setActive(Launch, true);
}

void Skin::GetAllSkin() {
    Preferences& prefs = runtime().prefs();
    // Only the saved flags change; the grid and the buy button follow at the next affichage and
    // checkif.
    for (GameObject* t : Skin1)
        if (t)
            prefs.setInt(t->name(), 1);
}

void Skin::resetPlayerPref() {
    // Only the tutorial's key is removed; skins, gems and upgrades stay.
    runtime().prefs().deleteKey(keys::Tutoriel);
}

void Skin::ResetSkin() {
    Preferences& prefs = runtime().prefs();
    // owned treats a 0 like a missing key, so zeroing is enough to take a skin away.
    for (std::string_view key : keys::ResetSkins)
        prefs.setInt(key, 0);
}

// ---------------------------------------------------------------- Cube_Presentation

void Cube_Presentation::update() {
    // Set by the reward's presentation when a finger takes over the turning.
    if (isChangement)
        return;
    float s = defaultrotationSpeed * runtime().time().deltaTime();
    // Both turns are local, so the second one is about a z axis already tilted by the first, which
    // makes the copy tumble. Scaling by the frame time keeps the pace the same at any frame rate.
    transform().rotateLocal({-s, 0, 0});
    transform().rotateLocal({0, 0, s});
}

void Cube_Presentation::isSelected() {
    // Without this guard a second call would store the raised height as the resting one and shift
    // the copy again.
    if (isSelect)
        return;
    defaultrotationSpeed = static_cast<float>(CruisingRotationSpeed);
    Vec3 p = transform().localPosition();
    restY_ = p.y;
    float y = p.y;
    // Finds the height at which the line from copy to eye crosses z = -2, so the copy comes nearer
    // without seeming to move up or down. With the copy at y 6, z 0 and the eye at y 1, z -10, it
    // is 6 + (1 - 6) * 2 / 10 = 5. The tests keep the divisor positive and that plane in front of
    // the eye.
    if (eye && eye->z < -2 && p.z > eye->z) // towards the eye along its line of sight, seen in height
        y = p.y + (eye->y - p.y) * (p.z + 2) / (p.z - eye->z);
    transform().setLocalPosition({p.x, y, -2});
    isSelect = true;
}

void Cube_Presentation::isNotSelected() {
    if (!isSelect)
        return;
    defaultrotationSpeed = static_cast<float>(isNotSelectedSpeed);
    Vec3 p = transform().localPosition();
    // Without an eye the height was not changed on selection, so the current one is kept; with
    // one, the stored resting height comes back.
    transform().setLocalPosition({p.x, eye ? restY_ : p.y, 0});
    isSelect = false;
}

// ---------------------------------------------------------------- affichageCube

void affichageCube::references(References& r) {
    r(TESSARO_REF(skin));
    r(TESSARO_REF(lastSkin), Need::Optional); // the preview copy
}

void affichageCube::awake() {
    ChangementSkin();
}

void affichageCube::update() {
    // At 20 a second, a frame of 0.05 s turns the preview by 1 on each axis.
    float a = 20.f * runtime().time().deltaTime();
    transform().rotateLocal({a, a, a});
}

void affichageCube::ChangementSkin() {
    if (lastSkin)
        scene().destroy(*lastSkin);
    // Cleared before the early return, so no pointer to the destroyed copy remains when there is
    // nothing to show.
    lastSkin = nullptr;
    if (!skin || skin->Skin1.empty())
        return;
    int saved = runtime().prefs().getInt(keys::Skin);
    // A saved index outside the catalogue previews entry 0 without correcting the store;
    // SetLastSkin does that.
    size_t i = saved >= 0 && static_cast<size_t>(saved) < skin->Skin1.size() ? static_cast<size_t>(saved) : 0;
    if (GameObject* tmpl = skin->Skin1[i])
        lastSkin = &lookOnlyCopy(*tmpl, gameObject());
}

} // namespace tessaro
