// Any text before "%end%": parsing never crashes, and what it hands over is sane.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "leaderboard/protocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessaro::protocol;
    if (size == 0)
        return 0;
    bool isBuiled = data[0] & 1;
    std::string text = decodeUtf8(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    if (decodeUtf8(text) != text)
        std::abort(); // decoding is idempotent: its output is valid UTF-8
    tessaro::Log log;
    FetchOutcome outcome = parseTable(text, isBuiled, log);
    if (outcome.status != FetchStatus::Table && !outcome.rows.empty())
        std::abort();
    for (size_t i = 0; i < outcome.rows.size(); ++i) {
        const tessaro::PlayerScore& row = outcome.rows[i];
        if (!std::isfinite(row.scoreMoyen))
            std::abort();
        if (row.Name.empty() || row.Name.find('-') != std::string::npos)
            std::abort();
        if (i > 0 && outcome.rows[i - 1].highScore < row.highScore)
            std::abort();
    }
    return 0;
}
