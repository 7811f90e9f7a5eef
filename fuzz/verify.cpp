// Any text given to `tessaro --verify`: the check never crashes, hangs or runs past its bounds, and a
// proof it reads formats back into a text that reads as the same proof. Replays are played only for
// proofs of up to 2,000 frames, so the fuzzer spends its time on many of them.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "apps/tessaro/proof.hpp"
#include "apps/tessaro/proof_replay.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessaro::app;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string reason;
    std::optional<Proof> proof = parseProof(text, reason, "1.0");
    if (!proof) {
        if (reason.empty())
            std::abort();
        return 0;
    }
    const std::string written = formatProof(*proof);
    std::optional<Proof> back = parseProof(written, reason, "1.0");
    if (!back || formatProof(*back) != written)
        std::abort();
    if (proof->frames <= 2000) {
        ReplayResult r = verifyProof(text, "1.0");
        if (r.frames > proof->frames + kReplayMargin)
            std::abort();
        if (!r.ok && r.reason.empty())
            std::abort();
    }
    return 0;
}
