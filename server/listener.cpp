/*
 * Opens, configures, binds and listens on a TCP socket, then returns its native handle, or -1 with
 * the reason in error when one of these steps fails.
 */
#include "server/listener.hpp"

#include "server/asio.hpp"

namespace tessaro::server {

int listenOn(const std::string& bind, uint16_t port, std::string* error) {
    using asio::ip::tcp;
    asio::error_code ec;
    auto address = asio::ip::make_address(bind, ec);
    if (ec) {
        if (error)
            *error = "bad bind address " + bind + ": " + ec.message();
        return -1;
    }
    asio::io_context io;
    tcp::acceptor acceptor(io);
    tcp::endpoint endpoint(address, port);
    auto fail = [&](const char* what) {
        if (error)
            *error = std::string(what) + " " + bind + " port " + std::to_string(port) + ": " + ec.message();
        return -1;
    };
    acceptor.open(endpoint.protocol(), ec);
    if (ec)
        return fail("cannot open a socket for");
    // Set before bind, which is where it takes effect.
    acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (ec)
        return fail("cannot set SO_REUSEADDR for");
    acceptor.bind(endpoint, ec);
    if (ec)
        return fail("cannot bind");
    acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        return fail("cannot listen on");
    // Release hands the socket to the caller; otherwise the acceptor's destructor would close it,
    // as it does on the failure paths.
    return acceptor.release(ec);
}

} // namespace tessaro::server
