#pragma once
// What the score server counts: plain counters and histograms, written from the event loop and the
// store's writer thread alike (every figure is atomic), read by the metrics endpoint and the summary
// line. Prometheus text is rendered here so that the names live in one place.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tessaro::server {

// A histogram with fixed upper bounds (the last bucket, +Inf, is implicit). Observations are lock-free.
class Histogram {
  public:
    static constexpr size_t maxBounds = 16;
    explicit Histogram(std::span<const double> bounds);

    void observe(double value);
    std::span<const double> bounds() const { return {bounds_.data(), size_}; }
    // Observations in bucket i alone (not cumulative); i == bounds().size() is the +Inf bucket.
    uint64_t bucket(size_t i) const { return buckets_[i].load(std::memory_order_relaxed); }
    uint64_t count() const;
    double sum() const { return sum_.load(std::memory_order_relaxed); }

  private:
    std::array<double, maxBounds> bounds_{};
    size_t size_ = 0;
    std::array<std::atomic<uint64_t>, maxBounds + 1> buckets_{};
    std::atomic<double> sum_{0};
};

// Latencies in seconds, from half a millisecond to five seconds.
std::span<const double> latencyBounds();
// Uploads per commit, powers of two up to 1024.
std::span<const double> batchBounds();
// A verifier's run in seconds, from a hundredth of a second to a minute.
std::span<const double> verifyBounds();

enum class RequestType { Version, Table, Upload, Proof, Watch };

// What came of a proof sent to the server, as the metrics count it.
enum class ProofCount { Verified, Stored, Refused, Busy, Failed };

struct ServerCounters {
    std::atomic<uint64_t> accepted{0};
    std::atomic<uint64_t> refused{0}; // over the connection limit, or over its address's
    std::atomic<uint64_t> versions{0};
    std::atomic<uint64_t> tables{0};
    std::atomic<uint64_t> markedTables{0}; // "t"
    std::atomic<uint64_t> watches{0};      // "w"
    std::atomic<uint64_t> uploads{0};      // stored and acknowledged
    std::atomic<uint64_t> idsResent{0};    // of those, first uploads sent again that got their row's id
    std::atomic<uint64_t> badRequests{0};  // bytes that are no request
    std::atomic<uint64_t> rateLimited{0};
    std::atomic<uint64_t> timeouts{0};
    std::atomic<uint64_t> unknownIds{0};
    std::atomic<uint64_t> pseudoMismatches{0};
    std::atomic<uint64_t> pseudosTaken{0};
    std::atomic<uint64_t> storeFailures{0};      // uploads refused because the store failed
    std::atomic<int64_t> open{0};                // connections being served now
    std::atomic<int64_t> proofsWaiting{0};       // proofs queued for a verifier now
    std::atomic<int64_t> proofBytesReceiving{0}; // announced bytes of the proofs being received now

    std::atomic<uint64_t> commits{0};           // transactions that held at least one upload
    std::atomic<uint64_t> commitFailures{0};    // of those, the ones that committed nothing
    std::atomic<uint64_t> tableRebuilds{0};     // a new table reply text was built
    std::atomic<uint64_t> tableReadFailures{0}; // the top rows could not be read
    std::atomic<uint64_t> scrapesDropped{0};    // metrics connections dropped, still silent, for a new one

    // Proofs by what came of them: verified (the row is marked), stored (replayed, its score not the
    // best), refused (by the verifier, or for the row or the mode), busy (the queue was full), failed
    // (the verifier crashed, passed a limit or printed nonsense; or the store failed).
    std::array<std::atomic<uint64_t>, 5> proofs{};

    Histogram batchSizes{batchBounds()};
    Histogram commitSeconds{latencyBounds()};
    Histogram verifySeconds{verifyBounds()}; // each verifier process, from its start to its end
    // Time from a request's last byte to its reply written, by request type.
    std::array<Histogram, 5> requestSeconds{Histogram{latencyBounds()}, Histogram{latencyBounds()},
                                            Histogram{latencyBounds()}, Histogram{latencyBounds()},
                                            Histogram{latencyBounds()}};

    Histogram& requestHistogram(RequestType type) { return requestSeconds[static_cast<size_t>(type)]; }
    void countProof(ProofCount outcome) {
        proofs[static_cast<size_t>(outcome)].fetch_add(1, std::memory_order_relaxed);
    }
    uint64_t proofCount(ProofCount outcome) const {
        return proofs[static_cast<size_t>(outcome)].load(std::memory_order_relaxed);
    }
    uint64_t refusals() const; // every refused upload and request, whatever the reason
};

// The whole Prometheus text exposition (format 0.0.4).
std::string renderPrometheus(const ServerCounters& counters);

// The figures of the once-a-minute summary line, taken at one moment.
struct CounterSnapshot {
    uint64_t uploads = 0, refusals = 0, versions = 0, tables = 0, accepted = 0, turnedAway = 0;
    std::array<uint64_t, 5> proofs{}; // by ProofCount
    uint64_t commits = 0;
    double batchedUploads = 0, commitSeconds = 0;
    int64_t open = 0;
    static CounterSnapshot take(const ServerCounters& counters);
};

// "last minute: ..." from the difference between two snapshots.
std::string summaryLine(const CounterSnapshot& before, const CounterSnapshot& now);

} // namespace tessaro::server
