// The server's request reader on any bytes: bounded, and what it accepts is plain, in range and framed.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/util/unicode.hpp"
#include "server/proof.hpp"
#include "server/pseudo_key.hpp"
#include "server/request.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessaro::server;
    RequestLimits limits;
    limits.maxRequestBytes = 512;
    std::string_view buffer(reinterpret_cast<const char*>(data), size);
    // Requests are read off the front one after the other, as a connection does.
    while (!buffer.empty()) {
        Request r = parseRequest(buffer, limits);
        if (r.kind == RequestKind::Incomplete) {
            // Only a proof waits for more than a request's bytes: its header, then at most 1 MiB.
            const size_t bound =
                buffer[0] == 'p' ? 2 + 2 * (maxNumberBytes + 1) + maxProofBytes : limits.maxRequestBytes;
            if (buffer.size() > bound)
                std::abort();
            break;
        }
        if (r.kind == RequestKind::Bad) {
            if (r.reason.empty())
                std::abort();
            break;
        }
        if (r.consumed == 0 || r.consumed > buffer.size())
            std::abort();
        if (r.kind == RequestKind::Proof && (r.proof.empty() || r.proof.size() > maxProofBytes ||
                                             r.proof.data() + r.proof.size() != buffer.data() + r.consumed))
            std::abort(); // a proof is the request's last bytes, within the limit
        if (r.kind == RequestKind::Watch && r.pseudo.size() > maxPseudoBytes)
            std::abort();
        if (r.kind == RequestKind::Upload) {
            const Upload& u = r.upload;
            // Stored composed; a new pseudo counted so, one sent with its id as it was sent.
            if (composedPseudo(u.pseudo) != u.pseudo || (!u.sentPseudo.empty() && u.sentPseudo == u.pseudo))
                std::abort();
            auto n = countUtf8(u.id && !u.sentPseudo.empty() ? u.sentPseudo : u.pseudo);
            if (!n || *n < minPseudoCharacters || *n > maxPseudoCharacters)
                std::abort();
            if (!u.id && newPseudoProblem(u.pseudo))
                std::abort();
            if (u.pseudo.find_first_of("-%") != std::string::npos)
                std::abort();
            // Nothing that fools a reader, and not spaces alone.
            auto decoded = tessaro::unicode::decode(u.pseudo);
            if (!decoded || std::all_of(decoded->begin(), decoded->end(), tessaro::unicode::isWhiteSpace) ||
                std::any_of(decoded->begin(), decoded->end(), tessaro::unicode::misleads))
                std::abort();
            if (u.best < 0 || u.best > limits.maxScore || !(u.average >= 0) || u.average > limits.maxScore)
                std::abort();
            if (u.average > u.best)
                std::abort(); // (the 7-digit slack only matters past 10,000,000, the limit here)
            if (u.id && *u.id < 0)
                std::abort();
            std::string row;
            appendRow(row, {u.pseudo, u.best, u.average, u.platform});
            size_t separators = 0;
            for (char c : row)
                separators += c == '-';
            if (separators != 3)
                std::abort(); // a stored row always splits into exactly four fields
        }
        buffer.remove_prefix(r.consumed);
    }
    return 0;
}
