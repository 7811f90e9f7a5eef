/*
 * Keeps the preferences in memory as a vector of entries plus a hash index of their positions. The
 * constructor fills both from the storage; getters look a key up with find, while setters go
 * through entryFor, which adds a missing key, and then mark the entry dirty. A key removed by
 * deleteKey stays as an entry without a value until flush has handed the deletion on. flush sends
 * the dirty entries in one batch and clears the marks only after the commit succeeds.
 */
#include "platform/preferences.hpp"

#include "platform/util/log.hpp"

namespace tessaro {

namespace {
size_t hashOf(std::string_view key) {
    return std::hash<std::string_view>{}(key);
}
} // namespace

// The cases are positions in the variant: 1 integer, 2 float, 3 text, which is copied out of its
// block. A deleted entry gives nullopt, which a PrefChange takes as a deletion.
std::optional<PrefValue> Preferences::Entry::stored() const {
    switch (value.index()) {
    case 1:
        return std::get<int32_t>(value);
    case 2:
        return std::get<float>(value);
    case 3:
        return *std::get<std::unique_ptr<std::string>>(value);
    default:
        return std::nullopt;
    }
}

Preferences::Preferences(PreferencesStorage* storage, Log* log) : storage_(storage), log_(log) {
    if (!storage_)
        return;
    PrefRows rows = storage_->load();
    entries_.reserve(rows.size());
    // Sizes the index for all rows at once, so add need not rebuild it during the load: 100 rows
    // get 256 slots, the first doubling of 16 that reaches 200.
    rebuildIndex(rows.size());
    for (auto& [key, value] : rows) {
        // The storage holds each key once; were one repeated, the later row wins.
        const Entry* found = find(key);
        Entry& e = found ? const_cast<Entry&>(*found) : add(std::move(key));
        // Loaded values are set without markDirty, as the storage already holds them.
        if (std::string* text = std::get_if<std::string>(&value))
            e.value = std::make_unique<std::string>(std::move(*text));
        else if (const int32_t* i = std::get_if<int32_t>(&value))
            e.value = *i;
        else
            e.value = std::get<float>(value);
    }
}

const Preferences::Entry* Preferences::find(std::string_view key) const {
    if (index_.empty())
        return nullptr;
    size_t mask = index_.size() - 1;
    // Linear probing: a collision moves on to the next slot, wrapping at the end. The loop ends
    // because at least half the slots are free.
    for (size_t slot = hashOf(key) & mask;; slot = (slot + 1) & mask) {
        uint32_t at = index_[slot];
        if (at == 0)
            return nullptr;
        if (entries_[at - 1].key == key)
            return &entries_[at - 1];
    }
}

void Preferences::insertIndex(uint32_t entry) {
    size_t mask = index_.size() - 1;
    size_t slot = hashOf(entries_[entry].key) & mask;
    while (index_[slot] != 0)
        slot = (slot + 1) & mask;
    index_[slot] = entry + 1;
}

void Preferences::rebuildIndex(size_t entries) {
    size_t slots = 16;
    while (slots < entries * 2)
        slots *= 2;
    index_.assign(slots, 0);
    for (size_t i = 0; i < entries_.size(); ++i)
        insertIndex(static_cast<uint32_t>(i));
}

Preferences::Entry& Preferences::add(std::string key) {
    // With 16 slots the eighth entry still fits (8 * 2 = 16); the ninth gives 18 and grows the
    // index to 32. This must come before the push_back, or the rebuild would index the new entry
    // and insertIndex would add it a second time.
    if ((entries_.size() + 1) * 2 > index_.size())
        rebuildIndex(entries_.size() + 1);
    entries_.push_back({std::move(key), {}, false});
    insertIndex(static_cast<uint32_t>(entries_.size() - 1));
    return entries_.back();
}

Preferences::Entry& Preferences::entryFor(std::string_view key) {
    if (const Entry* e = find(key))
        return const_cast<Entry&>(*e);
    return add(std::string(key));
}

int32_t Preferences::getInt(std::string_view key, int32_t fallback) const {
    const Entry* e = find(key);
    const int32_t* v = e ? std::get_if<int32_t>(&e->value) : nullptr;
    return v ? *v : fallback; // a key of another kind reads as its default
}

float Preferences::getFloat(std::string_view key, float fallback) const {
    const Entry* e = find(key);
    const float* v = e ? std::get_if<float>(&e->value) : nullptr;
    return v ? *v : fallback;
}

std::string_view Preferences::getString(std::string_view key, std::string_view fallback) const {
    const Entry* e = find(key);
    auto* v = e ? std::get_if<std::unique_ptr<std::string>>(&e->value) : nullptr;
    return v ? std::string_view(**v) : fallback;
}

void Preferences::markDirty(Entry& e) {
    if (!e.dirty) {
        e.dirty = true;
        ++dirtyCount_;
    }
}

void Preferences::setInt(std::string_view key, int32_t value) {
    Entry& e = entryFor(key);
    // An equal value leaves the entry as it is, so flush gains nothing to write. A new or deleted
    // key, or one of another kind, holds no int32_t and goes on to be stored.
    if (const int32_t* v = std::get_if<int32_t>(&e.value); v && *v == value)
        return;
    e.value = value;
    markDirty(e);
}

void Preferences::setFloat(std::string_view key, float value) {
    Entry& e = entryFor(key);
    if (const float* v = std::get_if<float>(&e.value); v && *v == value)
        return;
    e.value = value;
    markDirty(e);
}

void Preferences::setString(std::string_view key, std::string_view value) {
    Entry& e = entryFor(key);
    if (auto* v = std::get_if<std::unique_ptr<std::string>>(&e.value)) {
        if (**v == value)
            return;
        (*v)->assign(value);
    } else {
        e.value = std::make_unique<std::string>(value);
    }
    markDirty(e);
}

bool Preferences::hasKey(std::string_view key) const {
    const Entry* e = find(key);
    return e && e->present();
}

void Preferences::deleteKey(std::string_view key) {
    const Entry* found = find(key);
    if (!found || !found->present())
        return;
    Entry& e = const_cast<Entry&>(*found);
    // The entry keeps its place: erasing it now would shift the positions held in index_ and lose
    // the deletion that flush has to send.
    e.value = std::monostate{};
    markDirty(e);
}

void Preferences::deleteAll() {
    entries_.clear();
    index_.clear();
    dirtyCount_ = 0;
    // Replaces a deletion per key: the next commit clears the storage first, then applies what was
    // written after this call.
    cleared_ = true;
}

bool Preferences::flush() {
    if (!hasPendingChanges())
        return true;
    std::vector<PrefChange> batch;
    batch.reserve(dirtyCount_);
    for (const Entry& e : entries_)
        if (e.dirty)
            batch.push_back({e.key, e.stored()});
    if (storage_ && !storage_->commit(cleared_, batch)) {
        if (log_)
            log_->error("The saved preferences could not be written; they will be written at the next flush");
        return false;
    }
    bool deleted = false;
    for (Entry& e : entries_) {
        e.dirty = false;
        deleted = deleted || !e.present();
    }
    if (deleted) {
        // Erasing moves later entries down, so the positions in index_ are stale until the
        // rebuild.
        std::erase_if(entries_, [](const Entry& e) { return !e.present(); });
        rebuildIndex(entries_.size());
    }
    dirtyCount_ = 0;
    cleared_ = false;
    return true;
}

size_t Preferences::size() const {
    size_t n = 0;
    for (const Entry& e : entries_)
        n += e.present();
    return n;
}

std::map<std::string, PrefValue, std::less<>> Preferences::snapshot() const {
    std::map<std::string, PrefValue, std::less<>> out;
    for (const Entry& e : entries_)
        if (auto value = e.stored())
            out.emplace(e.key, std::move(*value));
    return out;
}

} // namespace tessaro
