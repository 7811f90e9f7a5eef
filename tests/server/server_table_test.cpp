// The table an instance serves, kept from its commits and its reads of the store.
#include <gtest/gtest.h>

#include "server/table_keeper.hpp"

namespace tessaro::server {
namespace {

TableRow row(std::string pseudo, int32_t best, double average = 1.5) {
    return {std::move(pseudo), best, average, "Android"};
}

std::string textOf(const TableKeeper& t) {
    return t.current().text ? *t.current().text : "";
}

std::string markedOf(const TableKeeper& t) {
    return t.current().marked ? *t.current().marked : "";
}

TableRow provenRow(std::string pseudo, int32_t best, int32_t proven) {
    TableRow r = row(std::move(pseudo), best);
    r.proven = proven;
    return r;
}

TEST(Table, ACommitsRowsGoInAtOnceTheirBestOnlyRisingAndBelowAFullTableNothingMoves) {
    TableKeeper t(2, 1 << 20);
    const PublishedTable first = t.refreshed(t.readBegins(), {});
    EXPECT_EQ(*first.text, "%null%%end%");
    const TableRow batch[] = {row("alpha01", 50), row("bravo02", 40)};
    const PublishedTable second = t.committed(batch);
    EXPECT_GT(second.version, first.version);
    EXPECT_EQ(*second.text, "alpha01-50-1,5-Android-bravo02-40-1,5-Android%end%");
    // Below the full table's last row: no new table.
    const TableRow low[] = {row("charlie3", 10)};
    EXPECT_FALSE(t.committed(low).text);
    // A lower best for a row in the table keeps the stored one; its average is the new one.
    const TableRow lower[] = {row("bravo02", 5, 2.5)};
    EXPECT_EQ(*t.committed(lower).text, "alpha01-50-1,5-Android-bravo02-40-2,5-Android%end%");
    // Ties go by the pseudo's bytes; the last row falls out.
    const TableRow tie[] = {row("Zulu9", 50)};
    EXPECT_EQ(*t.committed(tie).text, "Zulu9-50-1,5-Android-alpha01-50-1,5-Android%end%");
    // The same rows again change no text, so no new version.
    const TableRow same[] = {row("Zulu9", 50)};
    EXPECT_FALSE(t.committed(same).text);
}

// A row stored before pseudos were composed keeps its bytes: its owner's upload, sent in those bytes,
// changes that row, and no composed twin of it appears beside it.
TEST(Table, AnOlderRowStoredInOtherBytesIsTheOneItsOwnersUploadChanges) {
    TableKeeper t(3, 1 << 20);
    const std::string decomposed = "cafe\xCC\x81x", composed = "caf\xC3\xA9x";
    t.refreshed(t.readBegins(), {row(decomposed, 40)});
    const TableRow upload[] = {row(composed, 60)};
    const std::string sent[] = {decomposed};
    EXPECT_EQ(*t.committed(upload, sent).text, decomposed + "-60-1,5-Android%end%");
}

TEST(Table, AReadReplacesTheTableExceptTheRowsCommittedSinceItBegan) {
    TableKeeper t(3, 1 << 20);
    t.refreshed(t.readBegins(), {row("old00001", 90), row("mine0001", 20)});
    const TableRow before[] = {row("mine0001", 30)};
    t.committed(before);
    const uint64_t mark = t.readBegins();
    const TableRow during[] = {row("late0001", 60)};
    t.committed(during);
    // The read began after mine0001's commit, so it has it; late0001 was committed after it began, so
    // the read may not have it and it stays. old00001 is gone from the store's top: it goes.
    const PublishedTable read = t.refreshed(mark, {row("other001", 70), row("mine0001", 30)});
    EXPECT_EQ(*read.text, "other001-70-1,5-Android-late0001-60-1,5-Android-mine0001-30-1,5-Android%end%");
    // A later read that has late0001 with a higher best (another instance raised it) takes that one.
    t.refreshed(t.readBegins(), {row("late0001", 80), row("other001", 70)});
    EXPECT_EQ(textOf(t), "late0001-80-1,5-Android-other001-70-1,5-Android%end%");
}

TEST(Table, TheMarkedTwinMarksARowWhileItsBestIsItsProvenScore) {
    TableKeeper t(3, 1 << 20);
    t.refreshed(t.readBegins(),
                {provenRow("alpha01", 50, 50), provenRow("bravo02", 40, 30), row("charlie3", 30)});
    EXPECT_EQ(textOf(t), "alpha01-50-1,5-Android-bravo02-40-1,5-Android-charlie3-30-1,5-Android%end%");
    EXPECT_EQ(markedOf(t),
              "alpha01-50-1,5-Android-1-bravo02-40-1,5-Android-0-charlie3-30-1,5-Android-0%end%");
    // A stored proof of its best marks bravo02: only the marked text changes, and that is a new table.
    const PublishedTable proof = t.proofStored(provenRow("bravo02", 40, 40));
    ASSERT_TRUE(proof.marked);
    EXPECT_EQ(*proof.marked,
              "alpha01-50-1,5-Android-1-bravo02-40-1,5-Android-1-charlie3-30-1,5-Android-0%end%");
    // A higher best uploaded without a proof clears alpha01's mark; a lower one leaves bravo02's.
    const TableRow uploads[] = {row("alpha01", 60), row("bravo02", 10)};
    t.committed(uploads);
    EXPECT_EQ(markedOf(t),
              "alpha01-60-1,5-Android-0-bravo02-40-1,5-Android-1-charlie3-30-1,5-Android-0%end%");
    // A row entering the table by its proof (its best was below the table's) takes its place.
    t.proofStored(provenRow("delta004", 45, 45));
    EXPECT_EQ(markedOf(t),
              "alpha01-60-1,5-Android-0-delta004-45-1,5-Android-1-bravo02-40-1,5-Android-1%end%");
}

TEST(Table, ServingVerifiedRowsAloneTheTableHoldsNothingElse) {
    TableKeeper t(3, 1 << 20, {.verifiedOnly = true});
    t.refreshed(t.readBegins(), {provenRow("alpha01", 50, 50), provenRow("bravo02", 40, 30)});
    EXPECT_EQ(textOf(t), "alpha01-50-1,5-Android%end%");
    const TableRow newcomer[] = {row("charlie3", 90)};
    EXPECT_FALSE(t.committed(newcomer).text); // unproven: it does not enter
    t.proofStored(provenRow("bravo02", 40, 40));
    EXPECT_EQ(textOf(t), "alpha01-50-1,5-Android-bravo02-40-1,5-Android%end%");
    const TableRow raised[] = {row("alpha01", 70)};
    t.committed(raised); // its new best is unproven: it leaves
    EXPECT_EQ(textOf(t), "bravo02-40-1,5-Android%end%");
    EXPECT_EQ(markedOf(t), "bravo02-40-1,5-Android-1%end%");
}

TEST(Table, WithProofsOffNothingIsMarked) {
    TableKeeper t(3, 1 << 20, {.marks = false});
    t.refreshed(t.readBegins(), {provenRow("alpha01", 50, 50)});
    t.proofStored(provenRow("bravo02", 40, 40));
    EXPECT_EQ(markedOf(t), "alpha01-50-1,5-Android-0-bravo02-40-1,5-Android-0%end%");
}

TEST(Table, TheReplyStopsBeforeTheSizeCapAndSaysSoOnce) {
    TableKeeper t(10, 40);
    t.refreshed(t.readBegins(), {row("alpha01", 50), row("bravo02", 40), row("charlie3", 30)});
    size_t kept = 0, rows = 0;
    ASSERT_TRUE(t.takeCutNote(&kept, &rows));
    EXPECT_EQ(kept, 1u);
    EXPECT_EQ(rows, 3u);
    EXPECT_FALSE(t.takeCutNote(&kept, &rows));
    EXPECT_LE(textOf(t).size(), 40u);
}

} // namespace
} // namespace tessaro::server
