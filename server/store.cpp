#include "server/store.hpp"

#include <cerrno>
#include <random>
#include <sys/random.h>

#include "server/postgres_store.hpp"
#include "server/pseudo_key.hpp"
#include "server/sqlite_store.hpp"

namespace tessaro::server {

const char* describe(StoreResult result) {
    switch (result) {
    case StoreResult::Stored:
        return "stored";
    case StoreResult::UnknownId:
        return "unknown id";
    case StoreResult::PseudoMismatch:
        return "the id belongs to another pseudo";
    case StoreResult::PseudoTaken:
        return "the pseudo is already taken";
    case StoreResult::Failed:
        return "store failure";
    }
    return "store failure";
}

const char* describe(ProofResult result) {
    switch (result) {
    case ProofResult::Marked:
        return "verified";
    case ProofResult::Unmarked:
        return "stored";
    case ProofResult::UnknownId:
        return "unknown id";
    case ProofResult::PseudoMismatch:
        return "pseudo mismatch";
    case ProofResult::Failed:
        return "store failure";
    }
    return "store failure";
}

bool ScoreStore::proofReplaces(int32_t score, int32_t best, std::optional<int32_t> proven) {
    // A proof of the best marks the row: nothing beats it but another of the best. A proof above the
    // best (its upload was lost) is kept too: the same best uploaded later marks the row.
    if (!proven || score == best)
        return true;
    return *proven != best && score > *proven;
}

ScoreStore::IdSource randomIds() {
    // An id is the only key to a row, so each one comes straight from the kernel's secure generator: a
    // seeded engine could be rebuilt from the ids it has handed out and the next ones predicted.
    return [] {
        for (;;) {
            uint32_t bits = 0;
            ssize_t got;
            do {
                got = ::getrandom(&bits, sizeof(bits), 0);
            } while (got < 0 && errno == EINTR);
            if (got != static_cast<ssize_t>(sizeof(bits)))
                bits = std::random_device{}(); // no getrandom (old kernel): the system's random device
            // 31 bits, 0 drawn again: uniform over 1 to 2^31 - 1.
            auto id = static_cast<int32_t>(bits & 0x7FFFFFFFu);
            if (id != 0)
                return id;
        }
    };
}

ScoreStore::ScoreStore(IdSource ids) : ids_(ids ? std::move(ids) : randomIds()) {}

int32_t ScoreStore::drawId() {
    for (int attempt = 0; attempt < 16; ++attempt) {
        int32_t id = ids_();
        if (id > 0)
            return id;
    }
    return 0;
}

StoreResult ScoreStore::upload(const Upload& upload, int32_t* id, std::string* error) {
    std::vector<StoreOutcome> outcomes;
    commit(std::span<const Upload>(&upload, 1), outcomes);
    const StoreOutcome& outcome = outcomes.front();
    if (outcome.result == StoreResult::Stored && id)
        *id = outcome.id;
    if (outcome.result != StoreResult::Stored && error)
        *error = outcome.error;
    return outcome.result;
}

bool isPostgresUri(const std::string& where) {
    return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

std::string redactedLocation(const std::string& where) {
    if (!isPostgresUri(where))
        return where;
    std::string out = where;
    // scheme://user:password@host...: the password ends at the last "@" before the path.
    size_t start = out.find("://") + 3;
    size_t end = out.find_first_of("/?", start);
    size_t at = out.rfind('@', end == std::string::npos ? std::string::npos : end);
    if (at != std::string::npos && at >= start) {
        size_t colon = out.find(':', start);
        if (colon != std::string::npos && colon < at)
            out.replace(colon + 1, at - colon - 1, "***");
    }
    // ...?password=secret&...
    for (size_t p = out.find("password="); p != std::string::npos; p = out.find("password=", p + 1)) {
        if (p > 0 && out[p - 1] != '?' && out[p - 1] != '&')
            continue;
        size_t value = p + 9;
        size_t stop = out.find('&', value);
        out.replace(value, (stop == std::string::npos ? out.size() : stop) - value, "***");
    }
    return out;
}

std::unique_ptr<ScoreStore> ScoreStore::open(const std::string& where, IdSource ids, std::string* error) {
    // Without ICU no pseudo gets its key, and rows keyed by raw bytes would let look-alikes in.
    if (!pseudoRulesReady(error))
        return nullptr;
    if (isPostgresUri(where))
        return PostgresStore::open(where, std::move(ids), error);
    return SqliteStore::open(where, std::move(ids), error);
}

} // namespace tessaro::server
