/*
 * Resolves host names and runs TCP connections on non-blocking sockets. connect opens a socket and
 * hands it to a PosixConnection, which owns it from then on. Connecting, sending and receiving
 * share one pattern: try the call at once, and if it would block, let waitFor poll until a
 * deadline fixed at the start. resolve has no deadline and blocks as long as getaddrinfo does.
 * Failures come back as results carrying an errno value or a text.
 */
#include "platform/posix/posix_net.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tessaro {

namespace {

using Clock = std::chrono::steady_clock;

// poll() wants whole milliseconds in an int; round up so a 0.5 ms rest still waits.
int pollMillis(Clock::time_point deadline) {
    // With 0.5 ms left this gives 1; a deadline already past gives 0, which makes poll check once
    // and return.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0)
        return 0;
    // Capped before the cast, as a very distant deadline would not fit in an int.
    return left.count() > 1'000'000'000 ? 1'000'000'000 : static_cast<int>(left.count());
}

// Waits for the events on fd until the deadline: 1 ready, 0 timed out, -1 failed (errno set).
int waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        // The remaining time is worked out again on each round, so repeated signals cannot stretch
        // the wait.
        int r = ::poll(&p, 1, pollMillis(deadline));
        // An error or hang-up on the socket also counts as ready; the caller's next socket call
        // finds out which it was.
        if (r > 0)
            return 1;
        if (r == 0)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

// Owns the descriptor and closes it on destruction. fd_ is -1 once closed, and send and receive
// then fail with EBADF.
class PosixConnection final : public Connection {
  public:
    explicit PosixConnection(int fd) : fd_(fd) {}
    ~PosixConnection() override { close(); }

    // Sends everything or reports how much went out: after a time-out or failure, the count tells
    // the caller how many bytes the socket had already accepted. Empty data succeeds with 0.
    NetResult send(std::string_view data, std::chrono::milliseconds timeout) override {
        if (fd_ < 0)
            return {NetStatus::Failed, 0, EBADF};
        auto deadline = Clock::now() + timeout;
        size_t sent = 0;
        while (sent < data.size()) {
            // The kernel may take only part: if it accepts 4 of 10 bytes, the next round starts at
            // byte 4. MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of a SIGPIPE
            // that would end the process.
            ssize_t n = ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                int w = waitFor(fd_, POLLOUT, deadline);
                if (w == 0)
                    return {NetStatus::TimedOut, sent, 0};
                if (w < 0)
                    return {NetStatus::Failed, sent, errno};
                continue;
            }
            return {NetStatus::Failed, sent, n < 0 ? errno : EPIPE};
        }
        return {NetStatus::Ok, sent, 0};
    }

    // Returns after the first bytes that arrive, which may be fewer than capacity; a caller that
    // needs more calls again.
    NetResult receive(char* buffer, size_t capacity, std::chrono::milliseconds timeout) override {
        if (fd_ < 0)
            return {NetStatus::Failed, 0, EBADF};
        // recv with no room returns 0, which would be mistaken for the peer closing.
        if (capacity == 0)
            return {NetStatus::Failed, 0, EINVAL};
        auto deadline = Clock::now() + timeout;
        for (;;) {
            ssize_t n = ::recv(fd_, buffer, capacity, 0);
            if (n > 0)
                return {NetStatus::Ok, static_cast<size_t>(n), 0};
            // Zero bytes means the peer ended its side in an orderly way, and is reported apart
            // from a failure.
            if (n == 0)
                return {NetStatus::Closed, 0, 0};
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return {NetStatus::Failed, 0, errno};
            int w = waitFor(fd_, POLLIN, deadline);
            if (w == 0)
                return {NetStatus::TimedOut, 0, 0};
            if (w < 0)
                return {NetStatus::Failed, 0, errno};
        }
    }

    void close() override {
        if (fd_ >= 0) {
            ::close(fd_);
            // Makes a second close harmless; otherwise it could close an unrelated file that had
            // since been given the same number.
            fd_ = -1;
        }
    }

  private:
    int fd_;
};

// Fills out for either family and returns the length connect needs. The port is converted to
// network byte order, while the address bytes are copied as they are.
socklen_t toSockaddr(const NetAddress& address, uint16_t port, sockaddr_storage& out) {
    std::memset(&out, 0, sizeof(out));
    if (address.family == NetAddress::Family::V4) {
        auto* in = reinterpret_cast<sockaddr_in*>(&out);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        std::memcpy(&in->sin_addr, address.bytes.data(), 4);
        return sizeof(sockaddr_in);
    }
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&out);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(port);
    in6->sin6_scope_id = address.scopeId;
    std::memcpy(&in6->sin6_addr, address.bytes.data(), 16);
    return sizeof(sockaddr_in6);
}

std::string errnoText(int code) {
    return describe(NetResult{NetStatus::Failed, 0, code});
}

} // namespace

ResolveResult PosixNetwork::resolve(std::string_view host) {
    ResolveResult result;
    std::string name(host);
    // c_str() would end at an embedded NUL, so a different, shorter name would be looked up.
    if (name.empty() || name.find('\0') != std::string::npos) {
        result.error = "invalid host name";
        return result;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* list = nullptr;
    int rc = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
    if (rc != 0) {
        // EAI_SYSTEM means the real cause is in errno; other codes have their own texts.
        result.error = rc == EAI_SYSTEM ? errnoText(errno) : ::gai_strerror(rc);
        return result;
    }
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        NetAddress address;
        if (ai->ai_family == AF_INET) {
            address.family = NetAddress::Family::V4;
            std::memcpy(address.bytes.data(), &reinterpret_cast<sockaddr_in*>(ai->ai_addr)->sin_addr, 4);
        } else if (ai->ai_family == AF_INET6) {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(ai->ai_addr);
            address.family = NetAddress::Family::V6;
            std::memcpy(address.bytes.data(), &in6->sin6_addr, 16);
            // A link-local IPv6 address needs its scope to pick the interface; toSockaddr puts it
            // back.
            address.scopeId = in6->sin6_scope_id;
        } else {
            continue;
        }
        result.addresses.push_back(address);
    }
    ::freeaddrinfo(list);
    if (result.addresses.empty())
        result.error = "no address for this host name";
    return result;
}

ConnectResult PosixNetwork::connect(const NetAddress& address, uint16_t port,
                                    std::chrono::milliseconds timeout) {
    ConnectResult result;
    sockaddr_storage storage;
    socklen_t length = toSockaddr(address, port, storage);
    int family = address.family == NetAddress::Family::V4 ? AF_INET : AF_INET6;
    int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        result.error = errnoText(errno);
        return result;
    }
    // Requests are a few bytes sent once: no reason to wait for more to fill a segment.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    auto deadline = Clock::now() + timeout;
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<sockaddr*>(&storage), length);
    } while (rc < 0 && errno == EINTR);
    // EINPROGRESS is the normal answer of a non-blocking socket: the attempt goes on in the
    // background.
    if (rc < 0 && errno != EINPROGRESS) {
        result.error = errnoText(errno);
        ::close(fd);
        return result;
    }
    if (rc < 0) {
        // The socket becomes writable when the attempt ends, whether it worked or not.
        int w = waitFor(fd, POLLOUT, deadline);
        if (w <= 0) {
            result.error = w == 0 ? "timed out" : errnoText(errno);
            ::close(fd);
            return result;
        }
        // SO_ERROR tells the two apart: a refused connection polls as ready but yields
        // ECONNREFUSED here.
        int error = 0;
        socklen_t errorLength = sizeof(error);
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) < 0)
            error = errno;
        if (error != 0) {
            result.error = errnoText(error);
            ::close(fd);
            return result;
        }
    }
    // Ownership of fd passes to the connection; each failure path above has closed it already.
    result.connection = std::make_unique<PosixConnection>(fd);
    return result;
}

} // namespace tessaro
