/*
 * Turns a pseudo into its composed form and its comparison key, judges whether a new player may
 * take it, and gives stored rows their keys. The public functions share one ICU instance, built on
 * first use, and convert text from UTF-8 to UTF-16 and back around the ICU calls. A step that
 * fails passes on an empty optional, which the two text functions turn into the caller's own
 * bytes, so they return a text even without ICU. That fallback hides the failure, so code that
 * needs real keys must call pseudoRulesReady first, as fillPseudoKeys does.
 */
#include "server/pseudo_key.hpp"

#include <algorithm>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uspoof.h>
#include <unicode/ustring.h>
#include <unordered_set>
#include <vector>

#include "platform/util/unicode.hpp"

namespace tessaro::server {

namespace {

// ICU's services, opened once: the normalisers are ICU's own singletons, and a configured spoof checker
// may be used from any number of threads at once (its checks take it const).
struct Icu {
    const UNormalizer2* nfc = nullptr;
    const UNormalizer2* nfkcCasefold = nullptr; // NFKC, case folding and the default ignorables dropped
    USpoofChecker* spoof = nullptr;
    std::string error;

    // One error code runs through the calls: an ICU function that receives a failed code returns
    // without doing anything, so the single test at the end also catches an early failure. Setting
    // the checks replaces the checker's default set, leaving script mixing and invisible marks as
    // what it tests.
    Icu() {
        UErrorCode e = U_ZERO_ERROR;
        nfc = unorm2_getNFCInstance(&e);
        nfkcCasefold = unorm2_getNFKCCasefoldInstance(&e);
        spoof = uspoof_open(&e);
        uspoof_setChecks(spoof, USPOOF_RESTRICTION_LEVEL | USPOOF_INVISIBLE, &e);
        // Latin may go with Han, Kana or Hangul in a word ("日本runner"), never with Cyrillic or Greek.
        uspoof_setRestrictionLevel(spoof, USPOOF_MODERATELY_RESTRICTIVE);
        if (U_FAILURE(e))
            error = std::string("ICU: ") + u_errorName(e);
    }
    ~Icu() { uspoof_close(spoof); }
    bool ready() const { return error.empty(); }
};

// The language makes the first call build the static once, even when several threads arrive
// together. Later calls return the same object.
const Icu& icu() {
    static const Icu instance;
    return instance;
}

std::optional<std::u16string> toUtf16(std::string_view text) {
    // The server's own decoder decides what valid UTF-8 is before ICU sees the bytes.
    if (!unicode::decode(text))
        return std::nullopt;
    UErrorCode e = U_ZERO_ERROR;
    int32_t length = 0;
    // With no buffer this call only measures, so the overflow error is its normal outcome and
    // other errors end the conversion.
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &e);
    if (e != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(e))
        return std::nullopt;
    std::u16string out(static_cast<size_t>(length), u'\0');
    e = U_ZERO_ERROR;
    // The buffer has no room for a terminator. ICU reports that as a warning, which U_FAILURE does
    // not count.
    u_strFromUTF8(out.data(), length, &length, text.data(), static_cast<int32_t>(text.size()), &e);
    if (U_FAILURE(e))
        return std::nullopt;
    return out;
}

std::string toUtf8(const std::u16string& text) {
    UErrorCode e = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &e);
    std::string out(static_cast<size_t>(length), '\0');
    // The measuring call leaves an overflow error behind, and the converting call would do nothing
    // unless it is cleared.
    e = U_ZERO_ERROR;
    u_strToUTF8(out.data(), length, &length, text.data(), static_cast<int32_t>(text.size()), &e);
    return U_FAILURE(e) ? std::string() : out;
}

// Runs one of ICU's text-to-text calls, sized by a first call that only measures.
template <typename Call> std::optional<std::u16string> transform(const std::u16string& in, Call call) {
    UErrorCode e = U_ZERO_ERROR;
    // The first call already writes into a guessed size, 18 units for an input of 5, so a second
    // call is needed just when the result is longer. On overflow ICU returns the full length,
    // which then sizes the buffer exactly.
    std::u16string out(in.size() * 2 + 8, u'\0');
    int32_t length =
        call(in.data(), static_cast<int32_t>(in.size()), out.data(), static_cast<int32_t>(out.size()), &e);
    if (e == U_BUFFER_OVERFLOW_ERROR) {
        e = U_ZERO_ERROR;
        out.assign(static_cast<size_t>(length), u'\0');
        length = call(in.data(), static_cast<int32_t>(in.size()), out.data(), length, &e);
    }
    if (U_FAILURE(e))
        return std::nullopt;
    // Cuts off the unused part of the guess, whose zero units would otherwise become part of the
    // text.
    out.resize(static_cast<size_t>(length));
    return out;
}

std::optional<std::u16string> normalize(const UNormalizer2* form, const std::u16string& in) {
    if (!form)
        return std::nullopt;
    return transform(in, [form](const UChar* s, int32_t n, UChar* d, int32_t cap, UErrorCode* e) {
        return unorm2_normalize(form, s, n, d, cap, e);
    });
}

std::optional<std::u16string> skeleton(const std::u16string& in) {
    const USpoofChecker* spoof = icu().spoof;
    if (!spoof)
        return std::nullopt;
    return transform(in, [spoof](const UChar* s, int32_t n, UChar* d, int32_t cap, UErrorCode* e) {
        return uspoof_getSkeleton(spoof, 0, s, n, d, cap, e);
    });
}

bool isLetterOrDigit(char32_t c) {
    // Tests the general category, so letters and numbers of every script count, while combining
    // marks, punctuation and symbols do not.
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

} // namespace

bool pseudoRulesReady(std::string* error) {
    if (!icu().ready() && error)
        *error = icu().error;
    return icu().ready();
}

std::string composedPseudo(std::string_view pseudo) {
    auto text = toUtf16(pseudo);
    auto composed = text ? normalize(icu().nfc, *text) : std::nullopt;
    return composed ? toUtf8(*composed) : std::string(pseudo);
}

// Traced for "R0ger": folding gives "r0ger", the skeleton "rOger", and the second folding "roger",
// which is also the key of "Roger". If a step fails, the key is the pseudo's own bytes.
std::string pseudoKey(std::string_view pseudo) {
    const Icu& services = icu();
    auto text = toUtf16(pseudo);
    if (!text)
        return std::string(pseudo); // not UTF-8 (an old row): the bytes as they are
    // Folded before the skeleton, so that letter case never parts two pseudos; folded again after it,
    // as some prototypes are capitals ("0" is "O").
    auto folded = normalize(services.nfkcCasefold, *text);
    auto prototype = folded ? skeleton(*folded) : std::nullopt;
    auto key = prototype ? normalize(services.nfkcCasefold, *prototype) : std::nullopt;
    return key ? toUtf8(*key) : std::string(pseudo);
}

// The answers are string literals, so the returned view stays valid after the call. A checker that
// is missing or fails refuses the pseudo rather than letting it through.
std::optional<std::string_view> newPseudoProblem(std::string_view composed) {
    const Icu& services = icu();
    if (!services.ready())
        return "the server cannot check new pseudos";
    auto decoded = unicode::decode(composed);
    if (!decoded)
        return "the pseudo is not plain UTF-8 text";
    if (std::none_of(decoded->begin(), decoded->end(), isLetterOrDigit))
        return "the pseudo has no letter or digit";
    // Each word is checked alone, so a Cyrillic word beside a Latin one passes while one word
    // mixing both does not. In a run of spaces end equals at, and the empty word is skipped.
    for (size_t at = 0; at < decoded->size();) {
        size_t end = at;
        while (end < decoded->size() && !unicode::isWhiteSpace((*decoded)[end]))
            ++end;
        if (end > at) {
            std::string word;
            for (size_t i = at; i < end; ++i)
                unicode::append(word, (*decoded)[i]);
            UErrorCode e = U_ZERO_ERROR;
            // The result is a set of bits, one for each failed check. Zero means the word passed.
            const int32_t failed = uspoof_check2UTF8(services.spoof, word.data(),
                                                     static_cast<int32_t>(word.size()), nullptr, &e);
            if (U_FAILURE(e))
                return "the server cannot check new pseudos";
            if (failed & USPOOF_RESTRICTION_LEVEL)
                return "the pseudo mixes scripts in one word";
            if (failed & USPOOF_INVISIBLE)
                return "the pseudo stacks marks that do not show";
        }
        at = end + 1;
    }
    return std::nullopt;
}

bool fillPseudoKeys(SchemaTarget& target, std::string* error) {
    if (!pseudoRulesReady(error))
        return false;
    std::vector<std::vector<std::string>> rows;
    // The order decides who gets a shared key: the first row seen keeps it, so the highest best
    // wins and the lowest id breaks a tie.
    if (!target.query("SELECT id, pseudo FROM players ORDER BY best DESC, id", rows, error))
        return false;
    std::unordered_set<std::string> taken;
    // Many rows per statement: an upgrade of a big table is a few hundred statements, not one per row.
    constexpr size_t perStatement = 500;
    std::vector<std::string> parameters;
    // The parameters alternate id and key, so two rows give "($1, $2), ($3, $4)". The list is
    // emptied after each run so that the next batch numbers from $1 again.
    auto flush = [&] {
        if (parameters.empty())
            return true;
        // Both back ends name a VALUES list's columns column1, column2, ...
        std::string sql = "UPDATE players SET pseudo_key = v.column2 FROM (VALUES ";
        for (size_t i = 0; i < parameters.size(); i += 2) {
            if (i)
                sql += ", ";
            sql += "($" + std::to_string(i + 1) + ", $" + std::to_string(i + 2) + ")";
        }
        // Parameters are bound as text, so the id is cast before it is compared with the integer
        // column.
        sql += ") AS v WHERE players.id = CAST(v.column1 AS integer)";
        bool ok = target.run(sql.c_str(), parameters, error);
        parameters.clear();
        return ok;
    };
    for (const auto& row : rows) {
        std::string key = pseudoKey(row.at(1));
        // A key already taken leaves this row out of the update, so the column stays as the step's
        // SQL left it.
        if (!taken.insert(key).second)
            continue;
        parameters.push_back(row.at(0));
        parameters.push_back(std::move(key));
        // Two parameters per row make a full batch 1000 long. With 1200 keyed rows, two batches go
        // out here and the last 200 rows in the final flush, which does nothing when the list is
        // empty.
        if (parameters.size() >= 2 * perStatement && !flush())
            return false;
    }
    return flush();
}

} // namespace tessaro::server
