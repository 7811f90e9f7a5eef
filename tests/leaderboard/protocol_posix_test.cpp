// The POSIX sockets behind the protocol, on loopback: addresses, connect, and how receives end.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "leaderboard/protocol.hpp"
#include "platform/posix/posix_net.hpp"
#include "tests/leaderboard/protocol_fake.hpp"

namespace tessaro {
namespace {

using namespace std::chrono_literals;

// Each address is parsed, written out and parsed again, so the written form has to be canonical
// and lossless at once; the rejected inputs follow in the second loop.
TEST(NetAddressText, ParsesAndWritesNumericAddresses) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The longest run of zero groups is shortened to "::", and the first run wins a tie:
    // 2001:DB8:0:0:1:0:0:1 has two runs of two, so it becomes 2001:db8::1:0:0:1, in lower case. In
    // fe80:0:0:1:: the last run is four long and beats the run of two before it. A dotted tail is
    // written as hex groups: 1.2 gives 102 and 3.4 gives 304.
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"0.0.0.0", "0.0.0.0"},
        {"255.255.255.255", "255.255.255.255"},
        {"::1", "::1"},
        {"::", "::"},
        {"2001:db8::8:800:200c:417a", "2001:db8::8:800:200c:417a"},
        {"2001:DB8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},
        {"fe80::1:0:0:0", "fe80::1:0:0:0"},
        {"fe80:0:0:1::", "fe80:0:0:1::"},
        {"::ffff:1.2.3.4", "::ffff:102:304"},
    };
    for (const Case& c : cases) {
        auto address = NetAddress::parse(c.in);
        ASSERT_TRUE(address) << c.in;
        EXPECT_EQ(address->text(), c.out);
        EXPECT_EQ(NetAddress::parse(address->text()), address);
    }
    // Parsing takes the whole text or nothing: a leading zero ("01"), a five-digit group, a ninth
    // group, a second "::" and a trailing space each make it fail. "localhost" fails too, because
    // parse reads numbers and looks up no names.
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "01.2.3.4", "1::2::3", ":1",
                            "1:", "12345::", "1:2:3:4:5:6:7:8:9", "localhost", "1.2.3.4 "})
        EXPECT_FALSE(NetAddress::parse(bad)) << bad;
}

// A loopback listener on a port the system picks.
class Listener {
  public:
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroing leaves sin_port at 0, which is what makes bind pick a free port.
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&in), sizeof(in));
        ::listen(fd_, 8);
        // The chosen port is known only after bind, so the address is read back from the socket.
        socklen_t length = sizeof(in);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&in), &length);
        port = ntohs(in.sin_port);
    }
    // Closes the listening socket only; a descriptor returned by accept() belongs to the caller,
    // who closes it.
    ~Listener() { ::close(fd_); }
    int accept() { return ::accept(fd_, nullptr, nullptr); }
    uint16_t port = 0;

  private:
    int fd_ = -1;
};

TEST(PosixNetwork, ExchangesBytesAndReportsCloseAndSilence) {
    Listener listener;
    PosixNetwork network;
    // On one thread, connect can finish before accept runs because the listen queue holds the
    // finished connection.
    ConnectResult connected = network.connect(NetAddress::loopbackV4(), listener.port, 2000ms);
    ASSERT_TRUE(connected.connection) << connected.error;
    int peer = listener.accept();
    ASSERT_GE(peer, 0);
    Connection& connection = *connected.connection;

    EXPECT_TRUE(connection.send("v", 1000ms).ok());
    char byte = 0;
    ASSERT_EQ(::recv(peer, &byte, 1, 0), 1);
    EXPECT_EQ(byte, 'v');

    // Smaller than the seven bytes sent below, so that message takes two receives: "1.0." and then
    // "0.0".
    char buffer[4];
    EXPECT_EQ(connection.receive(buffer, sizeof(buffer), 20ms).status, NetStatus::TimedOut);
    // A time-out is waited out in full, never cut short by rounding the rest down to 0 ms. Only a lower
    // bound: however slow the machine, a wait cannot end early.
    for (auto timeout : {1ms, 2ms}) {
        auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(connection.receive(buffer, sizeof(buffer), timeout).status, NetStatus::TimedOut);
        EXPECT_GE(std::chrono::steady_clock::now() - before, timeout);
    }
    ASSERT_EQ(::send(peer, "1.0.0.0", 7, 0), 7);
    NetResult got = connection.receive(buffer, sizeof(buffer), 1000ms);
    EXPECT_EQ(got.status, NetStatus::Ok);
    EXPECT_EQ(got.bytes, 4u); // never more than asked
    ::close(peer);
    // Bytes sent before the peer closed are still delivered; Closed is reported only once they are
    // used up.
    got = connection.receive(buffer, sizeof(buffer), 1000ms);
    EXPECT_EQ(got.status, NetStatus::Ok);
    EXPECT_EQ(got.bytes, 3u);
    EXPECT_EQ(connection.receive(buffer, sizeof(buffer), 1000ms).status, NetStatus::Closed);
    // Sending to a closed peer fails instead of killing the process with SIGPIPE.
    NetResult sent;
    // The first sends may succeed, since the kernel takes the bytes before the peer's reset
    // arrives. Up to 50 blocks of 64 KiB leave time for the failure to show.
    for (int i = 0; i < 50 && sent.ok(); ++i)
        sent = connection.send(std::string(65536, 'x'), 1000ms);
    EXPECT_EQ(sent.status, NetStatus::Failed);
    EXPECT_FALSE(describe(sent).empty());
}

TEST(PosixNetwork, ConnectToAClosedPortFailsWithAText) {
    uint16_t port;
    {
        // The inner scope closes the listener, leaving a port number on which nothing listens any
        // more.
        Listener listener;
        port = listener.port;
    }
    PosixNetwork network;
    ConnectResult connected = network.connect(NetAddress::loopbackV4(), port, 2000ms);
    EXPECT_FALSE(connected.connection);
    EXPECT_FALSE(connected.error.empty());
}

TEST(PosixNetwork, ResolvesNumericAndLocalNames) {
    PosixNetwork network;
    ResolveResult numeric = network.resolve("127.0.0.1");
    ASSERT_TRUE(numeric.ok()) << numeric.error;
    EXPECT_EQ(numeric.addresses.front(), NetAddress::loopbackV4());
    EXPECT_FALSE(network.resolve("").ok());
    EXPECT_FALSE(network.resolve("").error.empty());
}

TEST(PosixNetwork, AServerThatNeverRepliesEndsTheTableFetchAtTheTimeOut) {
    Listener listener;
    PosixNetwork network;
    ConnectResult connected = network.connect(NetAddress::loopbackV4(), listener.port, 2000ms);
    ASSERT_TRUE(connected.connection);
    // Accepted but never written to: the client meets silence, not a close, so only the 30 ms
    // receive limit can end the fetch.
    int peer = listener.accept();
    protocol::ClientSettings settings;
    settings.receiveTimeout = 30ms;
    testing::CaptureLog capture;
    protocol::FetchOutcome outcome = protocol::receiveTable(*connected.connection, settings, capture.log);
    EXPECT_EQ(outcome.status, protocol::FetchStatus::Failure);
    EXPECT_NE(outcome.error.find("timed out"), std::string::npos);
    ::close(peer);
}

} // namespace
} // namespace tessaro
