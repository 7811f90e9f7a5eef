/*
 * Applies the changes in batch order, after the optional clear, so the last change to a key wins;
 * one without a value erases its key.
 */
#include "platform/headless/memory_preferences_storage.hpp"

namespace tessaro {

bool MemoryPreferencesStorage::commit(bool clearFirst, const std::vector<PrefChange>& batch) {
    if (clearFirst)
        saved.clear();
    for (auto& c : batch) {
        if (c.value)
            saved[c.key] = *c.value;
        else
            saved.erase(c.key);
    }
    ++commits;
    return true;
}

} // namespace tessaro
