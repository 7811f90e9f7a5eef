// The number readers: never crash, never yield a non-finite float, and agree with their own writers.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "leaderboard/protocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessaro::protocol;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto i = readInteger(text)) {
        if (readInteger(std::to_string(*i)) != *i)
            std::abort();
    }
    for (bool isBuiled : {true, false}) {
        auto f = readDecimal(text, isBuiled);
        if (f && !std::isfinite(*f))
            std::abort();
        auto g = readOutsideDecimal(text, isBuiled);
        if (g && !std::isfinite(*g))
            std::abort();
        if (f && g && *f != *g && !(std::isnan(*f) && std::isnan(*g)))
            std::abort();
        if (g) {
            // What the client uploads never carries a "." or a "-", and reads back close to the value.
            std::string sent = formatAverage(*g);
            if (sent.find_first_of(".-") != std::string::npos)
                std::abort();
            auto back = readOutsideDecimal(sent, isBuiled);
            if (!back)
                std::abort();
            if (*g >= 0.0001f && std::fabs(*back - *g) > std::fabs(*g) * 1e-6f)
                std::abort();
        }
    }
    if (size >= sizeof(double)) {
        double average;
        std::memcpy(&average, data, sizeof(average));
        tessaro::PlayerScore row("fuzz", static_cast<int32_t>(size), average, "x");
        if (!std::isfinite(row.scoreMoyen))
            std::abort();
    }
    return 0;
}
