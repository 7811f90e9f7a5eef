#pragma once
// Opens web addresses in the desktop's browser with xdg-open. The program is started directly, without
// a shell, with the address as its one argument, so nothing in an address is ever run as a command.
// Only http and https addresses are opened; anything else is refused with a log line.
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/url_opener.hpp"
#include "platform/util/log.hpp"

namespace tessaro {

class XdgUrlOpener : public UrlOpener {
  public:
    // program: the opener to run, found on PATH unless it holds a slash.
    explicit XdgUrlOpener(Log& log, std::string program = "xdg-open");
    ~XdgUrlOpener() override; // reaps the openers that have finished (never waits for a browser)
    XdgUrlOpener(const XdgUrlOpener&) = delete;
    XdgUrlOpener& operator=(const XdgUrlOpener&) = delete;

    void open(std::string_view url) override;
    // Whether an address may be handed to the opener: http or https, no control characters or spaces.
    static bool acceptable(std::string_view url);
    // Waits for the openers still running (tests; the game never waits).
    void waitForOpeners();

  private:
    void reap(bool wait);
    Log& log_;
    std::string program_;
    std::vector<pid_t> children_;
};

} // namespace tessaro
