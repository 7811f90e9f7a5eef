#include "apps/tessaro/proof_file.hpp"

#include "apps/tessaro/proof.hpp"
#include "platform/data_directory.hpp"
#include "platform/util/log.hpp"
#include "platform/workers.hpp"

namespace tessaro::app {

namespace {
constexpr const char* kProofLane = "proof file";
} // namespace

ProofFile::ProofFile(DataDirectory& files, Log& log, Workers* disk)
    : queue_(std::make_shared<Queue>()), disk_(disk) {
    queue_->files = &files;
    queue_->log = &log;
}

// Whatever no job took yet is written here; a job under way finishes first. A job that runs later finds
// nothing left, and touches neither the folder nor the log.
ProofFile::~ProofFile() {
    queue_->drain();
}

void ProofFile::write(int32_t score, std::string text) {
    {
        std::lock_guard lock(queue_->mutex);
        queue_->waiting.emplace_back(score, std::move(text));
    }
    // A job replaced while it waits is no loss: the one after it takes every proof waiting.
    if (!disk_ ||
        disk_->submit(kProofLane, [queue = queue_] { queue->drain(); }) == Workers::Submitted::Refused)
        queue_->drain();
}

void ProofFile::Queue::drain() {
    std::lock_guard order(writing);
    for (;;) {
        std::pair<int32_t, std::string> next;
        {
            std::lock_guard lock(mutex);
            if (waiting.empty())
                return;
            next = std::move(waiting.front());
            waiting.pop_front();
        }
        const auto& [score, text] = next;
        std::string why;
        if (files->writeText(kProofFile, text, &why))
            log->info(LogLine() << "the proof of the best of " << score << " is written to " << files->path()
                                << "/" << kProofFile << " (" << static_cast<int64_t>(text.size())
                                << " bytes)");
        else
            log->warning(LogLine() << "the proof of the best of " << score << " is not written: " << why);
    }
}

} // namespace tessaro::app
