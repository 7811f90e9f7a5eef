// The three exchanges against a scripted server: what is sent, how replies are gathered and parsed,
// and how each fault ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "leaderboard/protocol.hpp"
#include "tests/leaderboard/protocol_fake.hpp"

namespace tessaro {
namespace {

using namespace protocol;
using namespace std::chrono_literals;
using testing::CaptureLog;
using testing::closed;
using testing::data;
using testing::FakeConnection;
using testing::silence;
using testing::Step;

// A plain copy of the fields the tests compare. The defaulted operator== lets two whole tables be
// compared at once, with the averages compared exactly.
struct Row {
    std::string name;
    int32_t best;
    double average;
    std::string platform;
    int32_t point;
    bool operator==(const Row&) const = default;
};

// Keeps the order of outcome.rows, because the callers check the sorting as well as the values.
std::vector<Row> rowsOf(const FetchOutcome& outcome) {
    std::vector<Row> rows;
    for (const PlayerScore& p : outcome.rows)
        rows.push_back({p.Name, p.highScore, p.scoreMoyen, p.OperatingSystem, p.point});
    return rows;
}

// The average is compared with == and no tolerance, so the tests use averages a double holds
// exactly, such as 35.5 and 40.25. With the empty description, gmock builds the failure text from
// the matcher's name and parameters.
MATCHER_P5(IsRow, name, best, average, platform, point, "") {
    return arg.name == name && arg.best == best && arg.average == average && arg.platform == platform &&
           arg.point == point;
}

// The client's settings, the scripted server and the log an exchange writes, and the three exchanges
// run against a script: each suite below tests one of them.
class Exchange : public ::testing::Test {
  protected:
    // The connection and the log stay in the fixture for the test to inspect after the call.
    // serve() replaces the connection, so sent and receives describe the last exchange alone,
    // while capture goes on collecting: loops that count lines clear capture.lines first.
    FetchOutcome fetch(std::vector<Step> script) {
        return receiveTable(serve(std::move(script)), settings, capture.log);
    }
    // An up-to-date client asks for the table on the same connection, so a script for this helper
    // holds the version reply first and the table's reply after it.
    FetchOutcome check(std::vector<Step> script) {
        return version(serve(std::move(script)), settings, capture.log);
    }
    // Starts on a connection that is already open; the connect that comes before it in uploadScore
    // has its own tests further down.
    UploadOutcome upload(UploadRequest request, std::vector<Step> script) {
        return uploadExchange(serve(std::move(script)), request, settings, capture.log);
    }
    // The assignment also resets failSends, clock and perReceive. A test that needs one of them
    // sets it after assigning connection and then calls the protocol function itself, since the
    // helpers above would replace the fake again.
    FakeConnection& serve(std::vector<Step> script) {
        connection = FakeConnection(std::move(script));
        return connection;
    }
    // Read by each exchange when it is called, so a test may change a setting between two calls.
    // GoogleTest builds a new fixture for every test, so no change carries over to the next one.
    ClientSettings settings;
    FakeConnection connection;
    CaptureLog capture;
};

// TEST_F names the suite after its fixture class, so an empty subclass gives each exchange a suite
// of its own.
class TableFetch : public Exchange {};

// A row is four fields split at '-': name, best score, average, platform. An incomplete or
// unreadable row fails the whole table, except for an unreadable average, which has its own test
// below.
TEST_F(TableFetch, RepliesParseAsTheProtocolFixesThem) {
    struct Case {
        const char* reply;
        FetchStatus status;
        size_t rows;
    };
    // %null% means an empty table wherever it stands, even among other fields, whereas no fields
    // at all is a failure. 2147483648 is one more than an int32_t holds, and 9.5 is no whole
    // number, so both fail as scores.
    const Case cases[] = {
        {"alpha7-120-35,5-Android-beta9-90-40,25-IOS-%end%", FetchStatus::Table, 2},
        {"alpha7-120-35,5-Android-beta9-90-40,25-IOS%end%", FetchStatus::Table, 2},
        {"--alpha7--120-35.5---Android--%end%", FetchStatus::Table, 1}, // empty fields drop out
        {"%null%%end%", FetchStatus::EmptyTable, 0},
        {"%null%-%end%", FetchStatus::EmptyTable, 0},
        {"x%null%x-1-2-%end%", FetchStatus::EmptyTable, 0},
        {"%end%", FetchStatus::Failure, 0},
        {"---%end%", FetchStatus::Failure, 0},
        {"alpha7-120-35,5-%end%", FetchStatus::Failure, 0},
        {"alpha7-120-35,5-Android-beta9-%end%", FetchStatus::Failure, 0},
        {"alpha7-12x-35,5-Android-%end%", FetchStatus::Failure, 0},
        {"alpha7-2147483648-35,5-Android-%end%", FetchStatus::Failure, 0},
        {"alpha7-120-35,5-Android-beta9-9.5-40-IOS-%end%", FetchStatus::Failure, 0}, // no row handed over
        {"\x01\x02garbage\xFF\xFE%end%", FetchStatus::Failure, 0},
    };
    for (const Case& c : cases) {
        FetchOutcome outcome = fetch({data(c.reply)});
        EXPECT_EQ(outcome.status, c.status) << c.reply;
        EXPECT_EQ(outcome.rows.size(), c.rows) << c.reply;
        EXPECT_EQ(connection.sent, "s");
        // A failure must say why: the fault tests below look for this text in the log.
        if (c.status == FetchStatus::Failure) {
            EXPECT_FALSE(outcome.error.empty());
        }
    }
}

// The expected points fit twice the best score plus four times the average rounded to a whole
// number: 2 * 120 + 4 * 36 = 384 for 35.5, and 2 * 90 + 4 * 40 = 340 for 40.25. The two rows that
// tie at 90 are expected in the order of the reply.
TEST_F(TableFetch, RowsAreSortedByHighScoreHighestFirstWithTheirPoints) {
    FetchOutcome outcome = fetch({data("beta9-90-40,25-IOS-alpha7-120-35,5-Android-gamma-90-1-Other-%end%")});
    ASSERT_EQ(outcome.status, FetchStatus::Table);
    EXPECT_THAT(rowsOf(outcome), ::testing::ElementsAre(IsRow("alpha7", 120, 35.5, "Android", 384),
                                                        IsRow("beta9", 90, 40.25, "IOS", 340),
                                                        IsRow("gamma", 90, 1.0, "Other", 184)));
    // The reply is logged once, as it came and unsorted, without its end marker.
    EXPECT_EQ(capture.count(LogLevel::Debug, "beta9-90-40,25-IOS-alpha7-120-35,5-Android-gamma-90-1-Other-"),
              1u);
}

// An unreadable average costs only the average, not the row: the points are then 2 * 120 + 0 =
// 240. 1e39 is on the list because it lies beyond the range of a float, although a double could
// hold it.
TEST_F(TableFetch, UnreadableAverageBecomesZeroAfterTheErrorLine) {
    for (const char* average : {"abc", "NaN", "Infinity", "-Infinity", "1e39", "1,2,3"}) {
        capture.lines.clear();
        FetchOutcome outcome = fetch({data(std::string("alpha7-120-") + average + "-Android-%end%")});
        ASSERT_EQ(outcome.status, FetchStatus::Table) << average;
        EXPECT_EQ(outcome.rows[0].scoreMoyen, 0.0) << average;
        EXPECT_EQ(outcome.rows[0].point, 240) << average;
        EXPECT_EQ(capture.count(LogLevel::Error, "Il y a un gros problème !"), 1u) << average;
    }
}

TEST_F(TableFetch, BuffersKeptBetweenFetchesGiveWhatFreshOnesGive) {
    // One set of buffers through tables of every shape, the spent rows given back each time, as a client
    // does: nothing of an earlier fetch may show in a later one.
    std::string large;
    // The scores are i % 7, so the 300 rows hold many ties, and a difference in how ties are
    // ordered would show in the comparison. The long names do not fit the usual in-place storage
    // of a std::string.
    for (int i = 0; i < 300; ++i)
        large += "a player with a long pseudo " + std::to_string(i) + "-" + std::to_string(i % 7) + "-" +
                 std::to_string(i) + ",5-Android-";
    // The order matters: a long table comes before a short one, and a failure and an empty table
    // before further good ones, so that rows or text left in the buffers would turn up in the next
    // result.
    const std::string replies[] = {
        large + "%end%",
        "beta9-90-40,25-IOS-alpha7-120-35,5-Android-%end%", // shorter than the rows held
        "alpha7-120-35,5-Android-beta9-%end%",              // a failure after a row was read
        "%null%%end%",
        "gamma-5-1-Other-%end%",
        large + "%end%",
    };
    TableBuffers buffers;
    for (const std::string& reply : replies) {
        // The reference result comes from the same reply without buffers. It is played first
        // because fetch() replaces connection, which the next line then sets up again for the
        // second run.
        FetchOutcome fresh = fetch({data(reply)});
        connection = FakeConnection({data(reply)});
        FetchOutcome reused = receiveTable(connection, settings, capture.log, &buffers);
        EXPECT_EQ(reused.status, fresh.status) << reply.substr(0, 40);
        EXPECT_TRUE(rowsOf(reused) == rowsOf(fresh)) << reply.substr(0, 40);
        // Gives the rows back only after they were compared, since the move empties reused.rows.
        buffers.rows = std::move(reused.rows);
    }
}

TEST_F(TableFetch, ReplyIsGatheredAcrossReadsWithNothingInsertedBetweenThem) {
    // The marker and a two-byte character both straddle reads.
    FetchOutcome outcome =
        fetch({data("caf\xC3"),
               data("\xA9"
                    "01-1"),
               data("20-35,5-Andr"), data("oid-%e"), data("nd"), data("%trailing bytes are ignored")});
    ASSERT_EQ(outcome.status, FetchStatus::Table);
    EXPECT_THAT(rowsOf(outcome), ::testing::ElementsAre(IsRow("caf\xC3\xA9"
                                                              "01",
                                                              120, 35.5, "Android", 384)));
    // One read per step: the sixth brings the last '%' of the marker, and nothing is read after
    // it.
    EXPECT_EQ(connection.receives, 6u);
}

// The reply comes to 45785 bytes in a single step, which the fake hands out in pieces no larger
// than each read asks for.
TEST_F(TableFetch, EveryReadAsksForAtMost9999Bytes) {
    std::string reply;
    for (int i = 0; i < 2000; ++i)
        reply += "player" + std::to_string(i) + "-" + std::to_string(i) + "-1,5-IOS-";
    reply += "%end%";
    FetchOutcome outcome = fetch({data(reply)});
    ASSERT_EQ(outcome.status, FetchStatus::Table);
    EXPECT_EQ(outcome.rows.size(), 2000u);
    // Rows are sent with rising scores 0 to 1999, so the last one sent must come out first.
    EXPECT_EQ(outcome.rows.front().highScore, 1999);
    EXPECT_EQ(connection.largestAsk, receiveBufferSize);
    // With reads of 9999 bytes the division gives 4, so at least five reads are needed.
    EXPECT_GT(connection.receives, reply.size() / receiveBufferSize);
}

// Whatever the fault, no rows are handed over, not even those already received, and the outcome's
// error is logged exactly once as a warning.
TEST_F(TableFetch, FaultsEndTheFetchAsAFailureWithAWarning) {
    settings.maxTableBytes = 64;
    struct Case {
        const char* what;
        std::vector<Step> script;
    };
    // In "silent after some rows" the bytes after the silence would complete a valid table, so the
    // case fails if the fetch reads on after a time-out. With the cap at 64, the 65 bytes go over
    // it by one, and the garbage passes it on the second read, at 80.
    const Case cases[] = {
        {"closed before any byte", {closed()}},
        {"closed before %end%", {data("alpha7-120-35,5-Android-"), closed()}},
        {"silent", {silence()}},
        {"silent after some rows", {data("alpha7-120-"), silence(), data("35,5-Android-%end%")}},
        {"read error", {Step{Step::Fail, {}}}},
        {"larger than the cap", {data(std::string(65, 'x')), data("%end%")}},
        {"garbage that never ends", {data(std::string(40, '\xFF')), data(std::string(40, '-'))}},
    };
    for (const Case& c : cases) {
        capture.lines.clear();
        FetchOutcome outcome = fetch(c.script);
        EXPECT_EQ(outcome.status, FetchStatus::Failure) << c.what;
        EXPECT_TRUE(outcome.rows.empty()) << c.what;
        EXPECT_EQ(capture.count(LogLevel::Warning, outcome.error), 1u) << c.what;
    }
}

// Each byte arrives after 500 ms, well within the 1000 ms allowed for one read, so only the
// deadline of the whole exchange can end this. Six reads use up the 3000 ms; the bound of 7 leaves
// room for one more. No read may be given more than receiveTimeout.
TEST_F(TableFetch, ADripFeedingServerIsCutOffByTheExchangeDeadline) {
    testing::FakeClock clock;
    settings.clock = &clock;
    settings.receiveTimeout = 1000ms;
    settings.exchangeTimeout = 3000ms;
    std::vector<Step> drip;
    for (int i = 0; i < 100; ++i)
        drip.push_back(data("a"));
    connection = FakeConnection(drip);
    connection.clock = &clock;
    connection.perReceive = 500ms;
    FetchOutcome outcome = receiveTable(connection, settings, capture.log);
    EXPECT_EQ(outcome.status, FetchStatus::Failure);
    EXPECT_LE(connection.receives, 7u);
    EXPECT_LE(connection.lastTimeout, 1000ms);
}

class VersionCheck : public Exchange {};

// Either side may write its decimals with a comma or a point. A server version that is equal or
// lower lets the client go on, and a version that is no finite number fails the check on either
// side.
TEST_F(VersionCheck, NewerServerVersionIsOutdatedInEitherConvention) {
    struct Case {
        const char* server;
        const char* appli;
        FetchStatus status;
    };
    const Case cases[] = {
        {"1,5", "1.4", FetchStatus::Outdated},     {"1.5", "1,4", FetchStatus::Outdated},
        {"1,5", "1.5", FetchStatus::EmptyTable},   {"1,4", "1.5", FetchStatus::EmptyTable},
        {"1,9", "1.10", FetchStatus::Outdated}, // versions compare as single numbers
        {" 2 ", "1.99", FetchStatus::Outdated},    {"1.2.3", "1.0", FetchStatus::Failure},
        {"1.0", "1.2.3", FetchStatus::Failure},    {"NaN", "1.0", FetchStatus::Failure},
        {"Infinity", "1.0", FetchStatus::Failure}, {"beta", "1.0", FetchStatus::Failure},
        {"1.0", "", FetchStatus::Failure},
    };
    // The flag changes how the client's own version is normalised, but must not change any
    // verdict.
    for (bool isBuiled : {true, false}) {
        settings.isBuiled = isBuiled;
        for (const Case& c : cases) {
            settings.AppliVersion = c.appli;
            FetchOutcome outcome = check({data(c.server), data("%null%%end%")});
            EXPECT_EQ(outcome.status, c.status) << c.server << " vs " << c.appli << " isBuiled=" << isBuiled;
            // The normalised client version is set in every outcome, failures included.
            EXPECT_EQ(outcome.AppliVersion, normaliseDecimal(c.appli, isBuiled));
            // Only an up-to-date client goes on to ask for the table.
            EXPECT_EQ(connection.sent, c.status == FetchStatus::EmptyTable ? "vs" : "v");
        }
    }
}

// 1.25 is lower than 1.4, so the client goes on to the table. The server's "1,25" is logged with a
// point, after normalisation. The version must be taken from the first read alone, as the table's
// bytes follow on the same connection.
TEST_F(VersionCheck, LogsTheServersVersionThenTheClientsThenFetchesTheTable) {
    settings.AppliVersion = "1.4";
    FetchOutcome outcome = check({data("1,25"), data("alpha7-120-35,5-Android-%end%")});
    ASSERT_EQ(outcome.status, FetchStatus::Table);
    EXPECT_EQ(outcome.rows.size(), 1u);
    // At least two, because the table fetch adds lines of its own; an ASSERT, because the next
    // lines index into the vector.
    ASSERT_GE(capture.lines.size(), 2u);
    EXPECT_EQ(capture.lines[0], std::make_pair(LogLevel::Warning, std::string("1.25")));
    EXPECT_EQ(capture.lines[1], std::make_pair(LogLevel::Warning, std::string("1.4")));
    EXPECT_EQ(connection.sends, (std::vector<std::string>{"v", "s"}));
}

TEST_F(VersionCheck, MissingVersionReplyFails) {
    settings.AppliVersion = "1.0";
    for (auto script : {std::vector<Step>{closed()}, std::vector<Step>{silence()}}) {
        capture.lines.clear();
        FetchOutcome outcome = check(script);
        EXPECT_EQ(outcome.status, FetchStatus::Failure);
        EXPECT_EQ(capture.count(LogLevel::Warning, outcome.error), 1u);
        EXPECT_EQ(connection.sent, "v");
    }
    // The reply is good here, so only the failed send can make the check fail.
    connection = FakeConnection({data("1.0")});
    connection.failSends = true;
    EXPECT_EQ(version(connection, settings, capture.log).status, FetchStatus::Failure);
}

class Upload : public Exchange {};

// An id of -1 is sent as "null", and the average goes out with a decimal comma. The reply is
// trimmed before it is read as a number, yet logged untrimmed, hence the double space before 17
// and the one after it.
TEST_F(Upload, FirstUploadSendsNullAndLogsTheNewId) {
    settings.platform = RunningPlatform::Android;
    UploadOutcome outcome = upload({"runner01", 412, 87.25f, -1}, {data(" 17 ")});
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.id, 17);
    EXPECT_EQ(connection.sent, "z-runner01-412-87,25-Android-null-");
    EXPECT_EQ(capture.count(LogLevel::Info, "Son nouvelle id est :  17 "), 1u);
}

// The id that comes back replaces the one sent, even if it differs, and no line is logged for it.
// A whole average is sent without decimals: 90.
TEST_F(Upload, LaterUploadsCarryTheIdAndStoreWhateverComesBack) {
    UploadOutcome outcome = upload({"runner01", 500, 90.0f, 17}, {data("23")});
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.id, 23);
    EXPECT_EQ(connection.sent, "z-runner01-500-90-invalid platform-17-");
    EXPECT_TRUE(capture.lines.empty());
}

TEST_F(Upload, FaultsEndTheUploadAsAFailure) {
    // refused: what an upload without an id makes of it (an answer that is no id means the server
    // holds the pseudo); an upload with an id never counts as refused.
    struct Case {
        const char* what;
        std::vector<Step> script;
        bool refused;
    };
    // Silence and a reset leave open what the server did, so they never refuse the pseudo; a close
    // or an unreadable answer does. 4294967296 is 2^32, which would wrap to 0 if it were cut down
    // to 32 bits.
    const Case cases[] = {
        {"closed", {closed()}, true},
        {"silent", {silence()}, false},
        {"reset", {Step{Step::Fail, {}}}, false},
        {"garbage", {data("%null%")}, true},
        {"overflowing id", {data("4294967296")}, true},
        {"empty", {data("  ")}, true},
    };
    for (const Case& c : cases) {
        // Each fault runs with an id and without one, since only the second can end as refused.
        for (int32_t id : {3, -1}) {
            UploadOutcome outcome = upload({"runner01", 1, 1.0f, id}, c.script);
            EXPECT_FALSE(outcome.ok) << c.what;
            EXPECT_FALSE(outcome.error.empty()) << c.what;
            EXPECT_EQ(outcome.refused, id < 0 && c.refused) << c.what << " " << id;
        }
    }
    // The scripted close would count as refused had the request gone out, so the failed send has
    // to be what decides.
    connection = FakeConnection({closed()});
    connection.failSends = true;
    UploadOutcome unsent = uploadExchange(connection, {"runner01", 1, 1.0f, -1}, settings, capture.log);
    EXPECT_FALSE(unsent.ok || unsent.refused); // never sent: nothing was refused
    // The '-' in the name is the protocol's separator and would shift the fields after it, so the
    // request is turned down before the send.
    EXPECT_FALSE(upload({"bad-name", 1, 1.0f, -1}, {closed()}).refused);
    EXPECT_EQ(connection.sent, ""); // a refused request is never sent
}

// Hands out one prepared connection and records what the connect was asked for. next is moved out
// by the first successful connect, so a test that needs another has to set it again.
class FakeNetwork final : public Network {
  public:
    ResolveResult resolve(std::string_view) override { return {}; }
    ConnectResult connect(const NetAddress&, uint16_t p, std::chrono::milliseconds timeout) override {
        port = p;
        askedTimeout = timeout;
        // A connect never takes more of the clock than its time-out, even if takes is longer.
        if (clock)
            clock->advance(std::min(takes, timeout));
        ConnectResult result;
        if (refuse || takes >= timeout)
            result.error = "refused";
        else
            result.connection = std::move(next);
        return result;
    }
    std::unique_ptr<Connection> next;
    bool refuse = false;
    uint16_t port = 0;
    std::chrono::milliseconds askedTimeout{0};
    // How long the connect takes on the clock; as long as its time-out or longer: it times out.
    testing::FakeClock* clock = nullptr;
    std::chrono::milliseconds takes{0};
};

// The values are asked for only once the connection stands, so an upload carries the values of
// that moment and a refused connect never asks for them.
TEST(UploadScore, ConnectsThenTakesTheValuesThenExchanges) {
    CaptureLog capture;
    FakeNetwork network;
    // The server lives in the test and is only lent out, so it can still be inspected after
    // uploadScore has finished with its connection.
    FakeConnection server({data("42")});
    FakeConnection* connection = &server;
    network.next = std::make_unique<testing::BorrowedConnection>(server);
    bool connected = false;
    UploadOutcome outcome = uploadScore(
        network, NetAddress::loopbackV4(), 4444,
        [&] {
            // Checked inside the callback, because afterwards it could not be told whether the
            // connect and its log line came before the values.
            connected = network.port == 4444 && capture.count(LogLevel::Info, "Connection effectué") == 1;
            return UploadRequest{"runner01", 7, 1.5f, -1};
        },
        ClientSettings{}, capture.log);
    EXPECT_TRUE(connected);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.id, 42);
    EXPECT_EQ(connection->sent, "z-runner01-7-1,5-invalid platform-null-");
    EXPECT_TRUE(connection->closedByClient);

    network.refuse = true;
    bool taken = false;
    outcome = uploadScore(
        network, NetAddress::loopbackV4(), 4444,
        [&] {
            taken = true;
            return UploadRequest{};
        },
        ClientSettings{}, capture.log);
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(taken);
}

TEST(UploadScore, TheConnectSpendsTheExchangesTimeSoTheWholeUploadEndsWithinItsDeadline) {
    // Whoever waits for an upload (the exit) waits for no more than exchangeTimeout.
    testing::FakeClock clock;
    ClientSettings settings;
    settings.clock = &clock;
    settings.connectTimeout = 5000ms;
    settings.sendTimeout = 5000ms;
    settings.exchangeTimeout = 3000ms;
    CaptureLog capture;
    FakeNetwork network;
    network.clock = &clock;
    network.takes = 2500ms;
    FakeConnection server({data("42")});
    network.next = std::make_unique<testing::BorrowedConnection>(server);
    auto values = [] { return UploadRequest{"runner01", 7, 1.5f, 3}; };
    UploadOutcome outcome =
        uploadScore(network, NetAddress::loopbackV4(), 4444, values, settings, capture.log);
    // The lower of connectTimeout (5000) and exchangeTimeout (3000).
    EXPECT_EQ(network.askedTimeout, 3000ms);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(server.lastTimeout, 500ms); // what the connect left of the 3 s

    network.takes = 3000ms; // the whole deadline: nothing is sent
    outcome = uploadScore(network, NetAddress::loopbackV4(), 4444, values, settings, capture.log);
    EXPECT_FALSE(outcome.ok);
}

} // namespace
} // namespace tessaro
