// A hostile server: the input is cut into reads (the first bytes say where), closes and silences
// included. The version check and table fetch must end, bounded, whatever arrives.
#include <cstdint>
#include <cstdlib>

#include "leaderboard/protocol.hpp"
#include "tests/leaderboard/protocol_fake.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    using namespace tessaro;
    using namespace tessaro::testing;
    if (size < 2)
        return 0;
    protocol::ClientSettings settings;
    settings.isBuiled = input[0] & 1;
    settings.AppliVersion = (input[0] & 2) ? "1.0" : "9,5";
    settings.maxTableBytes = 4096;
    FakeClock clock;
    settings.clock = &clock;
    FakeConnection connection;
    connection.clock = &clock;
    connection.perReceive = std::chrono::milliseconds(input[1]);
    size_t pos = 2;
    while (pos < size) {
        uint8_t control = input[pos++];
        if (control == 0xFF)
            connection.play(closed());
        else if (control == 0xFE)
            connection.play(silence());
        size_t length = std::min<size_t>(control % 64 + 1, size - pos);
        connection.play(testing::data(std::string(reinterpret_cast<const char*>(input) + pos, length)));
        pos += length;
    }
    Log log;
    protocol::FetchOutcome outcome = protocol::version(connection, settings, log);
    if (outcome.status == protocol::FetchStatus::Failure && outcome.error.empty())
        std::abort();
    if (connection.largestAsk > protocol::receiveBufferSize)
        std::abort();
    return 0;
}
