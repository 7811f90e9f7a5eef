#pragma once
// Uploads per client address (see address_key.hpp) in one-minute windows, with a hard cap on the
// addresses tracked, so a flood of addresses cannot grow the server's memory without bound. When the
// table is full, expired windows go first, then the oldest window of an address still under its limit:
// an address that has used up its minute is not let in again because many other addresses came since.
// Only a table full of addresses at their limit gives up the oldest of them.
#include <chrono>
#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

namespace tessaro::server {

class UploadRates {
  public:
    UploadRates(int perWindow, size_t maxAddresses);

    // True (and counted) when the address may upload at this time; now never goes backwards.
    bool allow(const std::string& address, std::chrono::milliseconds now);

    size_t size() const { return windows_.size(); }

    static constexpr std::chrono::milliseconds window{60'000};

  private:
    struct Window {
        std::chrono::milliseconds start{0};
        int count = 0;
        bool full = false;                    // at its limit: in full_, else in open_
        std::list<std::string>::iterator age; // place in open_ or full_
    };
    bool expired(const std::list<std::string>& ages, std::chrono::milliseconds now) const;
    void dropFront(std::list<std::string>& ages);
    void markFull(Window& w);

    int perWindow_;
    size_t maxAddresses_;
    std::unordered_map<std::string, Window> windows_;
    // Addresses by the start of their window, oldest first: those under their limit, and those at it.
    std::list<std::string> open_, full_;
};

} // namespace tessaro::server
