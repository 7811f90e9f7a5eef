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
