/*
 * Turns the server's running counters into two kinds of text: a Prometheus page with totals since
 * the start, and a one-line log summary of what changed between two moments. Events are counted
 * with relaxed atomics, and histograms keep one plain count per bucket that is made cumulative
 * only when the page is written. Readers load the values one by one without a lock, so a page or
 * snapshot taken under load can mix slightly different instants. The summary needs two snapshots,
 * the earlier one first. Outcome and request kind names are matched to their counters by array
 * position, so both orders must change together.
 */
#include "server/metrics.hpp"

#include <algorithm>
#include <charconv>

namespace tessaro::server {

namespace {

// Upper bounds of the buckets, in seconds here. Each of these tables must stay in ascending order,
// because `Histogram::observe` searches it by halves.
constexpr double latencies[] = {0.0005, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5};
constexpr double batches[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024};
constexpr double verifications[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 60};
// Entry i names `proofs[i]` on the Prometheus page and in the summary line, so a new outcome needs
// its name here at the same position.
constexpr const char* proofOutcomes[] = {"verified", "stored", "refused", "busy", "failed"};

// Gives the shortest text that reads back as the same double, whatever the locale: 0.001 stays
// "0.001" while 0.0005 becomes "5e-04". The longest such text fits the buffer.
std::string number(double value) {
    char buffer[32];
    auto r = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, r.ptr);
}

// Kept apart from the double overload so that counts above 2^53 keep all their digits.
std::string number(uint64_t value) {
    return std::to_string(value);
}

// Builds the page by appending to one string. A metric's header comes once, before its samples,
// even when several label sets follow it.
class Exposition {
  public:
    // The help text is written as it is, so it must hold no line break or backslash, which the
    // format wants escaped.
    void header(const char* name, const char* type, const char* help) {
        out_ += "# HELP ";
        out_ += name;
        out_ += ' ';
        out_ += help;
        out_ += "\n# TYPE ";
        out_ += name;
        out_ += ' ';
        out_ += type;
        out_ += '\n';
    }
    void sample(const char* name, const std::string& labels, const std::string& value) {
        out_ += name;
        if (!labels.empty())
            out_ += '{' + labels + '}';
        out_ += ' ';
        out_ += value;
        out_ += '\n';
    }
    void single(const char* name, const char* type, const char* help, const std::string& value) {
        header(name, type, help);
        sample(name, "", value);
    }
    // labels is empty or ends without a comma, e.g. kind="upload".
    void histogram(const char* name, const std::string& labels, const Histogram& h) {
        // Stored buckets are separate counts, but the format wants each `le` to include the
        // smaller ones. With bounds 1 and 2 and stored counts 3, 2 and 1, the samples read 3 for
        // le="1", 5 for le="2" and 6 for le="+Inf".
        const std::string bucket = std::string(name) + "_bucket";
        const std::string prefix = labels.empty() ? "" : labels + ",";
        uint64_t cumulative = 0;
        auto bounds = h.bounds();
        for (size_t i = 0; i < bounds.size(); ++i) {
            cumulative += h.bucket(i);
            sample(bucket.c_str(), prefix + "le=\"" + number(bounds[i]) + "\"", number(cumulative));
        }
        // The bucket after the last bound holds the values above all bounds.
        cumulative += h.bucket(bounds.size());
        sample(bucket.c_str(), prefix + "le=\"+Inf\"", number(cumulative));
        sample((std::string(name) + "_sum").c_str(), labels, number(h.sum()));
        // The count is the +Inf bucket read above, so the two always agree.
        sample((std::string(name) + "_count").c_str(), labels, number(cumulative));
    }
    // Moves the text out, so it is the last call on the object.
    std::string take() { return std::move(out_); }

  private:
    std::string out_;
};

uint64_t load(const std::atomic<uint64_t>& value) {
    return value.load(std::memory_order_relaxed);
}

} // namespace

// Bounds beyond `maxBounds` are dropped; values above the last one kept then fall in the overflow
// bucket. The bounds are copied, so the caller's span need not outlive the call.
Histogram::Histogram(std::span<const double> bounds) : size_(std::min(bounds.size(), maxBounds)) {
    std::copy_n(bounds.begin(), size_, bounds_.begin());
}

void Histogram::observe(double value) {
    // Finds the first bound not below the value, so a value equal to a bound counts in that
    // bucket, as `le` demands. With the latency bounds, 0.002 goes to index 2, 0.003 to index 3
    // (up to 0.005), and 7 to index 13, the overflow bucket.
    size_t i = static_cast<size_t>(std::lower_bound(bounds_.begin(), bounds_.begin() + size_, value) -
                                   bounds_.begin());
    buckets_[i].fetch_add(1, std::memory_order_relaxed);
    // A separate step from the bucket's increment: a reader in between sees the observation
    // counted but not yet summed.
    sum_.fetch_add(value, std::memory_order_relaxed);
}

uint64_t Histogram::count() const {
    uint64_t total = 0;
    // Runs up to and including `size_`, to take in the overflow bucket.
    for (size_t i = 0; i <= size_; ++i)
        total += bucket(i);
    return total;
}

std::span<const double> latencyBounds() {
    return latencies;
}

std::span<const double> batchBounds() {
    return batches;
}

std::span<const double> verifyBounds() {
    return verifications;
}

// Adds the same seven reasons that `renderPrometheus` lists one by one; a new reason belongs in
// both. Connections closed at the maximum are counted elsewhere.
uint64_t ServerCounters::refusals() const {
    return load(badRequests) + load(rateLimited) + load(timeouts) + load(unknownIds) +
           load(pseudoMismatches) + load(pseudosTaken) + load(storeFailures);
}

std::string renderPrometheus(const ServerCounters& c) {
    Exposition e;
    e.single("tessaro_uploads_total", "counter", "Uploads stored and answered with the player's id.",
             number(load(c.uploads)));
    e.single("tessaro_ids_resent_total", "counter",
             "First uploads sent again (their reply was lost) that got the id their row already had.",
             number(load(c.idsResent)));
    e.header("tessaro_requests_total", "counter", "Complete requests received, by kind.");
    e.sample("tessaro_requests_total", "kind=\"version\"", number(load(c.versions)));
    e.sample("tessaro_requests_total", "kind=\"table\"", number(load(c.tables)));
    e.sample("tessaro_requests_total", "kind=\"marked_table\"", number(load(c.markedTables)));
    e.sample("tessaro_requests_total", "kind=\"watch\"", number(load(c.watches)));
    // The number of proof requests is the sum of their outcomes, so a proof enters it only once an
    // outcome is counted.
    uint64_t proofs = 0;
    for (const auto& p : c.proofs)
        proofs += p.load(std::memory_order_relaxed);
    e.sample("tessaro_requests_total", "kind=\"proof\"", number(proofs));
    // Also derived: stored uploads plus the refusals that an upload can meet. 10 stored, 2 rate
    // limited and 1 pseudo taken give 13. Bad requests and timeouts are left out, as are resent
    // ids.
    e.sample("tessaro_requests_total", "kind=\"upload\"",
             number(load(c.uploads) + load(c.rateLimited) + load(c.unknownIds) + load(c.pseudoMismatches) +
                    load(c.pseudosTaken) + load(c.storeFailures)));
    e.header("tessaro_refusals_total", "counter", "Connections closed on a refusal, by reason.");
    const std::pair<const char*, const std::atomic<uint64_t>*> reasons[] = {
        {"bad_request", &c.badRequests},
        {"rate_limited", &c.rateLimited},
        {"timeout", &c.timeouts},
        {"unknown_id", &c.unknownIds},
        {"pseudo_mismatch", &c.pseudoMismatches},
        {"pseudo_taken", &c.pseudosTaken},
        {"store_failure", &c.storeFailures},
    };
    for (const auto& [reason, value] : reasons)
        e.sample("tessaro_refusals_total", std::string("reason=\"") + reason + "\"", number(load(*value)));
    e.header("tessaro_proofs_total", "counter",
             "Proofs received, by outcome: verified (the row is marked), stored (replayed, not its best), "
             "refused, busy (the verification queue was full), failed (the verifier or the store failed).");
    for (size_t i = 0; i < c.proofs.size(); ++i)
        e.sample("tessaro_proofs_total", std::string("outcome=\"") + proofOutcomes[i] + "\"",
                 number(c.proofs[i].load(std::memory_order_relaxed)));
    e.single("tessaro_proofs_waiting", "gauge", "Proofs waiting for a verifier now.",
             std::to_string(c.proofsWaiting.load(std::memory_order_relaxed)));
    e.single("tessaro_proof_bytes_receiving", "gauge", "Bytes announced by the proofs being received now.",
             std::to_string(c.proofBytesReceiving.load(std::memory_order_relaxed)));
    e.single("tessaro_connections_open", "gauge", "Connections being served now.",
             std::to_string(c.open.load(std::memory_order_relaxed)));
    e.single("tessaro_connections_accepted_total", "counter", "Connections accepted.",
             number(load(c.accepted)));
    e.single("tessaro_connections_refused_total", "counter",
             "Connections closed at once: the server, or the client's address, was at its maximum.",
             number(load(c.refused)));
    e.single("tessaro_commits_total", "counter", "Store transactions holding uploads.",
             number(load(c.commits)));
    e.single("tessaro_commit_failures_total", "counter", "Store transactions that committed nothing.",
             number(load(c.commitFailures)));
    e.header("tessaro_batch_size", "histogram", "Uploads per store transaction.");
    e.histogram("tessaro_batch_size", "", c.batchSizes);
    e.header("tessaro_commit_seconds", "histogram", "Time to apply and durably commit one transaction.");
    e.histogram("tessaro_commit_seconds", "", c.commitSeconds);
    e.header("tessaro_request_seconds", "histogram",
             "Time from a request's last byte to its reply written, by kind.");
    // Same order as `requestSeconds`, and at least as many names as it has histograms. Plain and
    // marked tables share one kind here, though they are counted apart above.
    const char* kinds[] = {"kind=\"version\"", "kind=\"table\"", "kind=\"upload\"", "kind=\"proof\"",
                           "kind=\"watch\""};
    for (size_t i = 0; i < c.requestSeconds.size(); ++i)
        e.histogram("tessaro_request_seconds", kinds[i], c.requestSeconds[i]);
    e.header("tessaro_verify_seconds", "histogram",
             "Time of each verifier process, from its start to its end.");
    e.histogram("tessaro_verify_seconds", "", c.verifySeconds);
    e.single("tessaro_table_rebuilds_total", "counter", "Times the table reply was rebuilt from the store.",
             number(load(c.tableRebuilds)));
    e.single("tessaro_table_read_failures_total", "counter", "Times the top rows could not be read.",
             number(load(c.tableReadFailures)));
    e.single("tessaro_metrics_scrapes_dropped_total", "counter",
             "Metrics connections dropped while still silent, to make room for a new one.",
             number(load(c.scrapesDropped)));
    return e.take();
}

CounterSnapshot CounterSnapshot::take(const ServerCounters& c) {
    CounterSnapshot s;
    s.uploads = load(c.uploads);
    s.refusals = c.refusals();
    s.versions = load(c.versions);
    s.tables = load(c.tables) + load(c.markedTables);
    for (size_t i = 0; i < s.proofs.size(); ++i)
        s.proofs[i] = c.proofs[i].load(std::memory_order_relaxed);
    s.accepted = load(c.accepted);
    s.turnedAway = load(c.refused);
    // Taken from the batch histogram rather than from `c.commits`, so that the summary divides the
    // uploads by the number of batches that were summed.
    s.commits = c.batchSizes.count();
    s.batchedUploads = c.batchSizes.sum();
    s.commitSeconds = c.commitSeconds.sum();
    s.open = c.open.load(std::memory_order_relaxed);
    return s;
}

// `a` is the earlier snapshot and `b` the later. The words "last minute" are fixed, so the caller
// must take them a minute apart. Open connections are a level, not a total, and come from `b`
// alone.
std::string summaryLine(const CounterSnapshot& a, const CounterSnapshot& b) {
    // The totals are unsigned: without the test, going from 5 to 3 would wrap to a huge number; it
    // gives 0.
    auto d = [](uint64_t from, uint64_t to) { return std::to_string(to >= from ? to - from : 0); };
    auto fixed1 = [](double value) {
        char buffer[32];
        auto r = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 1);
        return std::string(buffer, r.ptr);
    };
    uint64_t commits = b.commits >= a.commits ? b.commits - a.commits : 0;
    std::string line = "last minute: " + d(a.uploads, b.uploads) + " uploads stored, " +
                       d(a.refusals, b.refusals) + " requests refused, " + d(a.tables, b.tables) +
                       " tables, " + d(a.versions, b.versions) +
                       " versions; connections: " + d(a.accepted, b.accepted) + " accepted, " +
                       d(a.turnedAway, b.turnedAway) + " turned away, " + std::to_string(b.open) + " open; " +
                       std::to_string(commits) + " commits";
    // Averages need at least one commit to divide by. With 4 commits, 10 uploads and 0.05 s
    // between the snapshots, the line reads "4 commits of 2.5 uploads in 12.5 ms on average".
    if (commits > 0) {
        const auto n = static_cast<double>(commits);
        line += " of " + fixed1((b.batchedUploads - a.batchedUploads) / n) + " uploads in " +
                fixed1((b.commitSeconds - a.commitSeconds) * 1000 / n) + " ms on average";
    }
    line += "; proofs:";
    for (size_t i = 0; i < b.proofs.size(); ++i)
        line += std::string(i ? ", " : " ") + d(a.proofs[i], b.proofs[i]) + " " + proofOutcomes[i];
    return line;
}

} // namespace tessaro::server
