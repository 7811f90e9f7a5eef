#pragma once
// Uploads per client address in one-minute windows, with a hard cap on the addresses tracked: when the
// table is full, expired windows go first, then the oldest window, so a flood of addresses cannot grow
// the server's memory without bound.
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
        std::list<std::string>::iterator age; // place in byAge_
    };

    int perWindow_;
    size_t maxAddresses_;
    std::unordered_map<std::string, Window> windows_;
    // Addresses by the start of their window, oldest first.
    std::list<std::string> byAge_;
};

} // namespace tessaro::server
