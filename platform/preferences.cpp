#include "platform/preferences.hpp"

#include "platform/log.hpp"

namespace tessaro {

Preferences::Preferences(PreferencesStorage* storage, Log* log) : storage_(storage), log_(log) {
    if (!storage_)
        return;
    for (auto& [key, value] : storage_->load())
        entries_.emplace(key, Entry{std::move(value), false});
}

int32_t Preferences::getInt(std::string_view key, int32_t fallback) const {
    auto it = entries_.find(key);
    if (it == entries_.end() || !it->second.value)
        return fallback;
    const int32_t* v = std::get_if<int32_t>(&*it->second.value);
    return v ? *v : fallback; // a key of another kind reads as its default
}

float Preferences::getFloat(std::string_view key, float fallback) const {
    auto it = entries_.find(key);
    if (it == entries_.end() || !it->second.value)
        return fallback;
    const float* v = std::get_if<float>(&*it->second.value);
    return v ? *v : fallback;
}

std::string_view Preferences::getString(std::string_view key, std::string_view fallback) const {
    auto it = entries_.find(key);
    if (it == entries_.end() || !it->second.value)
        return fallback;
    const std::string* v = std::get_if<std::string>(&*it->second.value);
    return v ? std::string_view(*v) : fallback;
}

Preferences::Entry& Preferences::entryFor(std::string_view key) {
    auto it = entries_.find(key);
    if (it == entries_.end())
        it = entries_.emplace(std::string(key), Entry{}).first;
    return it->second;
}

void Preferences::markDirty(Entry& e) {
    if (!e.dirty) {
        e.dirty = true;
        ++dirtyCount_;
    }
}

void Preferences::setInt(std::string_view key, int32_t value) {
    Entry& e = entryFor(key);
    if (e.value && std::holds_alternative<int32_t>(*e.value) && std::get<int32_t>(*e.value) == value)
        return;
    e.value = value;
    markDirty(e);
}

void Preferences::setFloat(std::string_view key, float value) {
    Entry& e = entryFor(key);
    if (e.value && std::holds_alternative<float>(*e.value) && std::get<float>(*e.value) == value)
        return;
    e.value = value;
    markDirty(e);
}

void Preferences::setString(std::string_view key, std::string_view value) {
    Entry& e = entryFor(key);
    if (e.value && std::holds_alternative<std::string>(*e.value) && std::get<std::string>(*e.value) == value)
        return;
    e.value = std::string(value);
    markDirty(e);
}

bool Preferences::hasKey(std::string_view key) const {
    auto it = entries_.find(key);
    return it != entries_.end() && it->second.value.has_value();
}

void Preferences::deleteKey(std::string_view key) {
    auto it = entries_.find(key);
    if (it == entries_.end() || !it->second.value)
        return;
    it->second.value.reset();
    markDirty(it->second);
}

void Preferences::deleteAll() {
    entries_.clear();
    dirtyCount_ = 0;
    cleared_ = true;
}

bool Preferences::flush() {
    if (!hasPendingChanges())
        return true;
    std::vector<PrefChange> batch;
    batch.reserve(dirtyCount_);
    for (auto& [key, e] : entries_)
        if (e.dirty)
            batch.push_back({key, e.value});
    if (storage_ && !storage_->commit(cleared_, batch)) {
        if (log_)
            log_->error("The saved preferences could not be written; they will be written at the next flush");
        return false;
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        it->second.dirty = false;
        it = it->second.value ? std::next(it) : entries_.erase(it);
    }
    dirtyCount_ = 0;
    cleared_ = false;
    return true;
}

size_t Preferences::size() const {
    size_t n = 0;
    for (auto& [key, e] : entries_)
        n += e.value.has_value();
    return n;
}

std::map<std::string, PrefValue, std::less<>> Preferences::snapshot() const {
    std::map<std::string, PrefValue, std::less<>> out;
    for (auto& [key, e] : entries_)
        if (e.value)
            out.emplace(key, *e.value);
    return out;
}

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
