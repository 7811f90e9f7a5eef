/*
 * Runs a proof check or a viewing from start to finish and returns the process's exit code. Both
 * entry points first bring the whole proof into memory, then pass its text on: verify always to
 * the replay, watch to the replay when headless and to a window otherwise. File input is held to
 * one byte more than a proof may have, enough to tell an oversized file from one exactly at the
 * limit. A headless result is a single JSON line on standard output.
 */
#include "apps/tessaro/proof_commands.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "apps/tessaro/game_report.hpp"
#include "apps/tessaro/proof_replay.hpp"
#include "apps/tessaro/window_run.hpp"
#include "leaderboard/protocol.hpp"
#include "leaderboard/table_text.hpp"
#include "platform/posix/posix_net.hpp"

namespace tessaro::app {

// At most one byte past a proof's bound is read.
int verify(const std::string& file) {
    std::string text;
    std::FILE* in = file == "-" ? stdin : std::fopen(file.c_str(), "rb");
    bool readable = in != nullptr;
    if (in) {
        char buf[65536];
        size_t n = 0;
        // The bound is 1048576 bytes, or 16 full buffers. A longer file passes the size test once
        // more at exactly that length, and the 17th read then adds min(n, 1) = 1 byte, which ends
        // the loop.
        while (text.size() <= kMaxProofBytes && (n = std::fread(buf, 1, sizeof buf, in)) > 0)
            text.append(buf, std::min(n, kMaxProofBytes + 1 - text.size()));
        // A read of 0 bytes means either the end or an error, so the stream is asked which before
        // it is closed.
        readable = !std::ferror(in);
        if (in != stdin)
            std::fclose(in);
    }
    ReplayResult r = readable ? verifyProof(text, TESSARO_VERSION) : ReplayResult{false, "unreadable", 0, 0};
    if (r.ok)
        std::printf("{\"verify\":\"ok\",\"score\":%d,\"frames\":%lld}\n", r.score,
                    static_cast<long long>(r.frames));
    else
        std::printf("{\"verify\":\"refused\",\"reason\":\"%s\"}\n", r.reason.c_str());
    return r.ok ? 0 : 1;
}

int watch(const Options& opt, const AppSettings& settings, const KeyBindings& keys, Log& log) {
    std::string proof, whose = opt.watchName;
    // Returns the exit code 1, so a caller can report and leave in one statement.
    auto refuse = [&](const std::string& reason) {
        if (opt.headless)
            std::printf("{\"watch\":%s,\"verified\":false,\"reason\":%s}\n", jsonText(whose).c_str(),
                        jsonText(reason).c_str());
        else
            std::fprintf(stderr, "tessaro: %s\n", reason.c_str());
        return 1;
    };
    if (!opt.watchFile.empty()) {
        std::ifstream in(opt.watchFile, std::ios::binary);
        if (!in)
            return refuse("cannot read the proof " + opt.watchFile);
        std::string text(kMaxProofBytes + 1, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        // A file shorter than the buffer ends the read early; gcount gives the bytes that came,
        // and the zero padding is cut off.
        text.resize(static_cast<size_t>(in.gcount()));
        if (text.size() > kMaxProofBytes)
            return refuse(opt.watchFile + " is larger than a proof may be");
        proof = std::move(text);
        // Parsed only for the pseudo to show: text that does not parse keeps the name from the
        // options and is not refused here.
        std::string reason;
        if (auto parsed = parseProof(proof, reason))
            whose = parsed->pseudo;
    } else {
        PosixNetwork network;
        std::optional<NetAddress> address = NetAddress::parse(settings.leaderboardHost);
        if (!address) {
            ResolveResult r = network.resolve(settings.leaderboardHost);
            if (!r.ok())
                return refuse("the server " + settings.leaderboardHost + " cannot be found");
            address = r.addresses.front();
        }
        protocol::ClientSettings limits;
        limits.exchangeTimeout = std::chrono::seconds(30); // up to a megabyte
        protocol::WatchOutcome got = protocol::downloadProof(
            network, *address, static_cast<uint16_t>(settings.leaderboardPort), whose, limits);
        // Tested before ok, so that a player without a run is not reported as an unreachable
        // server.
        if (got.none)
            return refuse("no verified run");
        if (!got.ok)
            return refuse(got.closedSilently ? "the server has no runs to watch" : "unreachable");
        log.info(LogLine() << "the run of " << leaderboard::plainText(whose) << " is downloaded ("
                           << static_cast<int64_t>(got.proof.size()) << " bytes)");
        proof = std::move(got.proof);
    }
    if (opt.headless) {
        ReplayResult r = verifyProof(proof, TESSARO_VERSION);
        if (!r.ok)
            return refuse(r.reason);
        std::printf("{\"watch\":%s,\"score\":%d,\"verified\":true}\n", jsonText(whose).c_str(), r.score);
        return 0;
    }
    Runtime::Services services;
    WindowHandle window = openWindow(opt, log, services);
    if (!window)
        return 1;
    return watchInWindow(*window, proof, whose, keys, log);
}

} // namespace tessaro::app
