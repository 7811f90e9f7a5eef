#pragma once
// The saved preferences on disk: one SQLite file, prefs.sqlite3, in the game's data directory.
// A file that cannot be used (corrupt, foreign, locked, unreadable, a link) is moved aside under a
// timestamped name and the game starts from an empty store; a good file is never touched that way.
#include "platform/preferences.hpp"
#include "platform/sqlite/write_ahead_sync.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace tessaro {

class SqlitePreferencesStorage : public PreferencesStorage {
  public:
    using WallClock = std::function<std::chrono::system_clock::time_point()>;

    struct Options {
        // How long to wait for another connection's lock before the file counts as unusable.
        int busyTimeoutMs = 250;
        // Stamps the name of a file moved aside; the system clock when empty.
        WallClock now;
        // How the -wal is synced beside the game after a flush; fdatasync when empty.
        WriteAheadSync::SyncFile syncFile;
    };

    static constexpr const char* kFileName = "prefs.sqlite3";

    // Opens (or creates) dir/prefs.sqlite3. The directory must exist. On failure isOpen() is false and
    // every call is a harmless no-op that reports failure.
    SqlitePreferencesStorage(const std::filesystem::path& dir, Log* log, Options options);
    SqlitePreferencesStorage(const std::filesystem::path& dir, Log* log)
        : SqlitePreferencesStorage(dir, log, Options{}) {}
    ~SqlitePreferencesStorage() override;
    SqlitePreferencesStorage(const SqlitePreferencesStorage&) = delete;
    SqlitePreferencesStorage& operator=(const SqlitePreferencesStorage&) = delete;

    bool isOpen() const { return db_ != nullptr; }
    const std::filesystem::path& filePath() const { return file_; }

    PrefRows load() override;
    bool commit(bool clearFirst, const std::vector<PrefChange>& batch) override;

  private:
    enum class OpenResult { Ok, Unusable, Failed };
    OpenResult openFile(std::string& reason, std::string& why);
    bool prepareStatements();
    void startWriteAheadLog();
    bool readRows(PrefRows& out, std::string& why);
    void closeFile();
    void moveAside(const std::string& reason);
    bool exec(const char* sql);

    std::filesystem::path file_;
    Log* log_;
    Options options_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    sqlite3_stmt* clear_ = nullptr;
    PrefRows loaded_; // read at the open, inside its checks; handed over by the first load()
    bool loadedTaken_ = false;
    bool writesFailing_ = false;              // the player was told; the next failures go to the log only
    std::unique_ptr<WriteAheadSync> walSync_; // while the file is open
};

// The store the game uses: dir is created when missing; when it cannot be created or written, or the
// file cannot be opened even fresh, a clear error is logged and a memory-only store is returned (the
// game runs, nothing is saved).
std::unique_ptr<PreferencesStorage> openPreferencesStorage(const std::filesystem::path& dir, Log* log);

// $XDG_DATA_HOME/tessaro, else ~/.local/share/tessaro, else ./tessaro-data when HOME is unset.
std::filesystem::path defaultDataDir();

} // namespace tessaro
