#pragma once
// Connections open per client address (see address_key.hpp), so that one address cannot take every
// connection the server serves. Not thread-safe: the server holds a lock around it.
#include <string>
#include <unordered_map>

namespace tessaro::server {

class ConnectionCounts {
  public:
    explicit ConnectionCounts(int perAddress) : perAddress_(perAddress < 1 ? 1 : perAddress) {}

    // True (and counted) when the address has fewer than its limit open.
    bool open(const std::string& key);
    // One of the address's connections is gone.
    void close(const std::string& key);

    int count(const std::string& key) const;
    // Addresses with a connection open; the table holds nothing else, so it never outgrows them.
    size_t size() const { return open_.size(); }

  private:
    int perAddress_;
    std::unordered_map<std::string, int> open_;
};

} // namespace tessaro::server
