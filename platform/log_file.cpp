/*
 * Writes stamped log lines to a file and bounds its size by moving the full file to ".1" and
 * starting a new one. open does everything that can fail before an object exists; write then
 * rotates when needed. Nothing here takes a lock, so calls to write must not overlap.
 */
#include "platform/log_file.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

namespace tessaro {

std::unique_ptr<LogFile> LogFile::open(const std::filesystem::path& path, Start start, std::string* why,
                                       uint64_t limit) {
    auto fail = [&](const std::string& reason) -> std::unique_ptr<LogFile> {
        if (why)
            *why = reason;
        return nullptr;
    };
    std::error_code ec;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec)
            return fail("its folder cannot be created: " + ec.message());
    }
    // For a missing file file_size sets ec and returns a huge value, so ec has to be tested after
    // the call. An empty log is not moved, which spares the ".1" already there.
    if (start == Start::KeepPrevious && std::filesystem::file_size(path, ec) > 0 && !ec) {
        std::filesystem::rename(path, path.string() + ".1", ec);
        if (ec)
            return fail("the last launch's log cannot be kept: " + ec.message());
    }
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return fail(std::strerror(errno));
    // Only a file of its own is bounded: a device or a pipe named as the log (--log /dev/null) takes
    // every line, and renaming it aside would take it away from everyone else.
    struct stat st {};
    if (fstat(fileno(f), &st) == 0 && !S_ISREG(st.st_mode))
        limit = UINT64_MAX;
    return std::unique_ptr<LogFile>(new LogFile(path, f, limit));
}

// Each path is built from the one before, so the class must declare path_, file_ and previous_ in
// this order.
LogFile::LogFile(std::filesystem::path path, std::FILE* f, uint64_t limit)
    : path_(std::move(path)), file_(path_.string()), previous_(file_ + ".1"), f_(f), limit_(limit) {}

LogFile::~LogFile() {
    if (f_)
        std::fclose(f_);
}

// The rename replaces an older ".1", so at most one full file is kept beside the current one.
void LogFile::rotate() {
    std::fclose(f_);
    std::rename(file_.c_str(), previous_.c_str());
    f_ = std::fopen(file_.c_str(), "w"); // null from now on if the folder went away: the log stops
    size_ = 0;
}

void LogFile::write(LogLevel level, std::string_view line) {
    if (!f_)
        return;
    // The 40 covers what surrounds the text: 19 bytes of date and time, 4 of milliseconds, up to 7
    // of level name and 5 of brackets, spaces and newline make 35. A line longer than the limit
    // still goes into an empty file, since rotating again would gain nothing.
    if (size_ + line.size() + 40 > limit_ && size_ > 0) {
        rotate();
        if (!f_)
            return;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char stamp[32];
    size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    int written = std::fprintf(f_, "%.*s.%03d [%s] %.*s\n", static_cast<int>(n), stamp,
                               static_cast<int>(now.tv_nsec / 1000000), levelName(level),
                               static_cast<int>(line.size()), line.data());
    if (written > 0)
        size_ += static_cast<uint64_t>(written);
    // Flushed at once so that these lines survive a crash; other levels may wait in the stream's
    // buffer.
    if (level == LogLevel::Warning || level == LogLevel::Error)
        std::fflush(f_);
}

} // namespace tessaro
