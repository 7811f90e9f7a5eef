#pragma once
// The game port, bound and listening before anything else starts: the server binds before it creates or
// opens its database, so a port already taken (or an address this machine does not have) is told at once,
// naming the address and the port, and nothing has been written.
#include <cstdint>
#include <string>

namespace tessaro::server {

// A listening TCP socket on the numeric address and port (0: any free port); -1 and the reason
// ("cannot bind 127.0.0.1 port 4444: Address already in use") when it cannot be had.
int listenOn(const std::string& bind, uint16_t port, std::string* error);

} // namespace tessaro::server
