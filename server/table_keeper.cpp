#include "server/table_keeper.hpp"

#include <algorithm>
#include <tuple>

namespace tessaro::server {

namespace {

bool before(const TableRow& a, const TableRow& b) {
    return std::tie(b.best, a.pseudo) < std::tie(a.best, b.pseudo); // best first, then pseudo bytes
}

} // namespace

TableKeeper::TableKeeper(int tableSize, size_t maxTableBytes, TableRules rules)
    : tableSize_(static_cast<size_t>(std::max(tableSize, 1))), maxBytes_(maxTableBytes), rules_(rules) {}

uint64_t TableKeeper::readBegins() {
    std::lock_guard lock(mutex_);
    return merges_;
}

PublishedTable TableKeeper::refreshed(uint64_t mark, std::vector<TableRow> rows) {
    std::lock_guard lock(mutex_);
    std::vector<Row> next;
    next.reserve(rows.size() + rows_.size());
    for (TableRow& r : rows) {
        if (!rules_.marks)
            r.proven.reset();
        if (!rules_.verifiedOnly || r.verified())
            next.push_back({std::move(r), 0});
    }
    for (Row& mine : rows_) {
        if (mine.merged <= mark)
            continue;
        auto same = std::find_if(next.begin(), next.end(),
                                 [&](const Row& r) { return r.row.pseudo == mine.row.pseudo; });
        if (same == next.end())
            next.push_back(std::move(mine));
        else if (mine.row.best >= same->row.best)
            *same = std::move(mine);
    }
    rows_ = std::move(next);
    sortAndCut();
    return publishLocked();
}

bool TableKeeper::enter(const TableRow& row, uint64_t merge) {
    if (rules_.verifiedOnly && !row.verified())
        return false;
    // Below a full table's last row it cannot enter (its stored best is no higher, or it would be in).
    if (rows_.size() == tableSize_ && before(rows_.back().row, row))
        return false;
    rows_.push_back({row, merge});
    if (!rules_.marks)
        rows_.back().row.proven.reset();
    return true;
}

void TableKeeper::sortAndCut() {
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const Row& a, const Row& b) { return before(a.row, b.row); });
    if (rows_.size() > tableSize_)
        rows_.resize(tableSize_);
}

PublishedTable TableKeeper::committed(std::span<const TableRow> stored, std::span<const std::string> sentAs) {
    std::lock_guard lock(mutex_);
    const uint64_t merge = ++merges_;
    bool changed = false;
    for (size_t k = 0; k < stored.size(); ++k) {
        const TableRow& u = stored[k];
        const std::string* sent = k < sentAs.size() && !sentAs[k].empty() ? &sentAs[k] : nullptr;
        auto same = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) {
            return r.row.pseudo == u.pseudo || (sent && r.row.pseudo == *sent);
        });
        if (same == rows_.end()) {
            // An upload tells nothing of the row's proof: it enters unmarked (a proof stored before its
            // best was uploaded shows at the next read of the store).
            TableRow entering = u;
            entering.proven.reset();
            changed = enter(entering, merge) || changed;
            continue;
        }
        same->row.best = std::max(same->row.best, u.best);
        same->row.average = u.average;
        same->row.platform = u.platform;
        same->merged = merge;
        changed = true;
    }
    if (!changed)
        return {};
    if (rules_.verifiedOnly) // a higher best uploaded without its proof leaves the table
        std::erase_if(rows_, [](const Row& r) { return !r.row.verified(); });
    sortAndCut();
    return publishLocked();
}

PublishedTable TableKeeper::proofStored(const TableRow& row) {
    std::lock_guard lock(mutex_);
    const uint64_t merge = ++merges_;
    auto same =
        std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.row.pseudo == row.pseudo; });
    if (same == rows_.end()) {
        if (!enter(row, merge))
            return {};
    } else {
        // Another writer may have merged a newer upload of the row since the store read it: the higher
        // best stands, and the mark follows from it.
        same->row.best = std::max(same->row.best, row.best);
        if (rules_.marks)
            same->row.proven = row.proven;
        same->merged = merge;
        if (rules_.verifiedOnly && !same->row.verified())
            rows_.erase(same);
    }
    sortAndCut();
    return publishLocked();
}

PublishedTable TableKeeper::publishLocked() {
    std::vector<TableRow> rows;
    rows.reserve(rows_.size());
    for (const Row& r : rows_)
        rows.push_back(r.row);
    size_t kept = 0;
    auto text = std::make_shared<const std::string>(tableReply(rows, maxBytes_, &kept));
    if (kept < rows.size() && !cut_) {
        cut_ = true;
        kept_ = kept;
        cutRows_ = rows.size();
    }
    auto marked = std::make_shared<const std::string>(tableReply(rows, maxBytes_, nullptr, true));
    if (text_ && *text_ == *text && *marked_ == *marked)
        return {};
    text_ = std::move(text);
    marked_ = std::move(marked);
    return {++version_, text_, marked_};
}

PublishedTable TableKeeper::current() const {
    std::lock_guard lock(mutex_);
    return {version_, text_, marked_};
}

bool TableKeeper::takeCutNote(size_t* kept, size_t* rows) {
    std::lock_guard lock(mutex_);
    if (!cut_ || cutTold_)
        return false;
    cutTold_ = true;
    *kept = kept_;
    *rows = cutRows_;
    return true;
}

} // namespace tessaro::server
