#pragma once
// Run proofs as the score server sees them: the few header lines it reads itself (cheaply, before any
// replay: whose run it is and the score it claims), what a verifier process prints, and how a refusal
// is worded on the wire. The replay itself is the verifier's (`tessaro --verify -`), never the server's.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro::server {

// The biggest proof a client may send, and a verifier is handed.
inline constexpr size_t maxProofBytes = size_t{1} << 20;

// What the server does with proofs: refuses them (and marks nothing), verifies them (the table marks
// verified rows), or verifies them and serves only verified rows.
enum class ProofMode { Off, Verify, Require };

const char* describe(ProofMode mode); // "off", "verify", "require"
std::optional<ProofMode> readProofMode(std::string_view text);

// A verifier program and the game version whose proofs it replays ("VERSION=PATH" on the command line);
// an empty version: every version without a verifier of its own.
struct VerifierChoice {
    std::string version;
    std::string path;
};

struct ProofHeader {
    std::string version; // the game's version that played it: which verifier replays it
    std::string pseudo;  // whose run it is, as the game wrote it
    int32_t score = 0;   // the score it claims
};

// The header of a proof: its first line is "tessaro-proof 1"; then lines "KEY VALUE" up to the first
// input event (a line starting with a digit). "version", "pseudo" and "score" must each be there exactly
// once (two would leave it open which one the replay read); the pseudo is escaped as the game writes
// texts into a line (platform/util/line_text.hpp). On failure, reason says why in a short ASCII phrase.
std::optional<ProofHeader> readProofHeader(std::string_view proof, int32_t maxScore, std::string* reason);

// What came of a verification. Ok: the proof replayed to `score` in `frames`. Refused: the verifier
// refused the proof (or the server did for it). Failed: the verifier did not say (it crashed, passed a
// limit, printed something else, or could not be started). reason is the wire's word for it.
struct Verdict {
    enum class Kind { Ok, Refused, Failed };
    Kind kind = Kind::Failed;
    int32_t score = 0;
    int64_t frames = 0;
    std::string reason;
};

// The one JSON line a verifier prints: {"verify":"ok","score":S,"frames":F} or
// {"verify":"refused","reason":"..."}, its reason as a reply may carry it (replyReason). Anything else
// (garbage, two lines, a value of the wrong kind) is a failure: "verifier failed".
Verdict readVerdict(std::string_view output);

// A reason as it may stand in a "refused-<reason>-" reply: printable ASCII without the protocol's "-"
// and "%" (others become "?"), at most 64 characters; "refused" when nothing is left.
std::string replyReason(std::string_view reason);

} // namespace tessaro::server
