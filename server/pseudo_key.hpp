#pragma once
// One name, one look. A pseudo is kept in Unicode's composed form (NFC), so "café" typed with a composed
// "é" or with an "e" and a combining accent is one text. Its key makes the pseudos that a reader takes for
// one another one pseudo: compatibility forms folded ("ＲＵＮＮＥＲ" in full-width letters, the ligature
// "ﬁ": NFKC), letter case folded ("RUNNER", "Straße" and "strasse"), and each confusable character
// replaced by its prototype (the skeleton of Unicode's confusables data, UTS #39: a Cyrillic "е" is an
// "e", a "0" an "O", "rn" an "m"). The store keeps the key beside the pseudo, unique; the pseudo itself
// keeps the letters its player typed. ICU does all of it, with the Unicode data it carries.
#include <optional>
#include <string>
#include <string_view>

#include "server/schema.hpp"

namespace tessaro::server {

// False (and why) when ICU cannot serve the rules below: no store is opened without them.
bool pseudoRulesReady(std::string* error);

// The pseudo in NFC; the bytes as they are when they are not valid UTF-8.
std::string composedPseudo(std::string_view pseudo);

std::string pseudoKey(std::string_view pseudo);

// Why no new player may take this (composed) pseudo, or nullopt when one may: a word (between white
// space) that mixes scripts a reader would take for one another (Latin with Cyrillic or Greek; ICU's
// moderately restrictive level), marks stacked so that they do not show, or no letter or digit at all
// (six combining accents alone show as nothing). Pseudos already held keep their rows whatever these say.
std::optional<std::string_view> newPseudoProblem(std::string_view composed);

// The schema step that gives every row its key (in the column pseudo_key, which the step's SQL adds or
// empties). Pseudos that share a key keep their rows and their ids; the key goes to the row with the
// highest best score, the others keep none, and no new player can take any pseudo with that key.
bool fillPseudoKeys(SchemaTarget& target, std::string* error);

} // namespace tessaro::server
