#pragma once
// A client of the proof requests, as raw as the wire: uploads, proofs sent, the marked table and
// watched proofs, to a server on a loopback port. And a proof as the stand-in verifier reads it.
#include <chrono>
#include <string>

#include "platform/posix/posix_net.hpp"

namespace tessaro::server::testing {

// A proof of pseudo's run to score; extra lines go into its header (the stand-in's "standin ..." among
// them).
inline std::string proofText(const std::string& pseudo, int32_t score, const std::string& extra = "",
                             const std::string& version = "1.0") {
    return "tessaro-proof 1\nversion " + version + "\npseudo " + pseudo +
           "\nseed 3\nclock 2027-01-03 09:12:00\n" + "video none\n" + extra + "score " +
           std::to_string(score) + "\nframes 5230\n120 key down d\n" + "160 key up d\n";
}

class ProofClient {
  public:
    static constexpr std::chrono::seconds kWait{30};

    explicit ProofClient(uint16_t port) : port_(port) {}

    std::unique_ptr<Connection> connect() {
        return network_.connect(NetAddress::loopbackV4(), port_, kWait).connection;
    }

    // Sends the bytes, then reads until the server closes.
    std::string untilClosed(std::string_view bytes) {
        auto c = connect();
        if (!c)
            return "(no connection)";
        c->send(bytes, kWait);
        return readToClose(*c);
    }
    static std::string readToClose(Connection& c) {
        std::string got;
        char buffer[65536];
        for (;;) {
            NetResult r = c.receive(buffer, sizeof(buffer), kWait);
            if (!r.ok())
                return got;
            got.append(buffer, r.bytes);
        }
    }

    std::string prove(int32_t id, const std::string& proof) {
        return untilClosed("p-" + std::to_string(id) + "-" + std::to_string(proof.size()) + "-" + proof);
    }

    // The reply to "s" or "t".
    std::string table(const char* request = "t") {
        auto c = connect();
        if (!c)
            return "(no connection)";
        c->send(request, kWait);
        return readUntil(*c, [](const std::string& got) { return got.find("%end%") != std::string::npos; });
    }

    // "none-", or "<bytes>-" and the proof.
    std::string watch(const std::string& pseudo) {
        auto c = connect();
        if (!c)
            return "(no connection)";
        c->send("w-" + pseudo + "-", kWait);
        return readUntil(*c, [](const std::string& got) {
            if (got == "none-")
                return true;
            const size_t dash = got.find('-');
            return dash != std::string::npos && got.size() - dash - 1 >= std::stoul(got.substr(0, dash));
        });
    }

    // The id the server gives the upload, 0 when it refused it.
    int32_t upload(const std::string& pseudo, int32_t best, int32_t id = -1) {
        auto c = connect();
        if (!c)
            return 0;
        c->send("z-" + pseudo + "-" + std::to_string(best) + "-1,5-Android-" +
                    (id < 0 ? std::string("null") : std::to_string(id)) + "-",
                kWait);
        char buffer[64];
        NetResult r = c->receive(buffer, sizeof(buffer), kWait);
        return r.ok() ? std::stoi(std::string(buffer, r.bytes)) : 0;
    }

    template <class Done> static std::string readUntil(Connection& c, Done done) {
        std::string got;
        char buffer[65536];
        while (!done(got)) {
            NetResult r = c.receive(buffer, sizeof(buffer), kWait);
            if (!r.ok())
                break;
            got.append(buffer, r.bytes);
        }
        return got;
    }

  private:
    PosixNetwork network_;
    uint16_t port_;
};

} // namespace tessaro::server::testing
