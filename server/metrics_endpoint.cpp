/*
 * Accepts HTTP connections on one listening socket, reads each request up to its blank line,
 * writes one reply and closes. The endpoint holds only raw pointers to the open scrapes; the
 * handlers each scrape has pending own it through shared pointers. Closing a scrape takes it out
 * of the set at once, though the object lives until its last handler has run. The set and the
 * flags have no lock, so everything here must run on the loop's thread.
 */
#include "server/metrics_endpoint.hpp"

#include <array>

namespace tessaro::server {

using asio::ip::tcp;

// One connection, from accept to close. It uses the endpoint through a reference even in its
// destructor, so the endpoint must outlive every scrape.
class MetricsEndpoint::Scrape : public std::enable_shared_from_this<Scrape> {
  public:
    Scrape(MetricsEndpoint& owner, tcp::socket socket)
        : owner_(owner), socket_(std::move(socket)), timer_(owner.io_), serial_(++owner.accepted_) {
        owner_.scrapes_.insert(this);
    }
    ~Scrape() { owner_.scrapes_.erase(this); }

    void start() {
        // The request first, within the short deadline; then the reply, within the long one.
        timer_.expires_after(std::chrono::milliseconds(owner_.limits_.readTimeoutMs));
        // Setting a new expiry or cancelling ends this wait with an error, so only a deadline that
        // really passed closes the connection.
        timer_.async_wait([self = shared_from_this()](const asio::error_code& ec) {
            if (!ec)
                self->close();
        });
        read();
    }

    void close() {
        // The timer, the read, the write, makeRoom() and stop() can each end a scrape; only the
        // first call acts.
        if (closed_)
            return;
        closed_ = true;
        owner_.scrapes_.erase(this); // its slot is free at once, whatever its handlers still have to run
        asio::error_code ec;
        socket_.shutdown(tcp::socket::shutdown_both, ec);
        socket_.close(ec);
        // Without this the pending wait would keep the object alive until its deadline.
        timer_.cancel();
    }

    bool waitingForRequest() const { return !answering_; }
    uint64_t serial() const { return serial_; }

  private:
    void read() {
        socket_.async_read_some(
            asio::buffer(chunk_), [self = shared_from_this()](const asio::error_code& ec, size_t n) {
                // A read that had completed before close() still arrives here without an error,
                // hence the second test.
                if (ec || self->closed_)
                    return self->close();
                self->in_.append(self->chunk_.data(), n);
                // The whole buffer is searched, so a blank line split between two reads is still
                // found.
                if (self->in_.find("\r\n\r\n") != std::string::npos ||
                    self->in_.find("\n\n") != std::string::npos)
                    return self->answer();
                // Tested after each read, so with the default limit of 8192 and chunks of 2048 the
                // buffer holds at most 10240 bytes.
                if (self->in_.size() > self->owner_.limits_.maxRequestBytes)
                    return self->reply("431 Request Header Fields Too Large", "request too large\n");
                self->read();
            });
    }

    // Only the first line counts: "GET /metrics?x=1 HTTP/1.1" gives the method "GET" and the
    // target "/metrics". A line without a space is all method, with an empty target.
    void answer() {
        const std::string line = in_.substr(0, in_.find_first_of("\r\n"));
        const size_t space = line.find(' ');
        const std::string method = line.substr(0, space);
        std::string target = space == std::string::npos ? "" : line.substr(space + 1);
        target = target.substr(0, target.find(' '));
        target = target.substr(0, target.find('?'));
        if (method != "GET")
            return reply("405 Method Not Allowed", "only GET\n");
        if (target != "/metrics")
            return reply("404 Not Found", "the metrics are at /metrics\n");
        reply("200 OK", renderPrometheus(owner_.counters_));
    }

    void reply(const char* status, const std::string& body) {
        // From here on makeRoom() no longer picks this scrape.
        answering_ = true;
        timer_.expires_after(std::chrono::milliseconds(owner_.limits_.replyTimeoutMs));
        timer_.async_wait([self = shared_from_this()](const asio::error_code& ec) {
            if (!ec)
                self->close();
        });
        // Kept in a member because the asynchronous write refers to these bytes until its handler
        // runs.
        out_ = std::string("HTTP/1.1 ") + status +
               "\r\nContent-Type: text/plain; version=0.0.4; charset=utf-8\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        asio::async_write(socket_, asio::buffer(out_),
                          [self = shared_from_this()](const asio::error_code&, size_t) { self->close(); });
    }

    MetricsEndpoint& owner_;
    tcp::socket socket_;
    asio::steady_timer timer_;
    const uint64_t serial_; // the order of the connections
    std::array<char, 2048> chunk_{};
    std::string in_, out_;
    bool answering_ = false;
    bool closed_ = false;
};

MetricsEndpoint::MetricsEndpoint(asio::io_context& io, ServerCounters& counters, Log& log,
                                 MetricsLimits limits)
    : io_(io), counters_(counters), log_(log), limits_(limits), acceptor_(io), retry_(io) {}

MetricsEndpoint::~MetricsEndpoint() {
    asio::error_code ec;
    acceptor_.close(ec);
}

bool MetricsEndpoint::start(const std::string& bind, uint16_t port, std::string* error) {
    asio::error_code ec;
    auto address = asio::ip::make_address(bind, ec);
    // Reads ec by reference, so the message tells of the step that has just failed.
    auto fail = [&](const char* what) {
        if (error)
            *error = std::string("metrics: ") + what + ": " + ec.message();
        asio::error_code ignored;
        acceptor_.close(ignored);
        return false;
    };
    if (ec)
        return fail("bad address");
    tcp::endpoint endpoint(address, port);
    acceptor_.open(endpoint.protocol(), ec);
    if (ec)
        return fail("cannot open the socket");
    acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
    acceptor_.bind(endpoint, ec);
    if (ec)
        return fail("cannot bind");
    acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        return fail("cannot listen");
    // Read back because port 0 lets the system choose one.
    port_ = acceptor_.local_endpoint(ec).port();
    accept();
    LogLine line;
    line << "metrics on " << bind << " port " << static_cast<int>(port_) << " at /metrics";
    log_.info(line);
    return true;
}

void MetricsEndpoint::accept() {
    acceptor_.async_accept([this](const asio::error_code& ec, tcp::socket socket) {
        // A connection accepted just before stop() is dropped here, and its socket closes with the
        // handler.
        if (stopped_ || ec == asio::error::operation_aborted)
            return;
        if (ec) {
            // Out of descriptors and the like: wait a little instead of spinning.
            retry_.expires_after(std::chrono::milliseconds(100));
            retry_.async_wait([this](const asio::error_code& e) {
                if (!e && !stopped_)
                    accept();
            });
            return;
        }
        if (makeRoom()) {
            std::make_shared<Scrape>(*this, std::move(socket))->start();
        } else {
            asio::error_code ignored;
            socket.close(ignored);
        }
        accept();
    });
}

bool MetricsEndpoint::makeRoom() {
    if (scrapes_.size() < static_cast<size_t>(limits_.maxScrapes))
        return true;
    Scrape* oldest = nullptr;
    // With serials 3 and 7 waiting and 1 being answered, 3 is chosen.
    for (Scrape* s : scrapes_)
        if (s->waitingForRequest() && (!oldest || s->serial() < oldest->serial()))
            oldest = s;
    if (!oldest)
        return false; // all of them are being answered, which takes no time
    counters_.scrapesDropped.fetch_add(1, std::memory_order_relaxed);
    // Removes it from the set before returning, so the new scrape stays within the limit.
    oldest->close();
    return true;
}

void MetricsEndpoint::stop() {
    stopped_ = true;
    asio::error_code ec;
    acceptor_.close(ec);
    retry_.cancel();
    // Copied because close() erases from the set, which would invalidate the iterator of a loop
    // over it.
    std::vector<Scrape*> open(scrapes_.begin(), scrapes_.end());
    for (Scrape* s : open)
        s->close();
}

} // namespace tessaro::server
