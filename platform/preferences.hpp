#pragma once
// The saved preferences store as the game sees it: text keys (case-sensitive, any characters) mapping to
// a 32-bit integer, a 32-bit float or a text. Reads come from memory; writes are remembered and handed to
// the storage back end in one batch at flush(), never one by one. So every write made between two flushes
// reaches the disk with all the others or not at all: a purchase or a reward written within one call (one
// frame) is one step in the store, whatever stops the game. A step that spans frames writes, in each
// frame, a record of where it stands that the next load finishes (keys.hpp).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tessaro {

class Log;

using PrefValue = std::variant<int32_t, float, std::string>;
// Stored keys with their values, each key once, in no particular order.
using PrefRows = std::vector<std::pair<std::string, PrefValue>>;

// One change of a batch: a value to store, or (value empty) a key to delete.
struct PrefChange {
    std::string key;
    std::optional<PrefValue> value;
};

// Where the store lives between launches. load() is called once; commit() must apply the whole batch
// atomically (all of it or none of it survives a crash).
class PreferencesStorage {
  public:
    virtual ~PreferencesStorage() = default;
    virtual PrefRows load() = 0;
    // clearFirst: every stored key is deleted before the batch is applied (an erase happened).
    virtual bool commit(bool clearFirst, const std::vector<PrefChange>& batch) = 0;
};

class Preferences {
  public:
    explicit Preferences(PreferencesStorage* storage = nullptr, Log* log = nullptr);

    int32_t getInt(std::string_view key, int32_t fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0.f) const;
    std::string_view getString(std::string_view key, std::string_view fallback = {}) const;
    std::string getStringCopy(std::string_view key, std::string_view fallback = {}) const {
        return std::string(getString(key, fallback));
    }

    void setInt(std::string_view key, int32_t value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();

    // Writes every change since the last flush in one transaction. Returns false (after a log line)
    // when the storage refused; the changes stay pending and go with the next flush.
    bool flush();
    bool hasPendingChanges() const { return cleared_ || dirtyCount_ > 0; }

    // Calls visit(key, value) for every present key k with first <= k < last, in no particular order.
    template <class Visit>
    void visitRange(std::string_view first, std::string_view last, Visit&& visit) const {
        for (const Entry& e : entries_)
            if (e.present() && e.key.compare(first) >= 0 && e.key.compare(last) < 0)
                visit(std::string_view(e.key), *e.stored());
    }

    size_t size() const;
    // Every present key with its value, in key order (for tests and tools).
    std::map<std::string, PrefValue, std::less<>> snapshot() const;

  private:
    // One key. A text lives in a block of its own, so a view from getString survives the table growing
    // (it lasts until that key is written or deleted).
    struct Entry {
        std::string key;
        std::variant<std::monostate, int32_t, float, std::unique_ptr<std::string>>
            value; // monostate: deleted
        bool dirty = false;
        bool present() const { return value.index() != 0; }
        std::optional<PrefValue> stored() const;
    };
    // Entries sit in a flat table in the order they came (from the storage, then as written), found through
    // an open-addressing index of their positions: reopening a large store is one pass over its rows,
    // with no memory per key beyond the table and its texts.
    const Entry* find(std::string_view key) const;
    Entry& entryFor(std::string_view key);
    Entry& add(std::string key); // a key not in the table yet
    void insertIndex(uint32_t entry);
    void rebuildIndex(size_t entries);
    void markDirty(Entry& e);

    PreferencesStorage* storage_;
    Log* log_;
    std::vector<Entry> entries_;
    std::vector<uint32_t> index_; // entry + 1, 0 for a free slot; a power of two, at most half full
    size_t dirtyCount_ = 0;
    bool cleared_ = false;
};

} // namespace tessaro
