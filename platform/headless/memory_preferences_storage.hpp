#pragma once
// A preferences store that keeps nothing on disk.
#include <map>
#include <string>
#include <vector>

#include "platform/preferences.hpp"

namespace tessaro {

// Storage that keeps nothing: the store lives only in memory (tests, throw-away runs).
class MemoryPreferencesStorage : public PreferencesStorage {
  public:
    PrefRows load() override { return {saved.begin(), saved.end()}; }
    bool commit(bool clearFirst, const std::vector<PrefChange>& batch) override;
    std::map<std::string, PrefValue, std::less<>> saved;
    int commits = 0;
};

} // namespace tessaro
