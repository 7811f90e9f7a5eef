#pragma once
// What the collection's components share about the skin catalogue: the roulette's price table, the three
// rarities with their colours, and how a copy's name leads back to its catalogue entry.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/util/math.hpp"

namespace tessaro {

class GameObject;

// Price in gems of each successive roulette draw ("SkinPrix" is the index of the next one).
inline constexpr int32_t kSkinPrix[] = {5,    20,   30,   50,   75,   100,  125,  150,  200,  250,
                                        300,  350,  400,  450,  500,  700,  900,  1100, 1300, 1500,
                                        1800, 2100, 2400, 2700, 3000, 3300, 3600, 3900, 4200, 4500,
                                        4800, 5100, 5300, 5600, 5900, 6200, 6500, 6800};

// The price at a saved "SkinPrix": past the table's end the last price holds (and before its start the
// first), so a count that went beyond the table never reads outside it. An empty table costs nothing.
int32_t priceAt(const std::vector<int32_t>& table, int32_t skinPrix);

inline constexpr std::string_view kCommon = "common";
inline constexpr std::string_view kRare = "rare";
inline constexpr std::string_view kLegendary = "legendary";

enum class Rarity : uint8_t { Common, Rare, Legendary };
// None for any other text (a content error).
std::optional<Rarity> rarityOf(std::string_view text);
// The colour a rarity is written in: white, orange, gold.
Color rarityColour(Rarity r);

// The catalogue name a copy stands for: its name without the seven-character copy suffix. Empty for a name
// too short to carry one.
std::string_view withoutCopySuffix(std::string_view copyName);
// The catalogue index whose template is named exactly `name`; none for any other name (a copy of a copy,
// a locked block, an empty name).
std::optional<int> catalogueIndex(const std::vector<GameObject*>& catalogue, std::string_view name);

// The copy of a template to put somewhere only to be seen (worn on the cube, in a preview): it carries no
// collider, so it changes no body and no ray finds it. Made as a child of `parent` at its origin.
GameObject& lookOnlyCopy(const GameObject& tmpl, GameObject& parent);

} // namespace tessaro
