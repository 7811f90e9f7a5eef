// The run proofs' exchanges against a scripted server: the table with marks ("t"), a proof sent ("p")
// and a verified run downloaded ("w"), what is sent and how each reply, fault and older server ends.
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

// One connection a request, as the client opens them.
class OneConnection final : public Network {
  public:
    // The script is the server's side of one exchange, given in the order the client is to receive
    // it.
    explicit OneConnection(std::vector<Step> script) : server(std::move(script)) {}
    // An empty result is enough here: sendProof and downloadProof are handed an address, so these
    // tests need no lookup.
    ResolveResult resolve(std::string_view) override { return {}; }
    // The connection handed out only borrows the server member, so a test can still read what was
    // sent after the client has dropped its connection. When refusing, the connection stays null
    // and only the error is set.
    ConnectResult connect(const NetAddress&, uint16_t, std::chrono::milliseconds) override {
        ConnectResult r;
        if (refuse)
            r.error = "refused";
        else
            r.connection = std::make_unique<testing::BorrowedConnection>(server);
        return r;
    }
    FakeConnection server;
    bool refuse = false;
};

TEST(TableWithMarks, RowsCarryTheirMarkAndAnOlderServersCloseIsToldApart) {
    CaptureLog capture;
    ClientSettings settings;
    // A row with a mark has five fields, each ended by a dash: name, best score, average with a
    // decimal comma, platform, mark. Here the marks are "1", "0" and "yes", and only the first
    // makes its row verified.
    FakeConnection server({data("alpha7-120-35,5-Android-1-beta9-90-40,25-IOS-0-gamma-95-1-IOS-yes-%end%")});
    FetchOutcome marked = receiveTable(server, settings, capture.log, nullptr, true);
    EXPECT_EQ(server.sent, "t");
    ASSERT_EQ(marked.status, FetchStatus::Table);
    ASSERT_EQ(marked.rows.size(), 3u);
    EXPECT_EQ(marked.rows[0].Name, "alpha7");
    EXPECT_TRUE(marked.rows[0].verified);
    EXPECT_FALSE(marked.rows[1].verified); // gamma: only "1" marks
    EXPECT_FALSE(marked.rows[2].verified);

    FakeConnection empty({data("%null%%end%")});
    EXPECT_EQ(receiveTable(empty, settings, capture.log, nullptr, true).status, FetchStatus::EmptyTable);
    // Four fields a row is not a table with marks.
    FakeConnection parts({data("alpha7-120-35,5-Android-%end%")});
    EXPECT_EQ(receiveTable(parts, settings, capture.log, nullptr, true).status, FetchStatus::Failure);

    // An older server closes on "t" without a byte: told apart from a failure, and nothing logged for it.
    FakeConnection older({closed()});
    FetchOutcome refused = receiveTable(older, settings, capture.log, nullptr, true);
    EXPECT_TRUE(refused.marksRefused);
    // Bytes came before this close, so the server did take the request; the cut table is a plain
    // failure and must not be read as a refusal of marks.
    FakeConnection cut({data("alpha7-120"), closed()});
    FetchOutcome broken = receiveTable(cut, settings, capture.log, nullptr, true);
    EXPECT_FALSE(broken.marksRefused);
    EXPECT_EQ(broken.status, FetchStatus::Failure);
}

TEST(ProofExchange, TheRequestCarriesTheIdAndTheProofsLengthAndEachReplyReads) {
    // The 16 counts the proof's bytes, its final newline included. The proof holds a dash itself,
    // so the length, not the next separator, tells where it ends.
    EXPECT_EQ(composeProofRequest(17, "tessaro-proof 1\n"), "p-17-16-tessaro-proof 1\n");
    struct Case {
        const char* reply;
        ProofReply kind;
        int32_t score;
        std::string reason;
    };
    // A reply counts only with its closing dash: "verified-412" may be a longer number cut short,
    // so it stays Unanswered, as does a score that is no number. In a refusal's reason the escape
    // character becomes "?", so the text can be shown or logged without acting on a terminal.
    const Case cases[] = {
        {"verified-412-", ProofReply::Verified, 412, ""},
        {"stored-90-", ProofReply::Stored, 90, ""},
        {"refused-score differs-", ProofReply::Refused, 0, "score differs"},
        {"refused-pseudo mismatch-", ProofReply::Refused, 0, "pseudo mismatch"},
        {"refused-\x1b[2Jbad-", ProofReply::Refused, 0, "?[2Jbad"},
        {"busy-", ProofReply::Busy, 0, ""},
        {"verified-lots-", ProofReply::Unanswered, 0, ""},
        {"verified-412", ProofReply::Unanswered, 0, ""},
        {"hello", ProofReply::Unanswered, 0, ""},
    };
    for (const Case& c : cases) {
        ProofOutcome o = parseProofReply(c.reply);
        EXPECT_EQ(o.reply, c.kind) << c.reply;
        EXPECT_EQ(o.score, c.score) << c.reply;
        if (c.kind == ProofReply::Refused) {
            EXPECT_EQ(o.reason, c.reason) << c.reply;
        }
    }
}

TEST(ProofExchange, SentWholeTheReplyIsReadUntilTheServerClosesWithinBounds) {
    const std::string proof(300000, 'x'); // sent whole, in one send
    // The pieces break inside the word and inside the number. After two of them the text reads
    // "verified-4", so the client has to gather everything up to the close before parsing, or it
    // would miss the score of 412.
    OneConnection network({data("verif"), data("ied-4"), data("12-"), closed()});
    ProofOutcome ok = sendProof(network, NetAddress::loopbackV4(), 4444, 5, proof, ClientSettings{});
    EXPECT_EQ(ok.reply, ProofReply::Verified);
    EXPECT_EQ(ok.score, 412);
    EXPECT_EQ(network.server.sent, "p-5-300000-" + proof);
    EXPECT_TRUE(network.server.closedByClient);

    OneConnection older({closed()});
    ProofOutcome silent = sendProof(older, NetAddress::loopbackV4(), 4444, 5, "p", ClientSettings{});
    EXPECT_EQ(silent.reply, ProofReply::Unanswered);
    EXPECT_TRUE(silent.closedSilently);

    // 600 bytes without a separator never form a reply. The server did speak, though, so
    // closedSilently stays false, unlike for the server above that closed without a byte.
    OneConnection endless({data(std::string(600, 'v'))});
    ProofOutcome flood = sendProof(endless, NetAddress::loopbackV4(), 4444, 5, "p", ClientSettings{});
    EXPECT_EQ(flood.reply, ProofReply::Unanswered);
    EXPECT_FALSE(flood.closedSilently);

    ClientSettings quick;
    quick.receiveTimeout = 10ms;
    quick.exchangeTimeout = 50ms;
    // Six silent steps at 10 ms each come to 60 ms, more than the 50 ms allowed for the whole
    // exchange, so the script is long enough for either limit to end it.
    OneConnection mute({silence(), silence(), silence(), silence(), silence(), silence()});
    EXPECT_EQ(sendProof(mute, NetAddress::loopbackV4(), 4444, 5, "p", quick).reply, ProofReply::Unanswered);
    OneConnection down({});
    down.refuse = true;
    EXPECT_EQ(sendProof(down, NetAddress::loopbackV4(), 4444, 5, "p", quick).reply, ProofReply::Unanswered);
}

TEST(WatchExchange, TheRowsProofComesWholeOrNoneOrTheReplyIsRefused) {
    // A dash in the name would split it into two fields, so no request is composed for such a
    // name, nor for an empty one.
    EXPECT_EQ(composeWatchRequest("runner01"), "w-runner01-");
    EXPECT_FALSE(composeWatchRequest("bad-name"));
    EXPECT_FALSE(composeWatchRequest(""));

    // Only the first dash ends the length; later ones belong to the proof. The body is 13 bytes,
    // "tessaro-proof", but 11 were announced, so the last two are dropped.
    OneConnection network({data("11-tessaro"), data("-proof"), closed()});
    WatchOutcome got = downloadProof(network, NetAddress::loopbackV4(), 4444, "runner01", ClientSettings{});
    EXPECT_TRUE(got.ok) << got.error;
    EXPECT_EQ(got.proof, "tessaro-pro"); // exactly the bytes announced
    EXPECT_EQ(network.server.sent, "w-runner01-");

    // A server without a proof for the row is told apart by the none flag; ok is false both here
    // and on a fault.
    OneConnection none({data("none-"), closed()});
    WatchOutcome nothing = downloadProof(none, NetAddress::loopbackV4(), 4444, "runner01", ClientSettings{});
    EXPECT_FALSE(nothing.ok);
    EXPECT_TRUE(nothing.none);

    // Lengths that must not be acted on: too large, zero, signed, not a number, and twenty digits,
    // which would overflow even 64 bits. Each ends with an error text, and neither as a proof nor
    // as "none".
    for (const char* bad : {"2000000-x", "0-", "-5-", "abc-", "99999999999999999999"}) {
        OneConnection hostile({data(bad), closed()});
        WatchOutcome r = downloadProof(hostile, NetAddress::loopbackV4(), 4444, "runner01", ClientSettings{});
        EXPECT_FALSE(r.ok || r.none) << bad;
        EXPECT_FALSE(r.error.empty()) << bad;
    }
    // 50 bytes are announced and 9 arrive before the close; the part received is not passed off as
    // a proof.
    OneConnection shortReply({data("50-only this"), closed()});
    EXPECT_FALSE(downloadProof(shortReply, NetAddress::loopbackV4(), 4444, "runner01", ClientSettings{}).ok);
    OneConnection older({closed()});
    EXPECT_TRUE(
        downloadProof(older, NetAddress::loopbackV4(), 4444, "runner01", ClientSettings{}).closedSilently);
}

} // namespace
} // namespace tessaro
