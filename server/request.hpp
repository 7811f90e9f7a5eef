#pragma once
// How the score server reads what a client sends. Requests carry no terminator: "v", "s" and "t" are
// one byte each, an upload is complete once "z-<pseudo>-<best>-<average>-<platform>-<id|null>-" has
// all its separators, a watch once "w-<pseudo>-" has both, and a proof once "p-<id>-<bytes>-" is
// followed by its <bytes> bytes. Requests are read from the front of what has arrived, one after the
// other.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessaro::server {

struct RequestLimits {
    size_t maxRequestBytes = 9999;
    int32_t maxScore = 10'000'000; // best scores and averages above this are absurd
};

struct Upload {
    std::string pseudo; // composed (NFC), as it is stored and compared
    int32_t best = 0;
    double average = 0;
    std::string platform;
    std::optional<int32_t> id; // empty for "null"
    // The pseudo's bytes as the client sent them, when they are not already composed: a row stored before
    // pseudos were composed keeps the bytes its player typed, and its owner's uploads still match them.
    std::string sentPseudo;
    // Who sent it (addressKey: an IPv6 client by its /64); empty when unknown. A first upload sent again
    // from the same address soon after gets the id its row already has (its reply was lost).
    std::string from;
};

enum class RequestKind {
    Incomplete,  // wait for more bytes
    Version,     // "v"
    Table,       // "s"
    MarkedTable, // "t": the table with each row's verified mark
    Upload,      // a complete, valid upload
    Proof,       // a proof of a run, whole
    Watch,       // a row's verified proof asked for by its pseudo
    Refused,     // answer "refused-<reason>-" and close (a proof announced too large)
    Bad,         // close the connection; reason says why
};

struct Request {
    RequestKind kind = RequestKind::Incomplete;
    size_t consumed = 0; // bytes of the buffer this request took (complete requests only)
    Upload upload;
    std::string reason;
    int32_t proofId = 0;    // Proof: the row the proof is for
    std::string_view proof; // Proof: its bytes, inside the buffer given to parseRequest
    std::string pseudo;     // Watch: the pseudo as the table shows it
    size_t announced = 0;   // Incomplete, a proof whose header has come: the bytes it announced
};

// Field limits in bytes: a field that grows past its limit is refused before its separator arrives, so a
// client cannot make the server hold a long partial upload.
inline constexpr size_t maxPseudoBytes = 64; // 16 characters of up to 4 bytes
inline constexpr size_t maxNumberBytes = 16;
inline constexpr size_t maxPlatformBytes = 32;
inline constexpr size_t minPseudoCharacters = 5;
inline constexpr size_t maxPseudoCharacters = 16;

Request parseRequest(std::string_view buffer, const RequestLimits& limits);

// Code points of a strictly valid UTF-8 text, or nullopt when it is not valid UTF-8.
std::optional<size_t> countUtf8(std::string_view text);

// Plain text as every player will read it: valid UTF-8 with nothing that drives a terminal or hides,
// reorders or breaks the text (see platform/util/unicode.hpp), and not the protocol's marker character.
bool isPlainText(std::string_view text);

// The table as the client reads it: rows "pseudo-best-average-platform" joined by "-", then "%end%";
// "%null%%end%" when there are none. Averages are written in plain decimal with a ",". The reply to "t"
// gives each row a fifth field, "1" when it is verified, else "0".
struct TableRow {
    std::string pseudo;
    int32_t best = 0;
    double average = 0;
    std::string platform;
    std::optional<int32_t> proven; // the score of the row's verified proof, when it has one
    // Verified while its best is the score its proof replayed to: a higher best uploaded since is not.
    bool verified() const { return proven && *proven == best; }
};
void appendRow(std::string& out, const TableRow& row, bool marked = false);
std::string formatServerAverage(double average);

// The whole reply to "s" (or, marked, to "t") from the top rows. Rows stop before the text would pass
// maxBytes (the game's client refuses longer replies); kept says how many went in.
std::string tableReply(std::span<const TableRow> rows, size_t maxBytes, size_t* kept = nullptr,
                       bool marked = false);

} // namespace tessaro::server
