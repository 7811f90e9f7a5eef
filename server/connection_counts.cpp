/*
 * Keeps a count per key that open raises and close lowers, erasing it at zero.
 */
#include "server/connection_counts.hpp"

namespace tessaro::server {

bool ConnectionCounts::open(const std::string& key) {
    int& n = open_[key];
    // The limit is at least 1, so a refused key already had connections and leaves no empty entry.
    if (n >= perAddress_)
        return false;
    ++n;
    return true;
}

void ConnectionCounts::close(const std::string& key) {
    auto it = open_.find(key);
    if (it != open_.end() && --it->second <= 0)
        open_.erase(it);
}

int ConnectionCounts::count(const std::string& key) const {
    auto it = open_.find(key);
    return it == open_.end() ? 0 : it->second;
}

} // namespace tessaro::server
