// What the server reads of a proof itself, how it reads a verifier's answer, and the verifier process
// under its limits (the stand-in verifier plays a hostile or broken one).
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "server/proof.hpp"
#include "server/verifier_pool.hpp"
#include "server/verifier_process.hpp"

namespace tessaro::server {
namespace {

using namespace std::chrono_literals;

const std::string standin = TESSARO_VERIFIER_STANDIN;

std::string proofWith(const std::string& extra, int score = 412) {
    return "tessaro-proof 1\nversion 1.0\npseudo runner01\nseed 3\n" + extra + "score " +
           std::to_string(score) + "\nframes 5230\n120 key down d\n130 key up d\n";
}

// The second argument of readProofHeader is the highest score it accepts. On a refusal the result
// is empty and why holds the reason.
TEST(ProofHeader, WhoseRunAndTheClaimedScoreAreReadAndAmbiguousOnesRefused) {
    std::string why;
    auto h = readProofHeader(proofWith("pref Coin int 5\n"), 10'000'000, &why);
    ASSERT_TRUE(h) << why;
    EXPECT_EQ(h->version, "1.0");
    EXPECT_EQ(h->pseudo, "runner01");
    EXPECT_EQ(h->score, 412);
    // A pseudo with spaces and accents is the rest of its line.
    h = readProofHeader("tessaro-proof 1\nversion 1.0\npseudo caf\xC3\xA9 au lait\nscore 7\n", 100, &why);
    ASSERT_TRUE(h) << why;
    EXPECT_EQ(h->pseudo, "caf\xC3\xA9 au lait");
    // Written as the game writes texts into a line: a backslash doubled, a control escaped.
    h = readProofHeader("tessaro-proof 1\nversion 1.0\npseudo back\\\\slash\nscore 7\n", 100, &why);
    ASSERT_TRUE(h) << why;
    // In the proof's text the backslash is doubled, and the pseudo read from it has a single one.
    // C++ escaping doubles both again in these literals.
    EXPECT_EQ(h->pseudo, "back\\slash");
    // Header lines after the first input event are the replay's business, not the header's.
    h = readProofHeader(proofWith("") + "pseudo mallory1\n", 10'000'000, &why);
    ASSERT_TRUE(h) << why;
    EXPECT_EQ(h->pseudo, "runner01");

    struct Case {
        std::string proof;
        const char* reason;
    };
    // All of these are read with a maximum of 1000, so 1001 is the first score above it. The 412
    // that proofWith writes is below it, which leaves the repeated line as the only cause of
    // refusal in the cases that add one.
    const Case cases[] = {
        {"", "not a proof"},
        {"\x89PNG\r\n", "not a proof"},
        {"tessaro-proof 2\nversion 1.0\npseudo runner01\nscore 4\n", "another proof format"},
        {"tessaro-proof 1 \nversion 1.0\npseudo runner01\nscore 4\n", "another proof format"},
        {"tessaro-proof 1\npseudo runner01\nscore 4\n", "no version line"},
        {"tessaro-proof 1\nversion 1.0\nscore 4\n", "no pseudo line"},
        {"tessaro-proof 1\nversion 1.0\npseudo runner01\n", "no score line"},
        {"tessaro-proof 1\nversion 1.0\npseudo runner01\nsco\nre 4\n", "no score line"},
        // Two pseudos or two scores: the replay may read the other one.
        {proofWith("pseudo mallory1\n"), "malformed pseudo line"},
        {proofWith("score 50\n"), "malformed score line"},
        {proofWith("version 2.0\n"), "malformed version line"},
        {"tessaro-proof 1\nversion 1.0\npseudo runner\xFF\nscore 4\n", "malformed pseudo line"},
        {"tessaro-proof 1\nversion 1.0\npseudo run\xE2\x80\xAEner\nscore 4\n", "malformed pseudo line"},
        {"tessaro-proof 1\nversion 1.0\npseudo \nscore 4\n", "malformed pseudo line"},
        {"tessaro-proof 1\nversion 1.0\npseudo run\\nner01\nscore 4\n",
         "malformed pseudo line"}, // a line break
        {"tessaro-proof 1\nversion 1.0\npseudo runner\\q1\nscore 4\n", "malformed pseudo line"}, // no escape
        {"tessaro-proof 1\nversion 1.0\npseudo runner01\nscore -4\n", "malformed score line"},
        {"tessaro-proof 1\nversion 1.0\npseudo runner01\nscore 1001\n", "malformed score line"}, // > max
        {"tessaro-proof 1\nversion 1 0\npseudo runner01\nscore 4\n", "malformed version line"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that a reason left by the one before cannot pass for this
        // one's.
        why.clear();
        EXPECT_FALSE(readProofHeader(c.proof, 1000, &why)) << c.proof;
        EXPECT_EQ(why, c.reason) << c.proof;
    }
}

TEST(ProofVerdict, OnlyTheVerifiersOwnTwoLinesAreReadAndEverythingElseIsAFailure) {
    Verdict ok = readVerdict("{\"verify\":\"ok\",\"score\":412,\"frames\":5230}\n");
    ASSERT_EQ(ok.kind, Verdict::Kind::Ok);
    EXPECT_EQ(ok.score, 412);
    EXPECT_EQ(ok.frames, 5230);
    // The keys may come in another order, with spaces, with an unknown key among them and without
    // a final newline. A score of 0 is valid.
    ok = readVerdict("{ \"frames\": 9, \"verify\": \"ok\", \"score\": 0, \"seconds\": 1 }");
    EXPECT_EQ(ok.kind, Verdict::Kind::Ok);
    // A line ending in CR LF is accepted as well.
    Verdict refused = readVerdict("{\"verify\":\"refused\",\"reason\":\"malformed line 12\"}\r\n");
    ASSERT_EQ(refused.kind, Verdict::Kind::Refused);
    EXPECT_EQ(refused.reason, "malformed line 12");
    // Near misses matter most here. 4294967296 is 2 to the power 32 and would become 0 if cut to
    // 32 bits, a second line or a repeated key would leave two answers to choose from, and a score
    // in quotes is text and not a number.
    for (const char* unreadable :
         {"", "garbage", "{}", "{\"verify\":\"ok\"}", "{\"verify\":\"ok\",\"score\":\"412\",\"frames\":1}",
          "{\"verify\":\"ok\",\"score\":-1,\"frames\":1}",
          "{\"verify\":\"ok\",\"score\":4294967296,\"frames\":1}",
          "{\"verify\":\"ok\",\"score\":1,\"frames\":1}\n{\"verify\":\"ok\",\"score\":2,\"frames\":1}",
          "{\"verify\":\"ok\",\"verify\":\"refused\",\"score\":1,\"frames\":1}", "{\"verify\":\"maybe\"}",
          "{\"verify\":\"refused\"}", "{\"verify\":\"ok\",\"score\":1,\"frames\":1} trailing",
          "{\"verify\":\"ok\",\"score\":1,\"frames\":{\"a\":1}}", "[{\"verify\":\"ok\"}]"})
        EXPECT_EQ(readVerdict(unreadable).kind, Verdict::Kind::Failed) << unreadable;
    // A reason cannot break the reply it goes into.
    EXPECT_EQ(replyReason("malformed line 12"), "malformed line 12");
    // Replacement goes byte by byte: the hyphen, the percent sign and the line break become one
    // question mark each, and the accented letter becomes two because it takes two bytes in UTF-8.
    EXPECT_EQ(replyReason("a-b%c\nd\xC3\xA9"), "a?b?c?d??");
    // An empty reason gets a default word, so the reply still has something in that field.
    EXPECT_EQ(replyReason(""), "refused");
    // Longer texts are cut to 64 bytes, which bounds the reply whatever the verifier prints.
    EXPECT_EQ(replyReason(std::string(100, 'x')).size(), 64u);
}

// judge() combines how the process ended with what it printed. An ok line needs exit status 0 and
// a refusal needs 1, and any other pairing is a failure of the verifier and not a verdict on the
// proof.
TEST(ProofJudge, HowAVerifierEndedSaysWhatCameOfTheProof) {
    // status is the exit status for a run that exited and the signal's number for one ended by a
    // signal.
    struct Case {
        VerifierRun::End end;
        int status;
        const char* output;
        Verdict::Kind kind;
        const char* reason;
    };
    // SIGXCPU is the signal for used-up CPU time, so it is told as a timeout, while SIGSEGV is a
    // plain failure. A verifier that never started has a reason of its own.
    const Case cases[] = {
        {VerifierRun::End::Exited, 0, "{\"verify\":\"ok\",\"score\":5,\"frames\":9}\n", Verdict::Kind::Ok,
         ""},
        {VerifierRun::End::Exited, 1, "{\"verify\":\"refused\",\"reason\":\"score differs\"}\n",
         Verdict::Kind::Refused, "score differs"},
        // What it printed and how it ended must agree.
        {VerifierRun::End::Exited, 1, "{\"verify\":\"ok\",\"score\":5,\"frames\":9}\n", Verdict::Kind::Failed,
         "verifier failed"},
        {VerifierRun::End::Exited, 0, "{\"verify\":\"refused\",\"reason\":\"x\"}\n", Verdict::Kind::Failed,
         "verifier failed"},
        {VerifierRun::End::Exited, 0, "hello", Verdict::Kind::Failed, "verifier failed"},
        {VerifierRun::End::Signalled, SIGSEGV, "", Verdict::Kind::Failed, "verifier failed"},
        {VerifierRun::End::Signalled, SIGXCPU, "", Verdict::Kind::Failed, "verifier timed out"},
        {VerifierRun::End::TimedOut, 0, "", Verdict::Kind::Failed, "verifier timed out"},
        {VerifierRun::End::TooMuch, 0, "", Verdict::Kind::Failed, "verifier failed"},
        {VerifierRun::End::NotStarted, 0, "", Verdict::Kind::Failed, "verifier unavailable"},
    };
    for (const Case& c : cases) {
        // The run is filled in by hand, so the table reaches every ending without starting a
        // process.
        VerifierRun run;
        run.end = c.end;
        run.status = c.status;
        run.output = c.output;
        const Verdict v = judge(run);
        EXPECT_EQ(v.kind, c.kind) << c.output << " " << describe(c.end);
        EXPECT_EQ(v.reason, c.reason) << c.output << " " << describe(c.end);
    }
}

// Short enough that a hanging verifier ends within two seconds. The test of the limits expects
// these very values in the child, 2 seconds of CPU and 256 MiB, so the two have to change
// together.
VerifierLimits shortLimits() {
    VerifierLimits l;
    l.wall = 2000ms;
    l.cpuSeconds = 2;
    l.memoryBytes = size_t{256} << 20;
    return l;
}

TEST(VerifierProcess, AProofGoesInOnStandardInputAndTheVerdictComesBack) {
    const VerifierRun run = runVerifier(standin, proofWith(""), shortLimits());
    ASSERT_EQ(run.end, VerifierRun::End::Exited) << run.errors;
    EXPECT_EQ(run.status, 0);
    // The score and the frames are those of the proof, which shows that its text reached the
    // child's standard input.
    EXPECT_EQ(run.output, "{\"verify\":\"ok\",\"score\":412,\"frames\":5230}\n");
    // A whole megabyte goes in, however slowly the child reads it (the pipe holds far less).
    std::string large = proofWith("standin sleep 200\n");
    // The filler follows the events. It brings the proof close to the largest size allowed, so the
    // writing side has to cope with a full pipe while the child sleeps.
    while (large.size() < maxProofBytes - 40)
        large += "pref Filler text aaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n";
    const VerifierRun big = runVerifier(standin, large, shortLimits());
    EXPECT_EQ(big.output, "{\"verify\":\"ok\",\"score\":412,\"frames\":5230}\n") << big.errors;
}

TEST(VerifierProcess, TheChildRunsUnderItsLimitsWithNothingOfTheServersButItsPipes) {
    // A descriptor the server holds without close-on-exec (a client socket) must not reach it.
    int leak = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(leak, 0);
    const VerifierRun fds = runVerifier(standin, proofWith("standin fds\n"), shortLimits());
    ::close(leak);
    // Three descriptors are standard input, output and error. If the socket had been inherited the
    // count would be 4.
    EXPECT_EQ(fds.output, "{\"verify\":\"refused\",\"reason\":\"fds 3\"}\n") << fds.errors;
    const VerifierRun limits = runVerifier(standin, proofWith("standin limits\n"), shortLimits());
    EXPECT_EQ(limits.output, "{\"verify\":\"refused\",\"reason\":\"cpu 2 as 256 core 0\"}\n")
        << limits.errors;
}

TEST(VerifierProcess, EveryWayAVerifierCanGoWrongEndsWithinItsBounds) {
    struct Case {
        const char* what;
        std::string path;
        std::string input;
        VerifierRun::End end;
        const char* reason; // what judge() makes of it
    };
    // Each row gives both the raw ending and the reason judge() derives from it. The last two
    // paths cannot be executed, one because it is missing and the other because it is a text file,
    // and both have to come back as NotStarted instead of as an exit status.
    const Case cases[] = {
        {"hangs", standin, proofWith("standin hang\n"), VerifierRun::End::TimedOut, "verifier timed out"},
        {"eats memory", standin, proofWith("standin eat\n"), VerifierRun::End::Signalled, "verifier failed"},
        {"crashes", standin, proofWith("standin crash\n"), VerifierRun::End::Signalled, "verifier failed"},
        {"prints garbage", standin, proofWith("standin garbage\n"), VerifierRun::End::Exited,
         "verifier failed"},
        {"prints without end", standin, proofWith("standin spew\n"), VerifierRun::End::TooMuch,
         "verifier failed"},
        {"is not there", "/nonexistent/tessaro", proofWith(""), VerifierRun::End::NotStarted,
         "verifier unavailable"},
        {"is no program", "/etc/hostname", proofWith(""), VerifierRun::End::NotStarted,
         "verifier unavailable"},
    };
    for (const Case& c : cases) {
        const VerifierRun run = runVerifier(c.path, c.input, shortLimits());
        EXPECT_EQ(run.end, c.end) << c.what << ": " << describe(run.end) << " " << run.status << " "
                                  << run.errors;
        EXPECT_EQ(judge(run).reason, c.reason) << c.what;
    }
    // Spinning on the CPU meets the CPU limit, or the wall-clock one just as it: never neither.
    VerifierLimits tight = shortLimits();
    // Set below the 2 seconds of wall time, so on an idle machine the CPU limit is met first. On a
    // busy one the child may get too little CPU and meet the wall clock.
    tight.cpuSeconds = 1;
    // Compares the reason and not the ending, since the two limits end the run differently but are
    // judged alike.
    EXPECT_EQ(judge(runVerifier(standin, proofWith("standin spin\n"), tight)).reason,
              std::string("verifier timed out"));
}

TEST(VerifierProcess, AStopKillsTheRunningVerifier) {
    std::atomic<bool> cancel{false};
    VerifierLimits l = shortLimits();
    // Far longer than the test should last, so that only the cancel flag can end the run in time.
    l.wall = 600s;
    // runVerifier blocks its caller, so the flag has to be set from another thread. The pause lets
    // the verifier get going first.
    std::thread stopper([&] {
        std::this_thread::sleep_for(100ms);
        cancel.store(true);
    });
    const VerifierRun run = runVerifier(standin, proofWith("standin hang\n"), l, &cancel);
    // Joined before the check, while the flag that the thread writes to is still in scope.
    stopper.join();
    EXPECT_EQ(run.end, VerifierRun::End::Cancelled);
}

} // namespace
} // namespace tessaro::server
