#include "platform/sqlite/sqlite_preferences.hpp"
#include "platform/headless/memory_preferences_storage.hpp"

#include "platform/util/log.hpp"
#include "platform/util/user_dirs.hpp"
#include "platform/util/writable_dir.hpp"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>

namespace tessaro {

namespace fs = std::filesystem;

namespace {

// Durability: WAL with synchronous=NORMAL. A commit appends its pages to the -wal file, the commit record
// being the last frame, checksummed, so a process killed at any instant leaves either the whole transaction
// or none of it, and what a flush wrote is the system's before it returns: a crash of the game loses none
// of it. Each flush then has the -wal synced by a thread of its own (WriteAheadSync), so a crash of the
// system or a power cut loses at most the flushes of the last few milliseconds, never a part of one and
// never the file; the -wal is also synced before each checkpoint copies it into the main file, and a clean
// close waits for the last sync and checkpoints, so a quit leaves every flush on the disk. The frame that
// saves waits for no disk: an fsync in each flush (synchronous=FULL) cost the game over a millisecond or
// more on a busy disk, where it waits for every other program's writes.
constexpr const char* kSchema =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value NOT NULL)";

// Kinds as stored. A float is kept as its 32-bit pattern in an integer: bit-exact for every value,
// where a REAL column would turn NaN into NULL.
constexpr std::string_view kKindInt = "int";
constexpr std::string_view kKindFloat = "float";
constexpr std::string_view kKindText = "text";

std::string_view columnText(sqlite3_stmt* stmt, int col) {
    const unsigned char* text = sqlite3_column_text(stmt, col);
    int bytes = sqlite3_column_bytes(stmt, col);
    if (!text || bytes <= 0)
        return {};
    return {reinterpret_cast<const char*>(text), static_cast<size_t>(bytes)};
}

bool bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    if (text.size() > static_cast<size_t>(INT_MAX))
        return false;
    return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC) ==
           SQLITE_OK;
}

// Which name a file that cannot be used is moved aside under.
const char* reasonFor(int rc) {
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "locked";
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
        return "corrupt";
    case SQLITE_IOERR:
        // Only a read of the file's own bytes that fails is the file's fault. The rest are the disk's: a
        // full disk first shows as the -shm that cannot grow (SQLITE_IOERR_SHMSIZE), or as a write or a
        // sync that fails, and the progress must stay where it is for the next launch.
        return rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ || rc == SQLITE_IOERR_CORRUPTFS
                   ? "unreadable"
                   : nullptr;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return "unreadable";
    default:
        // Out of memory, disk full, a file that is only read-only...: the file itself is not at fault and
        // stays where it is (this session cannot save; the next one may).
        return nullptr;
    }
}

std::string stamp(std::chrono::system_clock::time_point when) {
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[32];
    size_t n = std::strftime(buffer, sizeof(buffer), "%Y%m%d-%H%M%S", &local);
    return std::string(buffer, n);
}

bool pathExists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

const char* const kCompanions[] = {"-wal", "-shm", "-journal"};

// What keeps the store from being a plain file of its own: a symbolic link (writing through it would
// change another program's file) or anything but a regular file, at its path or at a companion's.
// Empty when the store and its companions are sound or absent.
std::string notAPlainFile(const fs::path& file) {
    auto check = [](const fs::path& p) -> std::string {
        std::error_code ec;
        fs::file_status st = fs::symlink_status(p, ec);
        if (ec || st.type() == fs::file_type::not_found || st.type() == fs::file_type::regular)
            return {};
        if (st.type() == fs::file_type::symlink)
            return p.filename().string() + " is a symbolic link";
        return p.filename().string() + " is not a regular file";
    };
    std::string problem = check(file);
    for (const char* companion : kCompanions)
        if (problem.empty())
            problem = check(file.string() + companion);
    return problem;
}

} // namespace

SqlitePreferencesStorage::SqlitePreferencesStorage(const fs::path& dir, Log* log, Options options)
    : file_(dir / kFileName), log_(log), options_(std::move(options)) {
    std::string reason, why;
    OpenResult result = openFile(reason, why);
    if (result == OpenResult::Unusable) {
        if (log_) {
            LogLine line;
            line << "The saved preferences file " << file_.string() << " is " << reason << " (" << why
                 << "); it is moved aside and the game starts with empty preferences";
            log_->alert(line);
        }
        if (db_) {
            int keep = 1; // the -wal may hold the last commits: it is set aside with the file, not deleted
            sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
        }
        closeFile();
        loaded_.clear();
        moveAside(reason);
        // Only a second attempt on a fresh file: if that fails too the directory itself is at fault.
        if (!pathExists(file_))
            result = openFile(reason, why);
    }
    if (result != OpenResult::Ok) {
        if (log_) {
            LogLine line;
            line << "The saved preferences file " << file_.string() << " could not be opened (" << why << ")";
            log_->alert(line);
        }
        closeFile();
        loaded_.clear();
    }
    if (db_)
        walSync_ = std::make_unique<WriteAheadSync>(file_.string() + "-wal", log_, options_.syncFile);
}

SqlitePreferencesStorage::~SqlitePreferencesStorage() {
    walSync_.reset();
    closeFile();
}

void SqlitePreferencesStorage::closeFile() {
    for (sqlite3_stmt** stmt : {&upsert_, &erase_, &clear_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SqlitePreferencesStorage::exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

SqlitePreferencesStorage::OpenResult SqlitePreferencesStorage::openFile(std::string& reason,
                                                                        std::string& why) {
    bool existed = pathExists(file_);
    if (std::string problem = notAPlainFile(file_); !problem.empty()) {
        reason = "unreadable";
        why = problem;
        return OpenResult::Unusable;
    }
    // A non-empty file without the SQLite header is set aside before SQLite touches it: given such a file
    // SQLite would still open (and on close delete) the -wal next to it.
    if (existed) {
        std::ifstream in(file_, std::ios::binary);
        char head[16] = {};
        in.read(head, sizeof(head));
        if (in.gcount() > 0 && (in.gcount() < 16 || std::memcmp(head, "SQLite format 3", 16) != 0)) {
            reason = "corrupt";
            why = "not a SQLite database";
            return OpenResult::Unusable;
        }
    }
    // No link is followed at the store's path, not even one put there after the check above. Links
    // in the directory's own path are the player's set-up: they are resolved first, since SQLite's
    // refusal covers every part of the path it is given. One thread at a time uses the connection (the
    // game's main thread): no lock around every call.
    std::error_code ec;
    fs::path dir = fs::weakly_canonical(file_.parent_path(), ec);
    fs::path openPath = ec ? file_ : dir / file_.filename();
    int rc = sqlite3_open_v2(
        openPath.c_str(), &db_,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        if (!existed)
            return OpenResult::Failed; // could not even create it: nothing to move aside
        reason = "unreadable";
        return OpenResult::Unusable;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, options_.busyTimeoutMs);
    // The file comes from disk, not from us: nothing in its schema (triggers, views) may run functions.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);

    int failedRc = SQLITE_OK;
    auto fail = [&](int code) {
        failedRc = code;
        why = sqlite3_errmsg(db_);
        // SQLite's "disk I/O error" alone does not say that the disk is full: the system's reason does.
        if (int e = sqlite3_system_errno(db_);
            e != 0 && ((code & 0xff) == SQLITE_IOERR || (code & 0xff) == SQLITE_FULL))
            why += std::string(": ") + std::strerror(e);
        return false;
    };
    auto run = [&](const char* sql) {
        int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        return code == SQLITE_OK || fail(code);
    };
    // A statement returning one integer.
    auto queryInt = [&](const char* sql, int64_t& out) {
        sqlite3_stmt* stmt = nullptr;
        int code = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
        if (code == SQLITE_OK)
            code = sqlite3_step(stmt);
        bool ok = code == SQLITE_ROW;
        if (ok)
            out = sqlite3_column_int64(stmt, 0);
        else
            fail(code == SQLITE_DONE ? SQLITE_CORRUPT : code);
        sqlite3_finalize(stmt);
        return ok;
    };

    // Nothing about the file is changed (its journal mode included) before its schema shows it is ours
    // or empty: another program's database is only read, then set aside as it was.
    bool ok = run("BEGIN IMMEDIATE");
    bool corruptSchema = false;
    if (ok) {
        int64_t objects = 0, ours = 0;
        ok = queryInt("SELECT count(*) FROM sqlite_schema", objects) &&
             queryInt("SELECT count(*) FROM sqlite_schema WHERE type='table' AND name='prefs'", ours);
        if (ok && objects == 0) {
            ok = run(kSchema);
        } else if (ok && ours != 1) {
            corruptSchema = true;
            why = "no preferences table";
        } else if (ok) {
            // Exactly our three columns, key as the primary key; anything else is another program's table.
            sqlite3_stmt* stmt = nullptr;
            int code = sqlite3_prepare_v2(db_, "SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid",
                                          -1, &stmt, nullptr);
            const char* expected[] = {"key", "kind", "value"};
            int n = 0;
            bool match = code == SQLITE_OK;
            while (match && (code = sqlite3_step(stmt)) == SQLITE_ROW) {
                match = n < 3 && columnText(stmt, 0) == expected[n] &&
                        (sqlite3_column_int(stmt, 1) == 1) == (n == 0);
                ++n;
            }
            if (code != SQLITE_ROW && code != SQLITE_DONE)
                ok = fail(code);
            else if (!match || n != 3) {
                corruptSchema = true;
                why = "unexpected preferences table";
            }
            sqlite3_finalize(stmt);
        }
    }
    // Damage is found by loading every page with its cells checked: the table's pages by the read of
    // every row below, the key index's by this count (which walks the index). A full structural check
    // (PRAGMA quick_check) took longer than the read itself on a large store, at every launch.
    int64_t indexed = 0;
    if (ok && !corruptSchema)
        ok = run("PRAGMA cell_size_check=ON") && queryInt("SELECT count(*) FROM prefs", indexed);
    if (ok && !corruptSchema)
        ok = readRows(loaded_, why) || fail(sqlite3_errcode(db_));
    if (ok && !corruptSchema)
        ok = run("COMMIT") && run("PRAGMA journal_mode=WAL") && run("PRAGMA synchronous=NORMAL");
    if (ok && !corruptSchema)
        ok = prepareStatements() || fail(sqlite3_errcode(db_));
    if (ok && !corruptSchema) {
        startWriteAheadLog();
        return OpenResult::Ok;
    }

    if (!sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (corruptSchema) {
        reason = "corrupt";
        return OpenResult::Unusable;
    }
    const char* r = reasonFor(failedRc);
    if (!r || !existed)
        return OpenResult::Failed;
    reason = r;
    return OpenResult::Unusable;
}

// The first commit of a session creates the -wal and its -shm, writes the log's header and syncs it and
// the folder: a few disk waits, which the game's first save (at a game over) would make in a frame. They
// are made here, as the store opens, by writing the header page as it is. Best effort: where that fails
// (a full disk) the store opens as before and the first save says what the disk refuses.
void SqlitePreferencesStorage::startWriteAheadLog() {
    sqlite3_stmt* stmt = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    if (version >= 0)
        exec(("PRAGMA user_version=" + std::to_string(version)).c_str());
}

bool SqlitePreferencesStorage::prepareStatements() {
    return sqlite3_prepare_v3(db_, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", -1,
                              SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v3(db_, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &erase_,
                              nullptr) == SQLITE_OK &&
           sqlite3_prepare_v3(db_, "DELETE FROM prefs", -1, SQLITE_PREPARE_PERSISTENT, &clear_, nullptr) ==
               SQLITE_OK;
}

bool SqlitePreferencesStorage::readRows(PrefRows& out, std::string& why) {
    sqlite3_stmt* stmt = nullptr;
    int code = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &stmt, nullptr);
    while (code == SQLITE_OK || code == SQLITE_ROW) {
        code = sqlite3_step(stmt);
        if (code != SQLITE_ROW)
            break;
        // Types first: reading a column as text converts it in place.
        bool textKey = sqlite3_column_type(stmt, 0) == SQLITE_TEXT;
        bool textKind = sqlite3_column_type(stmt, 1) == SQLITE_TEXT;
        int valueType = sqlite3_column_type(stmt, 2);
        std::string_view key = columnText(stmt, 0);
        std::string_view kind = textKind ? columnText(stmt, 1) : "";
        int64_t number = valueType == SQLITE_INTEGER ? sqlite3_column_int64(stmt, 2) : 0;
        const char* problem = nullptr;
        if (!textKey) {
            problem = "the key is not a text";
        } else if (kind == kKindInt) {
            if (valueType == SQLITE_INTEGER && number >= INT32_MIN && number <= INT32_MAX)
                out.emplace_back(std::string(key), static_cast<int32_t>(number));
            else
                problem = "an integer row without a 32-bit integer value";
        } else if (kind == kKindFloat) {
            if (valueType == SQLITE_INTEGER && number >= 0 && number <= UINT32_MAX)
                out.emplace_back(std::string(key), std::bit_cast<float>(static_cast<uint32_t>(number)));
            else
                problem = "a float row without a 32-bit float value";
        } else if (kind == kKindText) {
            if (valueType == SQLITE_TEXT)
                out.emplace_back(std::string(key), std::string(columnText(stmt, 2)));
            else
                problem = "a text row without a text value";
        } else {
            problem = "unknown kind";
        }
        // The row stays in the file untouched; the next write of that key replaces it.
        if (problem && log_) {
            LogLine line;
            line << "Skipped the saved preference \"" << key << "\" (" << problem << ")";
            log_->warning(line);
        }
    }
    sqlite3_finalize(stmt);
    if (code == SQLITE_DONE)
        return true;
    why = sqlite3_errmsg(db_);
    return false;
}

void SqlitePreferencesStorage::moveAside(const std::string& reason) {
    WallClock now = options_.now ? options_.now : [] { return std::chrono::system_clock::now(); };
    std::string base = file_.string() + "." + reason + "-" + stamp(now());
    std::string target = base;
    auto taken = [](const std::string& name) {
        if (pathExists(name))
            return true;
        for (const char* companion : kCompanions)
            if (pathExists(name + companion))
                return true;
        return false;
    };
    for (int n = 2; taken(target) && n < 10000; ++n)
        target = base + "-" + std::to_string(n);

    std::error_code ec;
    if (pathExists(file_))
        fs::rename(file_, target, ec);
    if (ec) {
        if (log_) {
            LogLine line;
            line << "The saved preferences file " << file_.string() << " could not be moved aside ("
                 << ec.message() << ")";
            log_->error(line);
        }
        return;
    }
    // The companions go with it: a stale -wal next to a fresh file would be replayed into it.
    for (const char* companion : kCompanions) {
        fs::path from = file_.string() + companion;
        if (!pathExists(from))
            continue;
        fs::rename(from, target + companion, ec);
        if (ec)
            fs::remove(from, ec);
        if (ec && log_) {
            LogLine line;
            line << "The saved preferences file " << from.string() << " could not be moved aside ("
                 << ec.message() << ")";
            log_->error(line);
        }
    }
    if (log_) {
        LogLine line;
        line << "The unusable saved preferences file was moved to " << target;
        log_->info(line);
    }
}

PrefRows SqlitePreferencesStorage::load() {
    if (!loadedTaken_) {
        loadedTaken_ = true;
        return std::move(loaded_);
    }
    PrefRows out;
    std::string why;
    if (db_ && !readRows(out, why) && log_) {
        LogLine line;
        line << "The saved preferences could not be read from " << file_.string() << " (" << why << ")";
        log_->alert(line);
    }
    return out;
}

bool SqlitePreferencesStorage::commit(bool clearFirst, const std::vector<PrefChange>& batch) {
    if (!db_)
        return false;
    auto stepped = [](sqlite3_stmt* stmt) {
        int code = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return code == SQLITE_DONE;
    };
    bool ok = exec("BEGIN IMMEDIATE");
    if (ok && clearFirst)
        ok = stepped(clear_);
    for (size_t i = 0; ok && i < batch.size(); ++i) {
        const PrefChange& change = batch[i];
        if (!change.value) {
            ok = bindText(erase_, 1, change.key) && stepped(erase_);
            continue;
        }
        ok = bindText(upsert_, 1, change.key);
        if (const int32_t* v = std::get_if<int32_t>(&*change.value)) {
            ok = ok && bindText(upsert_, 2, kKindInt) && sqlite3_bind_int64(upsert_, 3, *v) == SQLITE_OK;
        } else if (const float* f = std::get_if<float>(&*change.value)) {
            ok = ok && bindText(upsert_, 2, kKindFloat) &&
                 sqlite3_bind_int64(upsert_, 3, std::bit_cast<uint32_t>(*f)) == SQLITE_OK;
        } else {
            ok = ok && bindText(upsert_, 2, kKindText) &&
                 bindText(upsert_, 3, std::get<std::string>(*change.value));
        }
        ok = ok && stepped(upsert_);
        if (!ok) {
            sqlite3_reset(upsert_);
            sqlite3_clear_bindings(upsert_);
        }
    }
    if (ok)
        ok = exec("COMMIT");
    if (!ok) {
        if (log_) {
            // The player is told once, not at every flush the disk refuses, and again once it takes them.
            LogLine line;
            line << "The saved preferences could not be written to " << file_.string() << " ("
                 << sqlite3_errmsg(db_);
            if (int e = sqlite3_system_errno(db_); e != 0)
                line << ": " << std::strerror(e);
            line << ")";
            if (writesFailing_) {
                log_->error(line);
            } else {
                line << "; the game goes on and keeps trying";
                log_->alert(line);
            }
        }
        writesFailing_ = true;
        if (!sqlite3_get_autocommit(db_))
            exec("ROLLBACK");
    }
    if (ok && walSync_)
        walSync_->request();
    if (ok && writesFailing_) {
        writesFailing_ = false;
        if (log_) {
            LogLine line;
            line << "The saved preferences are written to " << file_.string() << " again";
            log_->alert(line);
        }
    }
    return ok;
}

std::unique_ptr<PreferencesStorage> openPreferencesStorage(const fs::path& dir, Log* log) {
    auto memoryOnly = [&](std::string_view problem) -> std::unique_ptr<PreferencesStorage> {
        if (log) {
            LogLine line;
            line << "The data directory " << dir.string() << " " << problem
                 << "; the preferences are kept in memory only and will not be saved";
            log->alert(line);
        }
        return std::make_unique<MemoryPreferencesStorage>();
    };
    // SQLite also needs to create its -wal and -shm files next to the store.
    if (auto why = whyCannotHoldFiles(dir))
        return memoryOnly(*why);
    auto storage = std::make_unique<SqlitePreferencesStorage>(dir, log);
    if (!storage->isOpen())
        return memoryOnly("holds no usable preferences file (see above)");
    return storage;
}

fs::path defaultDataDir() {
    fs::path dir = userDir("XDG_DATA_HOME", ".local/share");
    return dir.empty() ? fs::path(".") / "tessaro-data" : dir;
}

} // namespace tessaro
