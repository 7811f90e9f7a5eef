#pragma once
// The best's proof on its way to best.run. Writing it whole, syncing it and renaming it over the old one
// waits for the disk (a millisecond or more where other programs write), which the game over's frame must
// not: with a Workers service that holds no frame (not the run's frame-synced one), the proofs are written
// by its jobs, one at a time in the order they came, and whatever is still waiting when the writer goes is
// written then, so a quit leaves the last best's proof on the disk. Without one, each is written at once.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace tessaro {
class DataDirectory;
class Log;
class Workers;
} // namespace tessaro

namespace tessaro::app {

class ProofFile {
  public:
    ProofFile(DataDirectory& files, Log& log, Workers* disk);
    ~ProofFile();
    ProofFile(const ProofFile&) = delete;
    ProofFile& operator=(const ProofFile&) = delete;

    // The proof of a best of `score`; the line saying it is written (or why not) comes once it is.
    void write(int32_t score, std::string text);

  private:
    struct Queue {
        DataDirectory* files;
        Log* log;
        std::mutex mutex; // guards waiting
        std::deque<std::pair<int32_t, std::string>> waiting;
        std::mutex writing; // one write at a time, so they reach the file in the order they came
        void drain();
    };
    std::shared_ptr<Queue> queue_; // shared with the jobs, which may run on after the writer is gone
    Workers* disk_;
};

} // namespace tessaro::app
