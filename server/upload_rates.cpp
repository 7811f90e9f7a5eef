/*
 * Counts uploads per address in fixed windows: a map holds each window, and two lists keep the
 * addresses by window start, split by whether the limit is reached. Each window holds an iterator
 * to its own list node, and splice moves nodes without invalidating it. allow() evicts, restarts a
 * window and counts.
 */
#include "server/upload_rates.hpp"

namespace tessaro::server {

UploadRates::UploadRates(int perWindow, size_t maxAddresses)
    : perWindow_(perWindow), maxAddresses_(maxAddresses < 1 ? 1 : maxAddresses) {}

bool UploadRates::expired(const std::list<std::string>& ages, std::chrono::milliseconds now) const {
    return !ages.empty() && now - windows_.at(ages.front()).start >= window;
}

void UploadRates::dropFront(std::list<std::string>& ages) {
    windows_.erase(ages.front());
    ages.pop_front();
}

void UploadRates::markFull(Window& w) {
    // In order of start: a window fills after it starts, so its place is near the end.
    auto at = full_.end();
    while (at != full_.begin() && windows_.at(*std::prev(at)).start > w.start)
        --at;
    full_.splice(at, open_, w.age);
    w.full = true;
}

bool UploadRates::allow(const std::string& address, std::chrono::milliseconds now) {
    auto it = windows_.find(address);
    if (it == windows_.end()) {
        // Each turn drops one address, so room is made before the new window is added.
        for (;;) {
            if (expired(open_, now))
                dropFront(open_);
            else if (expired(full_, now))
                dropFront(full_);
            else if (windows_.size() >= maxAddresses_)
                dropFront(open_.empty() ? full_ : open_);
            else
                break;
        }
        open_.push_back(address);
        it = windows_.emplace(address, Window{now, 0, false, std::prev(open_.end())}).first;
    } else if (now - it->second.start >= window) {
        Window& w = it->second;
        w.start = now;
        w.count = 0;
        // The restarted window has the latest start, so the end keeps the list in order.
        open_.splice(open_.end(), w.full ? full_ : open_, w.age);
        w.full = false;
    }
    Window& w = it->second;
    if (w.count >= perWindow_)
        return false;
    // With a limit of 3, the third upload passes and moves the address to full_; the fourth is
    // refused above.
    if (++w.count >= perWindow_)
        markFull(w);
    return true;
}

} // namespace tessaro::server
