#pragma once
// The debug log on disk: one line per log line with its local time and level. The file is bounded:
// past the limit it becomes NAME.1 (replacing the one before) and a new file starts, so the log never
// takes more than twice the limit. Warnings and errors are flushed at once, so a crash loses none, and
// each new file starts with the last of them again (each text once, as last written): however many
// lines follow them, debug lines by the megabyte included, the newest file still holds them.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/util/log.hpp"

namespace tessaro {

class LogFile : public LogSink {
  public:
    static constexpr uint64_t kDefaultLimit = 2u << 20;
    // Fresh: the file starts empty. KeepPrevious: a file left by the last launch becomes NAME.1 first.
    enum class Start { Fresh, KeepPrevious };
    // Creates the folder when missing; null, with the reason, where the file cannot be written.
    static std::unique_ptr<LogFile> open(const std::filesystem::path& path, Start start, std::string* why,
                                         uint64_t limit = kDefaultLimit);
    ~LogFile() override;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    void write(LogLevel level, std::string_view line) override;
    const std::filesystem::path& path() const { return path_; }

    // How many distinct warnings and errors a new file starts with, and how much of each is kept.
    static constexpr size_t kKeptLines = 32;
    static constexpr size_t kKeptLineBytes = 512;

  private:
    LogFile(std::filesystem::path path, std::FILE* f, uint64_t limit);
    void rotate();
    void writeLine(LogLevel level, std::string_view line);
    void keep(LogLevel level, std::string_view head, std::string_view line);
    void writeKept();
    struct Kept {
        uint64_t order = 0; // 0: an empty slot; else larger is newer
        LogLevel level{};
        uint32_t size = 0;   // of the text written, newline included
        uint32_t textAt = 0; // where the line's own words start, after its time and level
        char text[kKeptLineBytes];
    };
    Kept kept_[kKeptLines];
    uint64_t keptOrder_ = 0;
    std::filesystem::path path_;
    std::string file_, previous_; // kept as text: rotating allocates nothing
    std::FILE* f_;
    uint64_t size_ = 0;
    uint64_t limit_;
};

} // namespace tessaro
