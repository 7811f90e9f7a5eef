// How the server frames and checks requests, and the table text it writes.
#include <gtest/gtest.h>

#include "leaderboard/protocol.hpp"
#include "server/request.hpp"

namespace tessaro::server {
namespace {

TEST(ServerRequest, OneByteRequestsAreTakenOneAtATime) {
    RequestLimits limits;
    EXPECT_EQ(parseRequest("", limits).kind, RequestKind::Incomplete);
    Request v = parseRequest("vs", limits);
    EXPECT_EQ(v.kind, RequestKind::Version);
    EXPECT_EQ(v.consumed, 1u);
    Request s = parseRequest("s", limits);
    EXPECT_EQ(s.kind, RequestKind::Table);
    EXPECT_EQ(s.consumed, 1u);
    EXPECT_EQ(parseRequest("tv", limits).kind, RequestKind::MarkedTable);
    EXPECT_EQ(parseRequest("tv", limits).consumed, 1u);
    for (const char* bad : {"x", "V", "T", " v", "\n", "%end%", "\xFF"})
        EXPECT_EQ(parseRequest(bad, limits).kind, RequestKind::Bad) << bad;
}

TEST(ServerRequest, AProofIsCompleteWithItsAnnouncedBytesAndNoMore) {
    RequestLimits limits;
    const std::string header = "p-17-12-", proof = "tessaro-p-\n%"; // the proof's own "-" are its bytes
    const std::string full = header + proof;
    for (size_t n = 1; n < full.size(); ++n)
        EXPECT_EQ(parseRequest(full.substr(0, n), limits).kind, RequestKind::Incomplete) << n;
    const std::string buffer = full + "v"; // the proof is a view into it
    Request r = parseRequest(buffer, limits);
    ASSERT_EQ(r.kind, RequestKind::Proof) << r.reason;
    EXPECT_EQ(r.proofId, 17);
    EXPECT_EQ(r.proof, proof);
    EXPECT_EQ(r.consumed, full.size());

    // At the limit it waits for its bytes; past it, it is refused from its header alone.
    EXPECT_EQ(parseRequest("p-17-1048576-", limits).kind, RequestKind::Incomplete);
    Request large = parseRequest("p-17-1048577-", limits);
    EXPECT_EQ(large.kind, RequestKind::Refused);
    EXPECT_EQ(large.reason, "too large");
    for (const char* bad : {"p+17-1-x", "p-null-1-x", "p--1-x", "p-17-0-", "p-17--", "p-17-x-",
                            "p-12345678901234567-", "p-17-99999999999999999-"})
        EXPECT_EQ(parseRequest(bad, limits).kind, RequestKind::Bad) << bad;
}

TEST(ServerRequest, AWatchNamesItsPseudoBetweenTwoSeparators) {
    RequestLimits limits;
    EXPECT_EQ(parseRequest("w-runner", limits).kind, RequestKind::Incomplete);
    Request r = parseRequest("w-runner01-s", limits);
    ASSERT_EQ(r.kind, RequestKind::Watch);
    EXPECT_EQ(r.pseudo, "runner01");
    EXPECT_EQ(r.consumed, 11u);
    EXPECT_EQ(parseRequest("w--", limits).pseudo, "");
    EXPECT_EQ(parseRequest("w+runner01-", limits).kind, RequestKind::Bad);
    EXPECT_EQ(parseRequest("w-" + std::string(65, 'a'), limits).kind, RequestKind::Bad); // before its "-"
}

TEST(ServerRequest, UploadIsCompleteWhenItsLastSeparatorArrives) {
    RequestLimits limits;
    const std::string full = "z-runner01-412-87,25-Android-null-";
    for (size_t n = 1; n < full.size(); ++n)
        EXPECT_EQ(parseRequest(full.substr(0, n), limits).kind, RequestKind::Incomplete) << n;
    Request r = parseRequest(full + "s", limits);
    ASSERT_EQ(r.kind, RequestKind::Upload);
    EXPECT_EQ(r.consumed, full.size());
    EXPECT_EQ(r.upload.pseudo, "runner01");
    EXPECT_EQ(r.upload.best, 412);
    EXPECT_EQ(r.upload.average, 87.25);
    EXPECT_EQ(r.upload.platform, "Android");
    EXPECT_FALSE(r.upload.id);

    r = parseRequest("z-\xC3\xA9t\xC3\xA9"
                     "42-2000000-1,234568E+06-invalid platform-17-",
                     limits);
    ASSERT_EQ(r.kind, RequestKind::Upload);
    EXPECT_EQ(r.upload.pseudo, "\xC3\xA9t\xC3\xA9"
                               "42");
    EXPECT_EQ(r.upload.average, static_cast<double>(1.234568e6f));
    EXPECT_EQ(r.upload.id, 17);
}

TEST(ServerRequest, BadUploadsAreRefused) {
    RequestLimits limits;
    const std::string sixteenChars = "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"
                                     "abcdefghijkl";
    EXPECT_EQ(parseRequest("z-" + sixteenChars + "-1-1-IOS-null-", limits).kind, RequestKind::Upload);
    const std::string cases[] = {
        "z+runner01-1-1-IOS-null-",
        "z-abcd-1-1-IOS-null-",                  // 4 characters
        "z-" + sixteenChars + "x-1-1-IOS-null-", // 17 characters
        "z-run%er01-1-1-IOS-null-",
        "z-run\ner01-1-1-IOS-null-",
        "z-runner\xFF-1-1-IOS-null-",
        "z--runner01-1-1-IOS-null-", // empty pseudo
        "z-runner01--5-1-IOS-null-", // a negative score leaves an empty field
        "z-runner01-+5-1-IOS-null-",
        "z-runner01-10000001-1-IOS-null-", // absurd
        "z-runner01-99999999999-1-IOS-null-",
        "z-runner01-5-NaN-IOS-null-",
        "z-runner01-5-Infinity-IOS-null-",
        "z-runner01-5-1e39-IOS-null-",
        "z-runner01-5-2,0E+07-IOS-null-", // absurd average
        "z-runner01-5-1,5,5-IOS-null-",
        "z-runner01-5-1--null-", // empty platform
        "z-runner01-5-1-I%S-null-",
        "z-runner01-5-1-IOS-nul-",
        "z-runner01-5-1-IOS-2147483648-",
        "z-runner01-5-1-IOS--",
        // Names that fool a reader: a C1 escape, bidirectional overrides and isolates, zero-width
        // characters, a non-character, a line separator; and pseudos of spaces alone.
        "z-runner\xC2\x9B"
        "01-1-1-IOS-null-",
        "z-runner\xE2\x80\xAE"
        "01-1-1-IOS-null-",
        "z-runner\xE2\x81\xA6"
        "01-1-1-IOS-null-",
        "z-runner\xE2\x80\x8B"
        "01-1-1-IOS-null-",
        "z-runner\xE2\x80\x8D"
        "01-1-1-IOS-null-",
        "z-\xEF\xBB\xBFrunner01-1-1-IOS-null-",
        "z-runner\xEF\xBF\xBF"
        "01-1-1-IOS-null-",
        "z-runner\xE2\x80\xA8"
        "01-1-1-IOS-null-",
        "z-     -1-1-IOS-null-",
        "z-  \xC2\xA0\xE3\x80\x80\xE2\x80\x83 -1-1-IOS-null-",
        "z-runner01-5-1-IO\xE2\x80\xAES-null-", // in the platform too
        // An average above the best score cannot come from a real game.
        "z-runner01-5-5,5-IOS-null-",
        "z-runner01-0-0,5-IOS-null-",
    };
    for (const std::string& c : cases) {
        Request r = parseRequest(c, limits);
        EXPECT_EQ(r.kind, RequestKind::Bad) << c;
        EXPECT_FALSE(r.reason.empty()) << c;
    }
    // What stays fine: a space inside a pseudo, an average equal to the best score, and the client's own
    // rounding of an average to 7 digits past a best score of 8.
    limits.maxScore = INT32_MAX;
    for (const char* fine : {"z-run ner01-1-1-IOS-null-", "z-runner01-5-5-IOS-null-",
                             "z-runner01-12345678-1,234568E+07-IOS-null-"})
        EXPECT_EQ(parseRequest(fine, limits).kind, RequestKind::Upload) << fine;
}

TEST(ServerRequest, OverlongFieldsAreRefusedBeforeTheirSeparatorArrives) {
    RequestLimits limits;
    EXPECT_EQ(parseRequest("z-" + std::string(maxPseudoBytes + 1, 'a'), limits).kind, RequestKind::Bad);
    EXPECT_EQ(parseRequest("z-runner01-" + std::string(maxNumberBytes + 1, '1'), limits).kind,
              RequestKind::Bad);
    EXPECT_EQ(parseRequest("z-runner01-1-1-" + std::string(maxPlatformBytes + 1, 'A'), limits).kind,
              RequestKind::Bad);
    limits.maxRequestBytes = 20;
    EXPECT_EQ(parseRequest("z-runner01-1-1-Android", limits).kind, RequestKind::Bad);
}

TEST(ServerRequest, WhatTheClientComposesTheServerReadsBack) {
    struct Case {
        protocol::UploadRequest request;
        protocol::RunningPlatform platform;
    };
    const Case cases[] = {
        {{"runner01", 412, 87.25f, -1}, protocol::RunningPlatform::Android},
        {{"\xC3\xA9t\xC3\xA9"
          "42",
          30, 65.0f / 3.0f, 17},
         protocol::RunningPlatform::IPhone},
        {{"abcdefghijklmnop", 9999999, 1234567.0f, 2147483647}, protocol::RunningPlatform::Other},
        {{"tinyavg", 3, 0.00001f, 5}, protocol::RunningPlatform::Android},
    };
    for (const Case& c : cases) {
        auto text = protocol::composeUpload(c.request, true, c.platform);
        ASSERT_TRUE(text);
        Request r = parseRequest(*text, RequestLimits{});
        ASSERT_EQ(r.kind, RequestKind::Upload) << *text << ": " << r.reason;
        EXPECT_EQ(r.upload.pseudo, c.request.Name);
        EXPECT_EQ(r.upload.best, c.request.HighScore);
        EXPECT_NEAR(r.upload.average, c.request.MoyenneScore, 1e-6 * (1 + c.request.MoyenneScore) + 1e-4);
        EXPECT_EQ(r.upload.platform, protocol::platformField(true, c.platform));
        EXPECT_EQ(r.upload.id.value_or(-1), c.request.Id);
    }
}

TEST(ServerTable, RowsAreWrittenSoTheClientReadsThemBack) {
    EXPECT_EQ(formatServerAverage(35.5), "35,5");
    EXPECT_EQ(formatServerAverage(0.00001), "0,00001"); // never an exponent
    EXPECT_EQ(formatServerAverage(12345678), "12345678");
    EXPECT_EQ(formatServerAverage(-1), "0");
    std::string table;
    appendRow(table, {"alpha7", 120, 35.5, "Android"});
    table += '-';
    appendRow(table, {"beta9", 90, 0.00001, "IOS"});
    EXPECT_EQ(table, "alpha7-120-35,5-Android-beta9-90-0,00001-IOS");
    Log log;
    auto outcome = protocol::parseTable(table, false, log);
    ASSERT_EQ(outcome.status, protocol::FetchStatus::Table);
    ASSERT_EQ(outcome.rows.size(), 2u);
    EXPECT_EQ(outcome.rows[1].scoreMoyen, static_cast<double>(0.00001f));

    // The reply to "t": a fifth field, 1 only while the proven score is the best.
    const TableRow rows[] = {
        {"alpha7", 120, 35.5, "Android", 120}, {"beta9", 90, 40.25, "IOS", 80}, {"gamma3", 70, 1, "IOS"}};
    EXPECT_EQ(tableReply(rows, 1 << 20, nullptr, true),
              "alpha7-120-35,5-Android-1-beta9-90-40,25-IOS-0-gamma3-70-1-IOS-0%end%");
    EXPECT_EQ(tableReply(rows, 1 << 20), "alpha7-120-35,5-Android-beta9-90-40,25-IOS-gamma3-70-1-IOS%end%");
    EXPECT_EQ(tableReply({}, 1 << 20, nullptr, true), "%null%%end%");
}

} // namespace
} // namespace tessaro::server
