#pragma once
// Connections to a loopback server from a chosen loopback address (127.0.0.2, 127.0.1.7, ...): every
// address of 127/8 is the local host, so one machine can stand for many clients' addresses.
#include <cstdint>

namespace tessaro::server::testing {

// A blocking TCP connection from source to 127.0.0.1:port; -1 when it fails. A receiveBuffer above 0
// shrinks the socket's receive buffer first, so that a reply left unread stays in the server.
int connectFrom(const char* source, uint16_t port, int receiveBuffer = 0);

} // namespace tessaro::server::testing
