/*
 * Adds decorative objects and sounds to a scene whose screens already exist: it searches for the
 * start button, the roulette and the reward components, and skips whichever is absent, so those
 * must be built before this runs. The popup is built once as an inactive template, and each press
 * of the start button clones it. The filming show is added only when the runtime's trailer setting
 * is on.
 */
#include "content/effects.hpp"

#include "collection/new_cube_reompense.hpp"
#include "collection/panel_dayli_recompense.hpp"
#include "collection/skin.hpp"
#include "collection/tirage.hpp"
#include "content/builders.hpp"
#include "content/look.hpp"
#include "foundations/names.hpp"
#include "platform/runtime/runtime.hpp"
#include "run/deplacemennt.hpp"
#include "run/trailer.hpp"
#include "track/changement_decore.hpp"

namespace tessaro::content {

namespace {

// Follows the scene's object order and stops at the first match, or returns null; later matches
// are left untouched.
template <class T> T* first(Scene& s) {
    for (const auto& o : s.objects())
        if (T* c = o->getComponent<T>())
            return c;
    return nullptr;
}

// Each call adds another source to the object, which owns it; the caller only keeps the pointer.
AudioSource* sound(GameObject& o, const char* clip) {
    auto& src = o.addComponent<AudioSource>();
    src.clip = clip;
    return &src;
}

} // namespace

void buildEffects(Scene& s, Changement_decore& decor, Skin& skin, Deplacemennt& p) {
    using namespace names::object;
    // A gem of the decor's colour turning over the start line, on a slowly turning plinth.
    GameObject& plinth = block(s, {.name = MenuGemPlinth,
                                   .position = {2.5f, 0.1f, -3.2f},
                                   .scale = {1.4f, 0.2f, 1.4f},
                                   .material = p.Black,
                                   .collider = false});
    plinth.addComponent<munBehavijour>();
    GameObject& gem = block(s, {.name = MenuGem,
                                .position = {2.5f, 2.2f, -3.2f},
                                .scale = {1.5f, 2.2f, 1.5f},
                                .material = decor.Emeraude,
                                .shape = MeshShape::Diamond,
                                .collider = false});
    gem.addComponent<Presentation>();

    // "GO!" over the track as the start control is pressed; it goes by itself.
    GameObject& go = s.create(GoPopup);
    auto& goText = go.addComponent<TextMesh>();
    goText.text = "GO!";
    goText.color = kAccent;
    goText.outline = kInk; // the orange alone vanished on the sunset theme's sky
    goText.characterSize = 1.6f;
    go.addComponent<insane>();
    go.setActive(false);
    if (Button* play = named<Button>(s, Play)) {
        GameObject* tmpl = &go;
        Deplacemennt* player = &p;
        // The listener keeps raw pointers to the template and the player, so both must outlive the
        // button's use of it.
        play->onClick.add([tmpl, player] {
            GameObject& shown = tmpl->scene().instantiate(*tmpl);
            // Placed relative to the player at the moment of the press: from (0, 1, 0) the copy
            // lands at (9, 3.5, 0).
            shown.transform().setPosition(player->transform().position() + Vec3{9, 2.5f, 0});
            // Only the copy is switched on, so the template stays hidden and ready for the next
            // press.
            shown.setActive(true);
        });
    }

    // The roulette's strip and the rewards have their sounds.
    if (auto* roulette = first<tirage>(s))
        roulette->source = sound(roulette->gameObject(), names::clip::roulette);
    if (auto* won = first<NewCubeReompense>(s))
        won->source = sound(won->gameObject(), names::clip::reward);
    if (auto* daily = first<PanelDayliRecompense>(s))
        daily->source = sound(daily->gameObject(), names::clip::reward);

    if (s.runtime().settings().trailer) {
        auto& show = s.create(Trailer).addComponent<trailer>();
        show.changementDecore = &decor;
        show.skin = &skin;
    }
}

} // namespace tessaro::content
