#pragma once
// TCP as the game sees it: host name resolution, and stream connections whose every blocking step
// (connect, send, receive) has a time-out. The game code talks to the abstract Network and Connection,
// so tests can script a server; platform/posix/ holds the socket implementation.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

// A numeric IPv4 or IPv6 address (no port).
struct NetAddress {
    enum class Family : uint8_t { V4, V6 };
    Family family = Family::V4;
    std::array<uint8_t, 16> bytes{}; // network order; IPv4 uses the first four
    uint32_t scopeId = 0;            // IPv6 link-local scope, 0 otherwise

    // "127.0.0.1", "::1".
    std::string text() const;
    // Reads a numeric address text; host names are not resolved here.
    static std::optional<NetAddress> parse(std::string_view text);
    static NetAddress loopbackV4();

    friend bool operator==(const NetAddress&, const NetAddress&) = default;
};

// Addresses in the order the resolver gave them; error holds the resolver's text when it failed.
struct ResolveResult {
    std::vector<NetAddress> addresses;
    std::string error;
    bool ok() const { return error.empty() && !addresses.empty(); }
};

enum class NetStatus {
    Ok,       // bytes moved (bytes > 0 for a receive)
    Closed,   // the peer closed the connection: a receive returned no bytes
    TimedOut, // the time-out passed first
    Failed,   // any other error (code holds errno when there is one)
};

struct NetResult {
    NetStatus status = NetStatus::Ok;
    size_t bytes = 0;
    int code = 0;
    bool ok() const { return status == NetStatus::Ok; }
};

// A short English text for a result: "timed out", "connection closed by the peer", the system's error text.
std::string describe(const NetResult& result);

class Connection {
  public:
    virtual ~Connection() = default;
    // Sends every byte of data; the time-out bounds the whole send.
    virtual NetResult send(std::string_view data, std::chrono::milliseconds timeout) = 0;
    // One receive of at most capacity bytes into buffer: Ok with 1 to capacity bytes, Closed when the peer
    // has closed, TimedOut when nothing arrived in time, Failed otherwise.
    virtual NetResult receive(char* buffer, size_t capacity, std::chrono::milliseconds timeout) = 0;
    // Idempotent; the destructor closes too.
    virtual void close() = 0;
};

struct ConnectResult {
    std::unique_ptr<Connection> connection; // null on failure
    std::string error;
};

class Network {
  public:
    virtual ~Network() = default;
    // Blocking; the resolver's own time limits apply.
    virtual ResolveResult resolve(std::string_view host) = 0;
    virtual ConnectResult connect(const NetAddress& address, uint16_t port,
                                  std::chrono::milliseconds timeout) = 0;
};

// Where exchanges read the time for their overall deadlines; tests inject a scripted one.
class NetClock {
  public:
    virtual ~NetClock() = default;
    virtual std::chrono::milliseconds now() const = 0;
};

// The monotonic system clock.
const NetClock& steadyNetClock();

} // namespace tessaro
