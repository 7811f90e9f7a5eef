#pragma once
// The leaderboard's wire protocol, client side: the bytes of every message and how replies are read.
// Every operation works on an abstract Connection (platform/net.hpp), bounded in time and size, and runs
// on whichever thread calls it: it touches only its connection, its arguments and the Log.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net.hpp"
#include "platform/util/log.hpp"

namespace tessaro {

// One leaderboard row.
struct PlayerScore {
    std::string Name;            // the pseudo
    int32_t highScore = 0;       // best score
    double scoreMoyen = 0;       // average score
    int32_t point = 0;           // ranking points
    std::string OperatingSystem; // the player's platform
    bool verified = false;       // the server replayed the proof of this best (a table with marks)

    PlayerScore() = default;
    // point = 2 x highScore + 4 x (average rounded, halves to even), computed in 64 bits and clamped to
    // the 32-bit range. A non-finite average is stored as 0, so no sort of rows ever meets a NaN.
    PlayerScore(std::string name, int32_t highScore, double average, std::string platform);

    int CompareTo(const PlayerScore& other) const; // ascending by highScore: -1, 0 or 1
};

namespace protocol {

inline constexpr char separator = '-';
inline constexpr std::string_view endMarker = "%end%";
inline constexpr std::string_view nullMarker = "%null%";
// Every receive asks for at most this many bytes.
inline constexpr size_t receiveBufferSize = 9999;

enum class RunningPlatform { IPhone, Android, Other };

struct ClientSettings {
    // The client's decimal convention: true reads "." as the decimal separator, false ",". Also picks
    // the platform field of an upload.
    bool isBuiled = true;
    // The installed application's version text.
    std::string AppliVersion;
    RunningPlatform platform = RunningPlatform::Other;

    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds sendTimeout{5000};
    // Each receive waits at most this long ...
    std::chrono::milliseconds receiveTimeout{5000};
    // ... and a whole exchange (its connect, then the version check plus table, or an upload) at most
    // this long: whoever waits for a worker waits for no more than this.
    std::chrono::milliseconds exchangeTimeout{20000};
    // A table reply longer than this without "%end%" is a failure.
    size_t maxTableBytes = 1 << 20;
    // Null: the steady system clock.
    const NetClock* clock = nullptr;
};

// ---- Text and numbers, as the client reads them ----------------------------------------------------

// The bytes as UTF-8 text; invalid sequences become U+FFFD, so every text handed on is valid UTF-8.
std::string decodeUtf8(std::string_view bytes);

// With isBuiled every "," becomes "."; otherwise every "." becomes ",".
std::string normaliseDecimal(std::string_view text, bool isBuiled);

// Decimal integer: optional white space around, optional sign, ASCII digits; out of the 32-bit range
// is unreadable.
std::optional<int32_t> readInteger(std::string_view text);

// A 32-bit float in the client's convention (isBuiled: "." separator, otherwise ","): optional white
// space around, optional sign, digits with an optional fraction, optional exponent. Only finite values
// are readable: "NaN", "Infinity" and values beyond the float range ("1e39") are not.
std::optional<float> readDecimal(std::string_view text, bool isBuiled);

// Normalises a text from outside (server reply, application version), then reads it as above.
std::optional<float> readOutsideDecimal(std::string_view text, bool isBuiled);

// Rounds to the nearest integer, halves to the even neighbour (12.5 -> 12, 13.5 -> 14).
double roundHalfEven(double value);

// ---- Replies ---------------------------------------------------------------------------------------

enum class FetchStatus { Outdated, Table, EmptyTable, Failure };

struct FetchOutcome {
    FetchStatus status = FetchStatus::Failure;
    // Asked for the table with marks ("t"), the server closed without a byte: an older server, which
    // only has the Parts' table ("s").
    bool marksRefused = false;
    std::vector<PlayerScore> rows; // Table only: highest high score first
    std::string error;             // Failure only: already logged as a warning
    // The application's version text normalised by the version check (empty when it did not get there);
    // the caller stores it back as its AppliVersion.
    std::string AppliVersion;
};

// Builds one row from parsed fields and appends it.
void adPlayer(std::vector<PlayerScore>& table, std::string_view name, int32_t highScore, float average,
              std::string_view platform);

// What a table fetch works in. Kept from one fetch to the next, its vectors and texts keep their
// capacity: a large table is then received and parsed without fresh memory.
struct TableBuffers {
    std::string bytes, text;       // the reply as received, then as UTF-8 text
    std::vector<PlayerScore> rows; // the parsed table (handed on in FetchOutcome::rows)
    // The fields of each row in the server's order (views into text), and the order to build them in.
    struct Cut {
        std::string_view name, platform;
        float average;
        bool verified;
    };
    std::vector<Cut> cuts;
    std::vector<std::pair<int32_t, uint32_t>> order; // high score, index into cuts
};

// Parses the text of a table reply that precedes "%end%": the rows sorted by high score (highest first,
// ties keep the server's order), an empty table, or a failure. Failures are logged as warnings; an
// unreadable average becomes 0 after the error line "Il y a un gros problème !". A table with marks
// (the reply to "t") has a fifth field a row, "1" for a verified row ("0" or anything else: not).
FetchOutcome parseTable(std::string_view text, bool isBuiled, Log& log, bool withMarks = false);
// The same into buffers.rows (emptied on anything but a table); a failure's message goes to error.
FetchStatus parseTable(std::string_view text, bool isBuiled, Log& log, TableBuffers& buffers,
                       std::string* error = nullptr, bool withMarks = false);

// One receive of at most receiveBufferSize bytes within the time-out; appends the bytes received.
NetResult receiveFromServer(Connection& connection, std::string& bytes, std::chrono::milliseconds timeout);

// Connects as the first step of an exchange: within connectTimeout and the exchange's deadline, whose
// remaining time is left in settings.exchangeTimeout for the steps after it.
ConnectResult connectForExchange(Network& network, const NetAddress& address, uint16_t port,
                                 ClientSettings& settings);

// The table fetch: sends "s" (or "t", the table with the verified marks), gathers reads until "%end%"
// (bounded by maxTableBytes and the time-outs), logs the table text and parses it. With buffers, the
// fetch works in them and the outcome's rows are taken from buffers->rows (give a spent table back
// there for the next fetch to fill).
FetchOutcome receiveTable(Connection& connection, const ClientSettings& settings, Log& log,
                          TableBuffers* buffers = nullptr, bool withMarks = false);

// The version check on a freshly connected connection, then, when the client is up to date, the table
// fetch on the same connection. Logs the server's and the client's version as warnings.
FetchOutcome version(Connection& connection, const ClientSettings& settings, Log& log,
                     TableBuffers* buffers = nullptr, bool withMarks = false);

// ---- Upload ----------------------------------------------------------------------------------------

// What an upload carries, as the client holds them when it composes the request.
struct UploadRequest {
    std::string Name;       // the pseudo
    int32_t HighScore = 0;  // the saved best score
    float MoyenneScore = 0; // the saved average score
    int32_t Id = -1;        // the player's id, -1: none yet
};

// The average as sent: general format with at most 7 significant digits, "," for the decimal point
// ("21,66667", "1,234568E+07"). Negative, non-finite and tiny values (below 0.0001, which would be
// written "1E-05") are sent as "0": a "-" would break the framing.
std::string formatAverage(float average);

// "Android" when !isBuiled; otherwise "IOS", "Android" or "invalid platform" by the running platform.
std::string_view platformField(bool isBuiled, RunningPlatform platform);

// "z-<pseudo>-<best>-<average>-<platform>-<id|null>-". Nullopt (with the reason in error) when a field
// would break the framing: an empty pseudo, a pseudo with "-" or "%", a negative best score. Any
// negative id is sent as "null".
std::optional<std::string> composeUpload(const UploadRequest& request, bool isBuiled,
                                         RunningPlatform platform, std::string* error = nullptr);

struct UploadOutcome {
    bool ok = false;
    int32_t id = -1;
    std::string error; // not logged here: the caller logs its own line
    // An upload without an id ("null") was sent whole on an open connection and the server answered it
    // with a close before any byte, or with something that is no id. The server does exactly that when
    // the pseudo already belongs to another row, so the pseudo may be refused; but a server that stored
    // the upload and went down before its reply closes alike, and then the same upload sent again gets
    // the id (the client tells the two apart that way). A failed connect or send, a time-out or a reset
    // is a network failure and refuses nothing.
    bool refused = false;
    // The request went out whole: whatever came back (a close, a time-out, a reset), the server may have
    // stored it.
    bool sent = false;
};

// Sends the request and reads the id reply (one receive). Logs "Son nouvelle id est : " with the reply
// when the request carried "null".
UploadOutcome uploadExchange(Connection& connection, const UploadRequest& request,
                             const ClientSettings& settings, Log& log);

// The whole upload on a connection of its own: connect, log "Connection effectué", take the values
// (takeValues is called right after the connection is established), then uploadExchange.
UploadOutcome uploadScore(Network& network, const NetAddress& address, uint16_t port,
                          const std::function<UploadRequest()>& takeValues, const ClientSettings& settings,
                          Log& log);

// ---- Run proofs ------------------------------------------------------------------------------------

// A proof is at most this long, on the wire as in the file.
inline constexpr size_t maxProofBytes = 1 << 20;

enum class ProofReply {
    Verified,   // "verified-<score>-": it replayed to its score, and marks the row
    Stored,     // "stored-<score>-": it replayed, but its score is not the row's best: no mark
    Refused,    // "refused-<reason>-"
    Busy,       // "busy-": the server's verifications are full; send it again later
    Unanswered, // no reply the client can read: a network failure, or an older server
};

struct ProofOutcome {
    ProofReply reply = ProofReply::Unanswered;
    int32_t score = 0;  // verified, stored
    std::string reason; // refused: the server's reason (plain text); unanswered: what went wrong
    // The server closed the connection without a byte: an older server, which takes no proofs.
    bool closedSilently = false;
};

// "p-<id>-<bytes>-" then the proof's bytes.
std::string composeProofRequest(int32_t id, std::string_view proof);
// The reply's text as the server closes on it.
ProofOutcome parseProofReply(std::string_view text);
// On a connection of its own: sends the proof with the player's id and reads the reply (at most 512
// bytes, until the server closes; the server answers once the proof is verified).
ProofOutcome sendProof(Network& network, const NetAddress& address, uint16_t port, int32_t id,
                       std::string_view proof, const ClientSettings& settings);

struct WatchOutcome {
    bool ok = false;   // proof holds the row's verified proof
    bool none = false; // the server has none for the row ("none-")
    std::string proof;
    std::string error; // neither: what went wrong
    bool closedSilently = false;
};

// "w-<pseudo>-"; nullopt when the pseudo would break the framing (empty, "-" or "%").
std::optional<std::string> composeWatchRequest(std::string_view pseudo);
// On a connection of its own: asks for the row's proof and reads "<bytes>-" and as many bytes (at most
// maxProofBytes), or "none-".
WatchOutcome downloadProof(Network& network, const NetAddress& address, uint16_t port,
                           std::string_view pseudo, const ClientSettings& settings);

} // namespace protocol
} // namespace tessaro
