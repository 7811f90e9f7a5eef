#include "platform/util/log_file.hpp"

#include <sys/stat.h>

#include <algorithm>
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

LogFile::LogFile(std::filesystem::path path, std::FILE* f, uint64_t limit)
    : path_(std::move(path)), file_(path_.string()), previous_(file_ + ".1"), f_(f), limit_(limit) {}

LogFile::~LogFile() {
    if (f_)
        std::fclose(f_);
}

void LogFile::rotate() {
    std::fclose(f_);
    std::rename(file_.c_str(), previous_.c_str());
    f_ = std::fopen(file_.c_str(), "w"); // null from now on if the folder went away: the log stops
    size_ = 0;
    if (f_)
        writeKept();
}

namespace {

bool isKept(LogLevel level) {
    return level == LogLevel::Warning || level == LogLevel::Error;
}

} // namespace

// The same words at the same level take the slot they had, with the newer time: a warning repeated at
// every game keeps one slot and cannot push the others out.
void LogFile::keep(LogLevel level, std::string_view head, std::string_view line) {
    const size_t room = kKeptLineBytes - head.size() - 1;
    const std::string_view words = line.substr(0, std::min(line.size(), room));
    Kept* slot = nullptr;
    for (Kept& k : kept_) {
        if (k.order && k.level == level &&
            std::string_view(k.text + k.textAt, k.size - 1 - k.textAt) == words) {
            slot = &k;
            break;
        }
        if (!slot || (slot->order && k.order < slot->order))
            slot = &k; // a free slot, else the oldest
    }
    slot->order = ++keptOrder_;
    slot->level = level;
    std::memcpy(slot->text, head.data(), head.size());
    std::memcpy(slot->text + head.size(), words.data(), words.size());
    slot->textAt = static_cast<uint32_t>(head.size());
    slot->size = static_cast<uint32_t>(head.size() + words.size() + 1);
    slot->text[slot->size - 1] = '\n';
}

// The kept lines, oldest first, as they were written (their own times), the newest that fit in a
// quarter of the limit so that a small limit still leaves room for new lines.
void LogFile::writeKept() {
    const Kept* order[kKeptLines];
    size_t n = 0;
    for (const Kept& k : kept_)
        if (k.order) {
            size_t at = n++;
            for (; at > 0 && order[at - 1]->order > k.order; --at)
                order[at] = order[at - 1];
            order[at] = &k;
        }
    size_t first = n;
    uint64_t bytes = 0;
    while (first > 0 && bytes + order[first - 1]->size <= limit_ / 4)
        bytes += order[--first]->size;
    if (first == n)
        return;
    writeLine(LogLevel::Info, "the last warnings and errors before this file, each once:");
    for (size_t i = first; i < n; ++i)
        if (std::fwrite(order[i]->text, 1, order[i]->size, f_) == order[i]->size)
            size_ += order[i]->size;
    writeLine(LogLevel::Info, "the log goes on");
    std::fflush(f_);
}

void LogFile::write(LogLevel level, std::string_view line) {
    if (!f_)
        return;
    if (size_ + line.size() + 40 > limit_ && size_ > 0) {
        rotate();
        if (!f_)
            return;
    }
    writeLine(level, line);
}

void LogFile::writeLine(LogLevel level, std::string_view line) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char head[64];
    size_t n = std::strftime(head, sizeof head, "%Y-%m-%d %H:%M:%S", &local);
    int h = std::snprintf(head + n, sizeof head - n, ".%03d [%s] ", static_cast<int>(now.tv_nsec / 1000000),
                          levelName(level));
    const std::string_view headText(head, n + static_cast<size_t>(std::max(h, 0)));
    size_t written = std::fwrite(headText.data(), 1, headText.size(), f_);
    written += std::fwrite(line.data(), 1, line.size(), f_);
    written += std::fputc('\n', f_) == '\n' ? 1 : 0;
    size_ += written;
    if (isKept(level)) {
        keep(level, headText, line);
        std::fflush(f_);
    }
}

} // namespace tessaro
