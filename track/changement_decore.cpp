/*
 * Recolours shared materials, camera and sky texts from one theme entry, then exchanges the
 * obstacle and gem copies held by the two pools. Start builds the per-theme copy lists first and
 * applies the saved theme second, because an exchange does nothing while those lists are empty.
 * The saved preferences hold the current theme, the wallet and the ownership flags, so buying, the
 * decor screen and the menu nudges all read the same values. Each pool has its own record of which
 * theme it currently holds, and that record decides where outgoing copies are stored.
 */
#include "track/changement_decore.hpp"

#include <charconv>
#include <iterator>

#include "foundations/saturating.hpp"
#include "platform/render.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/ui/widgets.hpp"
#include "shell/gestion_hud.hpp"
#include "track/object_pooler.hpp"

namespace tessaro {

namespace {
// A material left unset is skipped, so a scene may wire only some of them.
void setColour(Material* m, Color c) {
    if (m)
        m->color = c;
}
} // namespace

void Changement_decore::references(References& r) {
    r(TESSARO_REF(Buy10k));
    r(TESSARO_REF(Buy100k));
    r(TESSARO_REF(set10k));
    r(TESSARO_REF(set100k));
    r(TESSARO_REF(Buy40k));
    r(TESSARO_REF(set40k));
    r(TESSARO_REF(Gemme));
    r(TESSARO_REF(Ground));
    r(TESSARO_REF(BordureD));
    r(TESSARO_REF(Batiment));
    r(TESSARO_REF(Obsacle));
    r(TESSARO_REF(UnderGround));
    r(TESSARO_REF(CameraComp));
    r(TESSARO_REF(Emeraude));
    r(TESSARO_REF(SpawnEmeraude));
    r(TESSARO_REF(SpawnObstable));
    r(TESSARO_REF(_GestionAnimation));
    r(TESSARO_REF(imageDecorHUD));
    // Each theme carries its own two template pointers, so they are registered with the theme's
    // index to tell the entries apart.
    for (size_t i = 0; i < colorDécor.size(); ++i) {
        r.entry(colorDécor[i].Obstacle, "colorDécor.Obstacle", i);
        r.entry(colorDécor[i].G_emeraude, "colorDécor.G_emeraude", i);
    }
    r(TESSARO_REF(Scenery1));
    r(TESSARO_REF(Scenery2));
    r(TESSARO_REF(Scenery2Large));
    r(TESSARO_REF(skyTexts));
}

void Changement_decore::start() {
    prepareCopies(SpawnObstable, obstacles_, &ColorDécor::Obstacle);
    prepareCopies(SpawnEmeraude, gems_, &ColorDécor::G_emeraude);
    Preferences& prefs = runtime().prefs();
    int id = prefs.getInt(keys::decor, 0);
    if (id < 0 || static_cast<size_t>(id) >= colorDécor.size()) {
        runtime().log().warning(LogLine() << "The saved decor " << id << " does not exist: decor 0 instead");
        id = 0;
    }
    // Applying also saves the id, so a bad saved value is replaced by 0. With an empty theme array
    // even 0 is refused there and nothing changes.
    ChangeDécorMaterial(id);
}

void Changement_decore::ChangeDécorMaterial(int id) {
    if (id < 0 || static_cast<size_t>(id) >= colorDécor.size()) {
        runtime().log().warning(LogLine() << "Decor " << id << " does not exist: the decor stays as it is");
        return;
    }
    // Saved only after the range check, so a refused id never overwrites the stored one.
    runtime().prefs().setInt(keys::decor, id);
    const ColorDécor& theme = colorDécor[static_cast<size_t>(id)];
    setColour(Emeraude, theme.Emeraude);
    setColour(Ground, theme.groundMaterial);
    setColour(Obsacle, theme.ObstacleMaterial);
    setColour(Batiment, theme.Batiment);
    setColour(BordureD, theme.Bordure);
    setColour(UnderGround, theme.UnderGround);
    if (CameraComp) {
        CameraComp->backgroundColor = theme.skyColor;
        CameraComp->fogColor = theme.fogColor;
        CameraComp->fogStart = theme.fogStart;
        CameraComp->fogEnd = theme.fogEnd;
    }
    setColour(Scenery1, theme.scenery1);
    setColour(Scenery2, theme.scenery2);
    setColour(Scenery2Large, theme.scenery2Large);
    for (Text* t : skyTexts)
        if (t)
            t->color = theme.hudInk;
    swapCopies(SpawnObstable, obstacles_, id, theme.Obstacle, true);
    swapCopies(SpawnEmeraude, gems_, id, theme.G_emeraude, false);
    if (imageDecorHUD) {
        imageDecorHUD->picture = theme.spriteDecor;
        imageDecorHUD->color = theme.Emeraude; // the pictures are white shapes, tinted like the theme's gems
    }
}

// Nothing is saved and the fog keeps its colour; the next theme applied sets the background again.
void Changement_decore::ChangeSkyColor(Color color) {
    if (CameraComp)
        CameraComp->backgroundColor = color;
}

// An owned theme is applied, while a fresh purchase only pays, records and refreshes the screen:
// applying it takes a second call.
void Changement_decore::buy(const PaidDecor& decor) {
    Preferences& prefs = runtime().prefs();
    if (prefs.getInt(decor.ownedKey) == 1) {
        ChangeDécorMaterial(decor.id);
        return;
    }
    // The comparison is strict: for a price of 10000, a wallet of 10000 is refused and one of
    // 10001 is left with 1.
    if (prefs.getInt(keys::Coin) <= decor.price)
        return;
    addToSavedInt(prefs, keys::Coin, -decor.price); // more than the price: stays above 0
    prefs.setInt(decor.ownedKey, 1);
    ++purchases_;
    lastPurchase_ = {decor.id, decor.price};
    affichage();
}

void Changement_decore::affichage() {
    Preferences& prefs = runtime().prefs();
    setNumber(Gemme, prefs.getInt(keys::Coin));
    // Rows must keep the order of kPaidDecors, since both are read with the same index: row 1 is
    // theme 2, row 2 is theme 3.
    GameObject* controls[][2] = {{Buy10k, set10k}, {Buy100k, set100k}, {Buy40k, set40k}};
    for (size_t i = 0; i < std::size(kPaidDecors); ++i) {
        if (prefs.getInt(kPaidDecors[i].ownedKey) != 1)
            continue;
        setActive(controls[i][0], false);
        setActive(controls[i][1], true);
    }
}

void Changement_decore::Checkif() {
    Preferences& prefs = runtime().prefs();
    if (!_GestionAnimation)
        return;
    // Independent of the theme nudge below: one call can trigger both.
    if (prefs.getInt(keys::scoardboarduse) == 0 && prefs.getInt(keys::nbrParties) >= 10)
        _GestionAnimation->ScoreBoardAnimation(true);
    int wallet = prefs.getInt(keys::Coin);
    // Uses the same strict test as buying, so the nudge appears only when a purchase would go
    // through. One affordable theme is enough, hence the break.
    for (const PaidDecor& d : kPaidDecors)
        if (prefs.getInt(d.ownedKey) != 1 && wallet > d.price) {
            _GestionAnimation->DecorAnimation(true);
            break;
        }
}

// ---------------------------------------------------------------- the pools' copies

void Changement_decore::prepareCopies(ObjectPooler* pool, Copies& copies, GameObject* ColorDécor::*tmpl) {
    // Leaves the lists empty when the pool has no objects yet, which makes later swaps for it
    // return early.
    if (!pool || !pool->pooledObjects)
        return;
    const size_t n = pool->pooledObjects->size();
    GameObject* poolTemplate = pool->itemsToPool.empty() ? nullptr : pool->itemsToPool.front().objectToPool;
    copies.byTheme.assign(colorDécor.size(), {});
    copies.inPool = -1;
    // Finds the theme the pool was filled from by comparing template pointers; the first match
    // wins. Without a match the index stays -1 and ownCopies gets the slots for the pool's initial
    // objects.
    for (size_t t = 0; t < colorDécor.size(); ++t)
        if (copies.inPool < 0 && colorDécor[t].*tmpl == poolTemplate)
            copies.inPool = static_cast<int>(t);
    copies.ownCopies.assign(copies.inPool < 0 ? n : 0, nullptr);
    // With 4 themes, a pool of 3 objects and theme 0 already in it, theme 0 gets 3 empty slots and
    // the other three themes get 3 copies each, 9 new objects in all.
    for (size_t t = 0; t < colorDécor.size(); ++t) {
        std::vector<GameObject*>& list = copies.byTheme[t];
        GameObject* source = colorDécor[t].*tmpl;
        if (static_cast<int>(t) == copies.inPool || !source) {
            list.assign(n, nullptr); // the slots that take the pool's copies when they leave
            continue;
        }
        list.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            GameObject& copy = scene().instantiate(*source, nullptr, false);
            copy.setParent(&pool->gameObject(), true);
            list.push_back(&copy);
        }
    }
}

void Changement_decore::swapCopies(ObjectPooler* pool, Copies& copies, int id, GameObject* tmpl,
                                   bool obstacle) {
    if (!pool || !pool->pooledObjects || static_cast<size_t>(id) >= copies.byTheme.size())
        return;
    ObjectPooler::PooledList& list = *pool->pooledObjects;
    // The pool already holds this theme, as it can on the first application at start, so nothing
    // is exchanged. Obstacles still need the scale that the loop below would have given them.
    if (copies.inPool == id) {
        if (obstacle)
            for (GameObject* copy : list)
                if (copy)
                    copy->transform().setLocalScale({2, 2, 2});
        return;
    }
    // Returning before inPool changes keeps the record true: the copies still in the pool belong
    // to the earlier theme, and the next swap stores them under it.
    if (!tmpl) {
        runtime().log().warning(LogLine() << "Decor " << id << " has no template for the pool "
                                          << pool->gameObject().name() << ": its copies stay");
        return;
    }
    std::vector<GameObject*>& incoming = copies.byTheme[static_cast<size_t>(id)];
    // Never the same list as incoming, because the case of equal ids has returned above.
    std::vector<GameObject*>& outgoing =
        copies.inPool >= 0 ? copies.byTheme[static_cast<size_t>(copies.inPool)] : copies.ownCopies;
    // A pool that grew since the copies were made (one allowed to expand) needs a few more.
    if (incoming.size() < list.size() || outgoing.size() < list.size()) {
        runtime().log().warning(LogLine() << "The pool " << pool->gameObject().name()
                                          << " grew: copies are made for the decor");
        // Added slots are null, and the loop fills a null incoming slot by instantiating the
        // template. Both lists need the pool's length because one index addresses all three.
        incoming.resize(list.size(), nullptr);
        outgoing.resize(list.size(), nullptr);
    }
    // Later growth of the pool copies the theme's template.
    if (!pool->itemsToPool.empty())
        pool->itemsToPool.front().objectToPool = tmpl;
    for (size_t i = 0; i < list.size(); ++i) {
        GameObject* old = list[i];
        GameObject* copy = incoming[i];
        if (!copy) {
            copy = &scene().instantiate(*tmpl, nullptr, false);
            copy->setParent(&pool->gameObject(), true);
        }
        // An empty or destroyed slot still receives a copy, but at the origin and inactive.
        bool live = old && !old->destroyed();
        Vec3 at = live ? old->transform().position() : Vec3{};
        // The new copy takes the place and the state of the one it replaces: placed pieces stay in view
        // with the new look, pieces never placed (still at the origin) stay out of play.
        bool active = live && old->activeSelf();
        // The active state had to be read before this call, which clears it.
        if (live)
            old->setActive(false);
        // Position and scale are set before activation, so the copy does not appear first at the
        // place it had when it last left the pool.
        copy->transform().setPosition(at);
        // Obstacles get a fixed scale of 2 whatever their template says; gems take their
        // template's scale.
        copy->transform().setLocalScale(obstacle ? Vec3{2, 2, 2} : tmpl->transform().localScale());
        copy->setActive(active && !(at == Vec3{}));
        list[i] = copy;
        // The old object is kept for the return of its theme. A destroyed one is stored as null,
        // so that a later swap makes a replacement.
        outgoing[i] = live ? old : nullptr;
        // The copy now belongs to the pool alone; its emptied slot is refilled when this theme
        // leaves.
        incoming[i] = nullptr;
    }
    // From here on -1 no longer occurs for this pool, so copies that matched no theme stay in
    // ownCopies and are not swapped back in.
    copies.inPool = id;
}

} // namespace tessaro
