#pragma once
// The Network interface over POSIX sockets: getaddrinfo, non-blocking sockets driven by poll() so that
// connect, send and receive each end at their time-out.
#include "platform/net.hpp"

namespace tessaro {

class PosixNetwork final : public Network {
  public:
    ResolveResult resolve(std::string_view host) override;
    ConnectResult connect(const NetAddress& address, uint16_t port,
                          std::chrono::milliseconds timeout) override;
};

} // namespace tessaro
