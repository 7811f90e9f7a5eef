#pragma once
// The store's write-ahead log synced to the disk beside the game, not in its frames. A flush only writes
// into the -wal (the system has it: a crash of the game loses nothing); a thread of its own then syncs
// that file, so a crash of the system or a power cut a few milliseconds after a flush loses nothing
// either, as when each flush synced itself. Flushes that come while a sync runs share the next one. The
// end waits for the sync asked for last.
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

namespace tessaro {

class Log;

class WriteAheadSync {
  public:
    // Syncs an open descriptor: 0, or an error number. fdatasync unless a test gives its own.
    using SyncFile = std::function<int(int fd)>;
    WriteAheadSync(std::filesystem::path file, Log* log, SyncFile sync = {});
    ~WriteAheadSync();
    WriteAheadSync(const WriteAheadSync&) = delete;
    WriteAheadSync& operator=(const WriteAheadSync&) = delete;

    // After a flush: the file is synced soon. Allocates nothing, waits for no disk.
    void request();

  private:
    void run();
    int syncOnce(int& fd); // opens the file the first time

    std::filesystem::path file_;
    Log* log_;
    SyncFile sync_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool wanted_ = false, stopping_ = false;
    bool failing_ = false; // told once; the next failures are not repeated
    std::thread thread_;   // last: it starts once the rest is set up
};

} // namespace tessaro
