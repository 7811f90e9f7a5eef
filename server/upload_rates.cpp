#include "server/upload_rates.hpp"

namespace tessaro::server {

UploadRates::UploadRates(int perWindow, size_t maxAddresses)
    : perWindow_(perWindow), maxAddresses_(maxAddresses < 1 ? 1 : maxAddresses) {}

bool UploadRates::allow(const std::string& address, std::chrono::milliseconds now) {
    auto it = windows_.find(address);
    if (it == windows_.end()) {
        // Expired windows hold nothing worth keeping; past those the oldest live one makes room.
        while (!byAge_.empty() &&
               (windows_.size() >= maxAddresses_ || now - windows_.at(byAge_.front()).start >= window)) {
            windows_.erase(byAge_.front());
            byAge_.pop_front();
        }
        byAge_.push_back(address);
        it = windows_.emplace(address, Window{now, 0, std::prev(byAge_.end())}).first;
    } else if (now - it->second.start >= window) {
        it->second.start = now;
        it->second.count = 0;
        byAge_.splice(byAge_.end(), byAge_, it->second.age);
    }
    if (it->second.count >= perWindow_)
        return false;
    ++it->second.count;
    return true;
}

} // namespace tessaro::server
