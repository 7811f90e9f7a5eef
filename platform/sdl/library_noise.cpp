/*
 * Turns library chatter into log lines in two ways. SDL's messages arrive through a callback that
 * picks the log level from their priority. Raw standard error is redirected at the descriptor
 * level into a temporary file, then read back line by line once the descriptor is restored.
 */
#include "platform/sdl/library_noise.hpp"

#include <SDL.h>
#include <unistd.h>

#include <cstring>

namespace tessaro::sdl {

namespace {
void toLog(void* userdata, int, SDL_LogPriority priority, const char* message) {
    auto* log = static_cast<Log*>(userdata);
    LogLine line;
    line << "SDL: " << message;
    if (priority >= SDL_LOG_PRIORITY_ERROR)
        log->error(line);
    else if (priority >= SDL_LOG_PRIORITY_WARN)
        log->warning(line);
    else
        log->info(line);
}
} // namespace

// The output function in force is saved once, before toLog is first installed, so a later null
// brings that one back. SDL keeps the bare pointer: route back with null before the log is
// destroyed.
void routeSdlLog(Log* log) {
    static SDL_LogOutputFunction original = nullptr;
    static void* originalData = nullptr;
    static bool saved = false;
    if (!saved) {
        SDL_LogGetOutputFunction(&original, &originalData);
        saved = true;
    }
    if (log)
        SDL_LogSetOutputFunction(toLog, log);
    else
        SDL_LogSetOutputFunction(original, originalData);
}

StderrCapture::StderrCapture() {
    // Text still buffered belongs to the real stderr, so it must leave before the descriptor
    // changes.
    std::fflush(stderr);
    file_ = std::tmpfile();
    if (!file_)
        return;
    saved_ = dup(STDERR_FILENO);
    if (saved_ < 0 || dup2(fileno(file_), STDERR_FILENO) < 0) {
        if (saved_ >= 0)
            close(saved_);
        saved_ = -1;
        std::fclose(file_);
        file_ = nullptr;
    }
}

StderrCapture::~StderrCapture() {
    restore();
    if (file_)
        std::fclose(file_);
}

void StderrCapture::restore() {
    if (saved_ < 0)
        return;
    // Text still buffered was written during the capture and must reach the file before the
    // descriptor points back.
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
}

void StderrCapture::finish(Log& log, std::string_view source) {
    restore();
    if (!file_)
        return;
    // The duplicated descriptor shares the file's offset, which stands after the last write. A
    // line longer than 1023 characters is logged in pieces.
    std::rewind(file_);
    char buf[1024];
    while (std::fgets(buf, sizeof buf, file_)) {
        size_t n = std::strlen(buf);
        while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r'))
            --n;
        if (n > 0)
            log.info(LogLine() << source << ": " << std::string_view(buf, n));
    }
    std::fclose(file_);
    file_ = nullptr;
}

} // namespace tessaro::sdl
