#pragma once
// What libraries print goes to the debug log, not the player's terminal: SDL's own messages, and what C
// libraries write straight to standard error while SDL opens a device (ALSA's complaints when there is no
// sound card, driver notes while a GL context is made).
#include <cstdio>
#include <string_view>

#include "platform/util/log.hpp"

namespace tessaro::sdl {

// SDL's log output into log (null: back to SDL's default).
void routeSdlLog(Log* log);

// Standard error goes to a temporary file while this lives; finish() puts it back and logs each line
// captured, as information, after "source: ".
class StderrCapture {
  public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    void finish(Log& log, std::string_view source);

  private:
    void restore();
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

} // namespace tessaro::sdl
