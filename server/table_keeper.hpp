#pragma once
// The top rows an instance serves, kept in memory and shared by its writers. A commit's stored uploads
// are merged in at once, so the table that goes out after a commit holds its rows without reading the
// store again; a refresh from the store brings in what other instances stored. Every change that moves
// the reply's text gets a higher version, so a loop handed several tables by several writers keeps the
// newest whatever order they arrive in. Each row knows the score its proof proves, so the reply to "t"
// (built beside the one to "s") marks it verified while its best is that score; serving verified rows
// alone, the table holds nothing else.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "server/request.hpp"

namespace tessaro::server {

struct PublishedTable {
    uint64_t version = 0;
    std::shared_ptr<const std::string> text;   // the reply to "s"
    std::shared_ptr<const std::string> marked; // the reply to "t", set with text
};

struct TableRules {
    bool verifiedOnly = false; // only verified rows are listed (--proofs require)
    bool marks = true;         // "t" marks verified rows (false: --proofs off, every row "0")
};

class TableKeeper {
  public:
    TableKeeper(int tableSize, size_t maxTableBytes, TableRules rules = {});

    // Marks the moment a read of the top rows from the store begins; hand it to refreshed().
    uint64_t readBegins();
    // The rows the store gave for a read begun at mark: they replace the table, except the rows merged
    // from commits after the mark, which that read may not have seen. A new table when the text
    // changed, else one with no text.
    PublishedTable refreshed(uint64_t mark, std::vector<TableRow> rows);
    // The stored uploads of one commit, in their order: a best only ever rises (the store keeps the
    // higher of the stored and the uploaded one), the average and platform are the last upload's. A row
    // outside the table enters with the uploaded best, which is right whenever it belongs in it: a
    // higher stored best would have kept it in already. A new table when the text changed, else none.
    // sentAs, when given, holds each row's pseudo as its upload sent it: a row stored in those bytes (an
    // older row, stored before pseudos were composed) is the one it changed.
    PublishedTable committed(std::span<const TableRow> stored, std::span<const std::string> sentAs = {});
    // A row as the store had it once its proof was stored, with its proven score: it takes that score,
    // and enters the table when it belongs there. A new table when the text changed, else none.
    PublishedTable proofStored(const TableRow& row);
    bool verifiedOnly() const { return rules_.verifiedOnly; }

    // Any thread.
    PublishedTable current() const;
    int size() const { return static_cast<int>(tableSize_); }
    size_t maxBytes() const { return maxBytes_; }
    // True when the table's text was cut short of its rows by the size cap (once, for the log).
    bool takeCutNote(size_t* kept, size_t* rows);

  private:
    struct Row {
        TableRow row;
        uint64_t merged = 0; // the merge that last changed it (0: from a read of the store)
    };
    PublishedTable publishLocked();
    // Places a row that is not in the table, when it belongs there.
    bool enter(const TableRow& row, uint64_t merge);
    void sortAndCut();

    const size_t tableSize_;
    const size_t maxBytes_;
    const TableRules rules_;
    mutable std::mutex mutex_;
    std::vector<Row> rows_; // best first, then pseudo bytes; at most tableSize_
    uint64_t merges_ = 0;
    uint64_t version_ = 0;
    std::shared_ptr<const std::string> text_, marked_;
    bool cut_ = false, cutTold_ = false;
    size_t kept_ = 0, cutRows_ = 0;
};

} // namespace tessaro::server
