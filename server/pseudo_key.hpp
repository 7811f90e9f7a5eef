#pragma once
// The key that makes two pseudos differing only in letter case one pseudo: each character replaced by
// its simple case folding (Unicode's, so "RUNNER" and "runner", "ÉLAN" and "élan", "ΣΟΦΙΑ" and
// "σοφια" share a key). The store keeps it beside the pseudo, unique; the pseudo itself keeps its
// letters as the player typed them.
#include <string>
#include <string_view>

#include "server/schema.hpp"

namespace tessaro::server {

std::string pseudoKey(std::string_view pseudo);

// The schema step that gives the rows of an older database their keys (in the column pseudo_key, which
// the step's SQL adds). Pseudos that were stored in several letter cases keep their rows and their ids;
// the key goes to the row with the highest best score, the others keep none, and every new pseudo in
// any of those letter cases is taken.
bool fillPseudoKeys(SchemaTarget& target, std::string* error);

} // namespace tessaro::server
