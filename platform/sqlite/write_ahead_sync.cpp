/*
 * Runs one background thread that syncs a single file each time request() has raised a flag. The
 * flags are shared under the mutex, while the descriptor is local to run(), so only that thread
 * opens, syncs and closes it.
 */
#include "platform/sqlite/write_ahead_sync.hpp"

#include "platform/util/log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tessaro {

WriteAheadSync::WriteAheadSync(std::filesystem::path file, Log* log, SyncFile sync)
    : file_(std::move(file)), log_(log), sync_(std::move(sync)), thread_([this] { run(); }) {}

WriteAheadSync::~WriteAheadSync() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void WriteAheadSync::request() {
    {
        std::lock_guard lock(mutex_);
        wanted_ = true;
    }
    wake_.notify_one();
}

void WriteAheadSync::run() {
    int fd = -1;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return wanted_ || stopping_; });
        // A request still pending at shutdown gets its sync first; the loop ends on the following
        // pass.
        if (!wanted_)
            break; // stopping, with nothing left to sync
        // Cleared before the sync: a request arriving while the lock is released sets it again and
        // earns another pass.
        wanted_ = false;
        lock.unlock();
        const int error = syncOnce(fd);
        lock.lock();
        if (error != 0 && !failing_ && log_) {
            LogLine line;
            line << "The saved preferences could not be synced to the disk in " << file_.string() << " ("
                 << std::strerror(error) << ")";
            log_->error(line);
        }
        failing_ = error != 0;
    }
    if (fd >= 0)
        ::close(fd);
}

int WriteAheadSync::syncOnce(int& fd) {
    // A failed open leaves fd negative, so the next request tries again.
    if (fd < 0)
        fd = ::open(file_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    if (sync_)
        return sync_(fd);
    return ::fdatasync(fd) == 0 ? 0 : errno;
}

} // namespace tessaro
