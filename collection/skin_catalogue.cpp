/*
 * Reads saved counts, rarity texts and copy names against the skin catalogue, and makes display
 * copies of its templates. The lookups keep no state and answer unusable input with a fallback or
 * nothing. A won block's name passes through withoutCopySuffix, then catalogueIndex, to reach its
 * entry.
 */
#include "collection/skin_catalogue.hpp"

#include "platform/physics.hpp"
#include "platform/runtime/scene.hpp"

namespace tessaro {

int32_t priceAt(const std::vector<int32_t>& table, int32_t skinPrix) {
    if (table.empty())
        return 0;
    if (skinPrix < 0)
        return table.front();
    // Negative counts have already returned, so the cast cannot wrap; with 38 prices, 37 reads the
    // last entry and 38 falls back to it.
    size_t i = static_cast<size_t>(skinPrix);
    return i < table.size() ? table[i] : table.back();
}

std::optional<Rarity> rarityOf(std::string_view text) {
    if (text == kCommon)
        return Rarity::Common;
    if (text == kRare)
        return Rarity::Rare;
    if (text == kLegendary)
        return Rarity::Legendary;
    return std::nullopt;
}

Color rarityColour(Rarity r) {
    switch (r) {
    case Rarity::Rare:
        return Color::rgb8(247, 139, 0);
    case Rarity::Legendary:
        return Color::rgb8(247, 221, 0);
    case Rarity::Common:
        break;
    }
    return Color::rgb8(255, 255, 255);
}

std::string_view withoutCopySuffix(std::string_view copyName) {
    constexpr size_t kSuffix = Scene::kCopySuffix.size();
    // Only the length is checked: any longer name loses its last seven characters. The result
    // views the caller's text, which must outlive it.
    if (copyName.size() <= kSuffix)
        return {};
    return copyName.substr(0, copyName.size() - kSuffix);
}

std::optional<int> catalogueIndex(const std::vector<GameObject*>& catalogue, std::string_view name) {
    if (name.empty())
        return std::nullopt;
    // Null slots are skipped, and among duplicate names the lowest index wins.
    for (size_t i = 0; i < catalogue.size(); ++i)
        if (catalogue[i] && catalogue[i]->name() == name)
            return static_cast<int>(i);
    return std::nullopt;
}

namespace {
void dropColliders(GameObject& o) {
    for (auto& c : o.components())
        if (auto* collider = dynamic_cast<Collider*>(c.get()))
            collider->setEnabled(false);
    // Colliders on nested parts must go too, hence the recursion.
    for (GameObject* child : o.children())
        dropColliders(*child);
}
} // namespace

GameObject& lookOnlyCopy(const GameObject& tmpl, GameObject& parent) {
    Scene& scene = parent.scene();
    // Made hidden and shown once its colliders are off, so they never reach the physics world.
    GameObject& copy = scene.instantiate(tmpl, &parent, false);
    dropColliders(copy);
    copy.transform().setLocalPosition({0, 0, 0});
    copy.setActive(true);
    return copy;
}

} // namespace tessaro
