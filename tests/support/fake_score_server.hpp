#pragma once
// A score server of the Parts' protocol played by a test on a loopback port: it answers "v" with a
// version, "s" with a fixed table and an upload with the id 5, and closes on any other request (the
// table with marks, a proof), one connection at a time, until it is destroyed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace tessaro::testing {

class FakeScoreServer {
  public:
    explicit FakeScoreServer(std::string table, std::string version = "1.0")
        : table_(std::move(table)), version_(std::move(version)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so sin_port stays 0 and the system picks a free port; getsockname() then writes
        // the chosen one back into a.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
            ::listen(listen_, 8) != 0 || ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeScoreServer() {
        // The thread is joined before the socket is closed, because serve() still polls listen_
        // until it sees the flag.
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (listen_ >= 0)
            ::close(listen_);
    }
    FakeScoreServer(const FakeScoreServer&) = delete;
    FakeScoreServer& operator=(const FakeScoreServer&) = delete;

    uint16_t port() const { return port_; } // 0: it could not listen
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  private:
    void serve() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            int c = ::accept(listen_, nullptr, nullptr);
            if (c < 0)
                continue;
            timeval t{2, 0};
            ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
            char buf[4096];
            for (;;) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                if (buf[0] != 'v' && buf[0] != 's' && buf[0] != 'z')
                    break; // as the Parts' server does on a request it does not know ("t", "p", "w")
                const std::string& reply = buf[0] == 'v' ? version_ : buf[0] == 's' ? table_ : id_;
                ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
                if (buf[0] == 'z')
                    break;
            }
            ::close(c);
        }
    }
    std::string table_, version_, id_ = "5";
    int listen_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace tessaro::testing
