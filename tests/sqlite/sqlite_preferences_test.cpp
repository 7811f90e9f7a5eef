/*
 * Drives the SQLite preferences store against real files in a temporary directory made for each
 * fixture test. The usual path is to set values in a Preferences, flush them into a
 * SqlitePreferencesStorage, close that storage by ending its scope, and read the file back through
 * a new one, comparing floats bit by bit. What the store reports is collected by a log sink, so
 * tests check both the data and the complaints. Harder conditions come from a counting file layer,
 * a replaced sync function, a second connection that holds a lock, damaged or linked files, and
 * child processes that are limited or killed. A Preferences holds a pointer to its storage, so the
 * storage is declared first.
 */
#include "platform/headless/memory_preferences_storage.hpp"
#include "platform/sqlite/sqlite_preferences.hpp"

#include "platform/util/log.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <random>

namespace tessaro {
namespace {

namespace fs = std::filesystem;
using PrefMap = std::map<std::string, PrefValue, std::less<>>;

// Keeps the log in memory so that a test can count lines by level or look for a piece of text.
// Tests that run several cases clear lines between them, or an earlier case's error would satisfy
// a later check.
struct CaptureSink : LogSink {
    std::vector<std::pair<LogLevel, std::string>> lines;
    std::vector<std::string> alerts; // the lines a terminal shows the player
    void write(LogLevel level, std::string_view line) override {
        lines.emplace_back(level, std::string(line));
    }
    // An alert is also stored as an Error line, so it counts in count(LogLevel::Error) and can be
    // found by has().
    void alert(std::string_view line) override {
        alerts.emplace_back(line);
        write(LogLevel::Error, line);
    }
    int count(LogLevel level) const {
        int n = 0;
        for (auto& [l, text] : lines)
            n += l == level;
        return n;
    }
    bool has(LogLevel level, std::string_view part) const {
        for (auto& [l, text] : lines)
            if (l == level && text.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::string all() const {
        std::string out;
        for (auto& [l, text] : lines)
            out += std::string(levelName(l)) + ": " + text + "\n";
        return out;
    }
};

// Floats compared by their bits, so NaN payloads and -0 count.
bool sameBits(const PrefMap& a, const PrefMap& b) {
    // Equal sizes let one end check serve both iterators. The maps are sorted by key, so equal
    // maps walk in step.
    if (a.size() != b.size())
        return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        // The kinds must match before the values are read: std::get<float> throws when the other
        // side holds another kind.
        if (ia->first != ib->first || ia->second.index() != ib->second.index())
            return false;
        if (auto* f = std::get_if<float>(&ia->second)) {
            if (std::bit_cast<uint32_t>(*f) != std::bit_cast<uint32_t>(std::get<float>(ib->second)))
                return false;
        } else if (ia->second != ib->second) {
            return false;
        }
    }
    return true;
}

// Floats are printed as their bits, since that is how sameBits compares them: 2.5f appears as
// f1075838976. Texts are cut to 20 bytes so that a value of 100000 characters does not flood the
// failure message.
std::string describe(const PrefMap& m) {
    std::string out = "{";
    for (auto& [k, v] : m) {
        out += "\"" + k + "\": ";
        if (auto* i = std::get_if<int32_t>(&v))
            out += std::to_string(*i);
        else if (auto* f = std::get_if<float>(&v))
            out += "f" + std::to_string(std::bit_cast<uint32_t>(*f));
        else
            out += "\"" + std::get<std::string>(v).substr(0, 20) + "\"";
        out += ", ";
    }
    return out + "}";
}

// The ASSERT macros return from this function alone and need it to be void. After a failed open
// the caller goes on, with the failure recorded.
void runSql(const fs::path& file, const char* script) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, script, nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    // SQLite allocates the message, so SQLite must free it; with no error the pointer is null and
    // the call does nothing.
    sqlite3_free(error);
    sqlite3_close(db);
}

// Replaces whatever the file held. The stream closes on return, so the bytes are in the file
// before a store opens it.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Root passes over file permission bits, so cases built on a forbidden file or directory would not
// fail as intended.
bool runningAsRoot() {
    return ::geteuid() == 0;
}

// 2026-12-23 14:25:01 local time, the stamp of every file moved aside in these tests.
std::chrono::system_clock::time_point fixedNow() {
    // tm_year counts from 1900 and tm_mon from 0, so 11 is December.
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 23;
    t.tm_hour = 14;
    t.tm_min = 25;
    t.tm_sec = 1;
    // A negative value lets mktime work out whether daylight saving applies, so the local hour
    // stays 14 in the zone the test runs in.
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}
// The same moment as fixedNow(), as it appears in file names; the two must change together.
constexpr const char* kStamp = "20261223-142501";

// The system's default VFS with every sync and every file opened counted: what a flush makes the game wait
// for. Made the default while it lives, so the store opens through it.
class CountingVfs {
  public:
    CountingVfs() {
        // The default VFS has to be looked up before this one is registered, or the wrapper would
        // find itself and forward calls in a circle.
        real_ = sqlite3_vfs_find(nullptr);
        // Copying the whole structure keeps the system's functions for deleting, checking access,
        // random bytes and time; the lines below replace just what counting needs.
        vfs_ = *real_;
        vfs_.zName = "tessaro-counting";
        // SQLite allocates this many bytes for each file it opens. The block holds our File first
        // and the system's own file structure right after it, so both sizes are needed.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = open;
        methods_ = {};
        // Version 3 tells SQLite that the shared memory methods (from version 2) and the fetch
        // methods (from version 3) are filled in. Write-ahead logging relies on the shared memory
        // ones.
        methods_.iVersion = 3;
        // These are plain C function pointers, so the lambdas capture nothing and reach their
        // state through the file itself, with inner() and owner(). Clearing pMethods marks the
        // outer file as closed.
        methods_.xClose = [](sqlite3_file* f) {
            int rc = inner(f)->pMethods ? inner(f)->pMethods->xClose(inner(f)) : SQLITE_OK;
            f->pMethods = nullptr;
            return rc;
        };
        methods_.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 at) {
            return inner(f)->pMethods->xRead(inner(f), b, n, at);
        };
        methods_.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
            return inner(f)->pMethods->xWrite(inner(f), b, n, at);
        };
        methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) {
            return inner(f)->pMethods->xTruncate(inner(f), n);
        };
        // Counts the syncs SQLite asks for through this layer. A sync made directly on a file
        // descriptor, as Options::syncFile does, does not pass here.
        methods_.xSync = [](sqlite3_file* f, int flags) {
            ++owner(f)->syncs;
            return inner(f)->pMethods->xSync(inner(f), flags);
        };
        methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) {
            return inner(f)->pMethods->xFileSize(inner(f), n);
        };
        methods_.xLock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xLock(inner(f), l); };
        methods_.xUnlock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); };
        methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
        };
        methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return inner(f)->pMethods->xFileControl(inner(f), op, arg);
        };
        methods_.xSectorSize = [](sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); };
        methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
            return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
        };
        methods_.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
            return inner(f)->pMethods->xShmMap(inner(f), page, size, extend, out);
        };
        methods_.xShmLock = [](sqlite3_file* f, int at, int n, int flags) {
            return inner(f)->pMethods->xShmLock(inner(f), at, n, flags);
        };
        methods_.xShmBarrier = [](sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); };
        methods_.xShmUnmap = [](sqlite3_file* f, int remove) {
            return inner(f)->pMethods->xShmUnmap(inner(f), remove);
        };
        methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
            return inner(f)->pMethods->xFetch(inner(f), at, n, out);
        };
        methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
            return inner(f)->pMethods->xUnfetch(inner(f), at, p);
        };
        // The 1 makes this the default VFS. It comes last, when both tables are complete, since a
        // connection may use them from then on.
        sqlite3_vfs_register(&vfs_, 1);
    }
    // Connections opened through this VFS must be closed before it goes, because their files point
    // into methods_ and back to this object. Declaring the storage after the CountingVfs gives
    // that order.
    ~CountingVfs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    // SQLite holds the address of vfs_, and pAppData and the open files point at this object, so a
    // copy would carry pointers to the original.
    CountingVfs(const CountingVfs&) = delete;
    CountingVfs& operator=(const CountingVfs&) = delete;

    int syncs = 0, opens = 0;

  private:
    // base must stay the first member: SQLite passes around a sqlite3_file pointer, and the casts
    // below turn it into a File pointer at the same address.
    struct File {
        sqlite3_file base;
        CountingVfs* owner;
    };
    // One File past the start of the block is where the system's file structure lies, in the extra
    // room reserved by szOsFile.
    static sqlite3_file* inner(sqlite3_file* f) {
        return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(f) + 1);
    }
    static CountingVfs* owner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->owner; }
    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
        auto* self = static_cast<CountingVfs*>(vfs->pAppData);
        File* file = reinterpret_cast<File*>(f);
        file->base.pMethods = nullptr;
        file->owner = self;
        // The system's open gets its own VFS, not the copy, because the copy's pAppData now points
        // to this object.
        int rc = self->real_->xOpen(self->real_, name, inner(f), flags, outFlags);
        // SQLite calls xClose even after a failed open if pMethods is set. Setting the outer table
        // just when the inner one is set gives the inner file its close when it needs one and no
        // call on a file that was not opened.
        if (inner(f)->pMethods)
            file->base.pMethods = &self->methods_;
        // Failed opens are counted too.
        ++self->opens;
        return rc;
    }
    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
};

// Gives each test its own directory, a log that writes into sink, and helpers to open the store
// again. Tests that need several stores make subdirectories of dir.
class SqlitePrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // mkdtemp replaces the six X characters in this very string, so templ holds the real path
        // afterwards. The test's name is in it to tell the directories apart.
        std::string templ = (fs::temp_directory_path() / ("tessaro-prefs-" + name + "-XXXXXX")).string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = templ;
        log.addSink(&sink);
    }
    void TearDown() override {
        log.removeSink(&sink);
        std::error_code ec;
        // The owner gets back full rights on the directory so that it can be emptied. The error
        // code overloads keep a failed cleanup from throwing.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    // The short busy timeout keeps tests that meet a locked database quick, and the fixed clock
    // makes the names of files moved aside predictable.
    SqlitePreferencesStorage::Options options() const {
        SqlitePreferencesStorage::Options o;
        o.busyTimeoutMs = 50;
        o.now = fixedNow;
        return o;
    }
    // Reads what the file really holds, through a storage that knows nothing of the earlier
    // session. That storage closes on return, and its messages land in sink, so a test can also
    // check that opening was quiet. Close the writing storage first when the test is about a clean
    // close.
    PrefMap reopen(const fs::path& where) {
        SqlitePreferencesStorage storage(where, &log, options());
        EXPECT_TRUE(storage.isOpen());
        PrefRows rows = storage.load();
        return {rows.begin(), rows.end()};
    }
    PrefMap reopen() { return reopen(dir); }
    std::vector<std::string> files(const fs::path& where) const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(where))
            out.push_back(e.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted to be comparable
        // with a fixed list.
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir;
    Log log;
    CaptureSink sink;
};

TEST_F(SqlitePrefsTest, EveryKindRoundTripsExactlyWithAwkwardKeys) {
    // A NaN that carries extra bits. It would differ from itself under ==, and a conversion
    // through text could lose the extra bits, so the map is compared with sameBits.
    const float nanPayload = std::bit_cast<float>(0x7fc01234u);
    const std::string longText(100000, 'x');
    // The keys cover pairs that differ only in case, quotes, SQL text, non-ASCII characters and
    // the empty key. The strings with a zero byte give their length, 10 and 3, because the
    // constructor would otherwise stop at that byte.
    PrefMap expected = {
        {"Coin", int32_t{1234}},
        {"min", std::numeric_limits<int32_t>::min()},
        {"max", std::numeric_limits<int32_t>::max()},
        {"sensivity", 2.5f},
        {"Moyenne", 0.1f},
        {"negative zero", -0.f},
        {"nan", nanPayload},
        {"inf", -std::numeric_limits<float>::infinity()},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"Bleu ciel", int32_t{1}},
        {"bleu ciel", int32_t{2}},
        {"it's \"quoted\"", std::string("O'Brien \"x\"")},
        {"'; DROP TABLE prefs; --", std::string("?1 ?2 %s")},
        {"Émeraude 💎", std::string("ça va — 日本語")},
        {"", std::string("empty key")},
        {std::string("nul\0inside", 10), std::string("a\0b", 3)},
        {"empty text", std::string()},
        {"long", longText},
        {"0f", std::string("friend")},
    };
    {
        SqlitePreferencesStorage storage(dir, &log, options());
        ASSERT_TRUE(storage.isOpen());
        Preferences prefs(&storage, &log);
        for (auto& [key, value] : expected) {
            if (auto* i = std::get_if<int32_t>(&value))
                prefs.setInt(key, *i);
            else if (auto* f = std::get_if<float>(&value))
                prefs.setFloat(key, *f);
            else
                prefs.setString(key, std::get<std::string>(value));
        }
        // The first launch writes this key as an integer; the mission manager later writes a text.
        prefs.setInt("MissionEnCours", 0);
        ASSERT_TRUE(prefs.flush());
        // Both keys were integers in the first flush. The second must change the stored kind along
        // with the value, or the new text would sit under the old kind and be refused on loading.
        prefs.setString("MissionEnCours", "C");
        prefs.setString("Coin", "no longer a number");
        ASSERT_TRUE(prefs.flush());
    }
    // The map is changed only now because the loop above had to write Coin as the integer 1234
    // first.
    expected["MissionEnCours"] = std::string("C");
    expected["Coin"] = std::string("no longer a number");
    PrefMap loaded = reopen();
    EXPECT_TRUE(sameBits(loaded, expected)) << describe(loaded);
    EXPECT_EQ(sink.count(LogLevel::Error) + sink.count(LogLevel::Warning), 0) << sink.all();
    // A good file stays where it is.
    for (auto& name : files(dir))
        EXPECT_EQ(name.rfind("prefs.sqlite3", 0), 0u) << name;
    // Names of files moved aside also start with prefs.sqlite3, so the check above would let them
    // pass. The year in their stamp gives them away.
    for (auto& name : files(dir))
        EXPECT_EQ(name.find("-2026"), std::string::npos) << name;
}

TEST_F(SqlitePrefsTest, DeletionsSurviveReopen) {
    {
        SqlitePreferencesStorage storage(dir, &log, options());
        Preferences prefs(&storage, &log);
        prefs.setInt("0f", 1);
        prefs.setString("1f", "bob");
        prefs.setFloat("Moyenne", 3.f);
        ASSERT_TRUE(prefs.flush());
    }
    {
        SqlitePreferencesStorage storage(dir, &log, options());
        Preferences prefs(&storage, &log);
        // The key was written by the session before, so the deletion has to reach a row already in
        // the file and not just a pending change.
        prefs.deleteKey("1f");
        ASSERT_TRUE(prefs.flush());
    }
    EXPECT_TRUE(sameBits(reopen(), PrefMap{{"0f", int32_t{1}}, {"Moyenne", 3.f}}));
    {
        SqlitePreferencesStorage storage(dir, &log, options());
        Preferences prefs(&storage, &log);
        // The clearing and the new value go out in one flush. The clearing must be applied first,
        // or firstLaunch would be wiped with the rest.
        prefs.deleteAll();
        prefs.setInt("firstLaunch", 1);
        ASSERT_TRUE(prefs.flush());
    }
    EXPECT_TRUE(sameBits(reopen(), PrefMap{{"firstLaunch", int32_t{1}}}));
    EXPECT_EQ(sink.count(LogLevel::Error), 0) << sink.all();
}

// The game saves in its frames (a game over, a restart): a flush appends to the write-ahead log and waits
// for no disk, its first one included (the log is started as the store opens). A clean close copies every
// flush into the main file and syncs it, so a quit leaves nothing that only the system's memory holds.
TEST_F(SqlitePrefsTest, AFlushWaitsForNoDiskAndACloseSyncsEveryFlush) {
    // The second pass opens the file the first one left in the same directory, so both a newly
    // created store and an existing one are covered.
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "a store saved before" : "a new store");
        CountingVfs vfs;
        // The optional lets the test close the store in the middle of the scope, while the
        // counters are still there to be read.
        std::optional<SqlitePreferencesStorage> storage(std::in_place, dir, &log, options());
        ASSERT_TRUE(storage->isOpen());
        Preferences prefs(&*storage, &log);
        // Opening makes syncs and opens files of its own, so the flushes are measured against the
        // counts taken after it.
        const int syncsAtOpen = vfs.syncs, opensAtOpen = vfs.opens;
        for (int32_t i = 1; i <= 3; ++i) {
            prefs.setInt("Coin", i);
            // The text grows from 3000 to 6000 to 9000 characters, so each flush has more to write
            // than one small changed row. The last length is checked after the reopen.
            prefs.setString("Name", std::string(static_cast<size_t>(i) * 3000, 'x')); // pages of its own
            ASSERT_TRUE(prefs.flush());
        }
        EXPECT_EQ(vfs.syncs, syncsAtOpen);
        EXPECT_EQ(vfs.opens, opensAtOpen); // no -wal or -shm made by the first flush
        storage.reset();
        EXPECT_GE(vfs.syncs, syncsAtOpen + 2); // the log before the copy, the main file after it
        EXPECT_FALSE(fs::exists(dir / "prefs.sqlite3-wal"));
        PrefMap saved = reopen();
        EXPECT_EQ(std::get<int32_t>(saved["Coin"]), 3);
        EXPECT_EQ(std::get<std::string>(saved["Name"]).size(), 9000u);
    }
    EXPECT_EQ(sink.count(LogLevel::Error), 0) << sink.all();
}

// The sync that makes a flush survive a power cut runs beside the game: flushes return while it waits for
// the disk, those made meanwhile share the next sync, and the store's end waits for a sync that covers the
// last flush. A sync the disk refuses is an error once, not at every flush.
TEST_F(SqlitePrefsTest, EachFlushIsSyncedBesideTheGameAndTheCloseWaitsForTheLast) {
    // Guards the four variables below while the store's sync and the test's thread both use them.
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, released = false;
    int syncs = 0;
    off_t lastSize = -1;
    SqlitePreferencesStorage::Options o = options();
    // Stands in for the disk: it reports that a sync has begun, holds it until the test lets go,
    // then notes the file's size and does the real sync. It returns 0 or an errno value.
    o.syncFile = [&](int fd) {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        // Waiting gives up the mutex, so the test can look at the variables while the sync is
        // held. Once released is true, later syncs pass straight through.
        changed.wait(lock, [&] { return released; });
        struct stat st {};
        ::fstat(fd, &st);
        lastSize = st.st_size;
        ++syncs;
        return ::fdatasync(fd) == 0 ? 0 : errno;
    };
    std::optional<SqlitePreferencesStorage> storage(std::in_place, dir, &log, o);
    ASSERT_TRUE(storage->isOpen());
    Preferences prefs(&*storage, &log);
    prefs.setInt("Coin", 1);
    ASSERT_TRUE(prefs.flush());
    {
        std::unique_lock lock(mutex);
        // From here a sync is known to be under way. The time limit makes a store that does not
        // start one fail the test instead of hanging it.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return entered; }));
    }
    for (int32_t i = 2; i <= 3; ++i) { // the disk holds the first sync: the flushes go on
        prefs.setInt("Coin", i);
        prefs.setString("Name", std::string(5000, 'a' + static_cast<char>(i)));
        ASSERT_TRUE(prefs.flush());
    }
    // Measured before the close, since a clean close removes the log. It is the size after the
    // third flush, which the last sync must have seen.
    const auto walSize = static_cast<off_t>(fs::file_size(dir / "prefs.sqlite3-wal"));
    {
        std::lock_guard lock(mutex);
        // Three flushes have returned and not one sync has finished, so none of them waited for
        // the disk.
        EXPECT_EQ(syncs, 0);
        released = true;
        changed.notify_all();
    }
    storage.reset();
    // Two are the sync that was held and one shared by flushes 2 and 3; the check leaves room for
    // one more. The variables are read without the mutex because the store, and with it the
    // syncing, has ended.
    EXPECT_TRUE(syncs == 2 || syncs == 3) << syncs;
    EXPECT_EQ(lastSize, walSize); // the last sync came after the last flush
    EXPECT_EQ(std::get<int32_t>(reopen()["Coin"]), 3);
    EXPECT_EQ(sink.count(LogLevel::Error), 0) << sink.all();

    // This sync fails each time it is called, yet the three flushes below must succeed and the
    // error must be logged once.
    o.syncFile = [](int) { return EIO; };
    {
        SqlitePreferencesStorage refused(dir, &log, o);
        Preferences again(&refused, &log);
        for (int32_t i = 4; i <= 6; ++i) {
            again.setInt("Coin", i);
            ASSERT_TRUE(again.flush()); // the system has it: the game goes on
        }
    }
    EXPECT_EQ(sink.count(LogLevel::Error), 1) << sink.all();
    EXPECT_TRUE(sink.has(LogLevel::Error, "could not be synced to the disk")) << sink.all();
    EXPECT_EQ(std::get<int32_t>(reopen()["Coin"]), 6);
}

TEST_F(SqlitePrefsTest, RefusedCommitKeepsChangesForTheNextFlush) {
    SqlitePreferencesStorage storage(dir, &log, options());
    Preferences prefs(&storage, &log);
    prefs.setInt("HighScore", 10);
    ASSERT_TRUE(prefs.flush());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite3").c_str(), &other), SQLITE_OK);
    // Takes the write lock on a second connection without changing anything. The store's commit
    // then waits out its 50 ms and is refused.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    prefs.setInt("HighScore", 20);
    // The clearing comes after HighScore is set to 20 and before LastScore, so it drops both the
    // stored 10 and the pending 20. Two refused flushes must not lose it: the final file holds
    // LastScore alone.
    prefs.deleteAll();
    prefs.setInt("LastScore", 5);
    EXPECT_FALSE(prefs.flush());
    EXPECT_TRUE(sink.has(LogLevel::Error, "could not be written"));
    EXPECT_TRUE(prefs.hasPendingChanges());
    // The player is told once while the writes keep failing, and once when they are written again.
    prefs.setInt("LastScore", 6);
    EXPECT_FALSE(prefs.flush());
    ASSERT_EQ(sink.alerts.size(), 1u) << sink.all();
    EXPECT_NE(sink.alerts[0].find("could not be written"), std::string::npos) << sink.alerts[0];
    // The one alert is stored as an Error line as well, so it and a logged line for each of the
    // two failures make three.
    EXPECT_GE(sink.count(LogLevel::Error), 3) << sink.all(); // the log has every failure
    // Frees the write lock, so the next flush can go through with the changes kept since the first
    // refusal.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_TRUE(prefs.flush());
    ASSERT_EQ(sink.alerts.size(), 2u) << sink.all();
    EXPECT_NE(sink.alerts[1].find("written to " + (dir / "prefs.sqlite3").string() + " again"),
              std::string::npos)
        << sink.alerts[1];
    EXPECT_TRUE(sameBits(reopen(), PrefMap{{"LastScore", int32_t{6}}}));
}

// A file that cannot be used is logged, moved aside with its companions under a stamped name, and
// replaced by a working empty store.
TEST_F(SqlitePrefsTest, UnusableFilesAreMovedAsideAndTheStoreStartsFresh) {
    // The name also serves as the case's subdirectory. The reason is the word expected both in the
    // log line and in the new file name. make receives the store's path and puts something
    // unusable there.
    struct Case {
        const char* name;
        const char* reason;
        std::function<void(const fs::path& file)> make;
        bool needsNonRoot = false;
    };
    // Builds a valid store for a case to damage. It has no log, so nothing it reports mixes with
    // the lines under test. 500 rows of about 100 characters take over 50000 bytes, so the offsets
    // written to below lie well inside the file.
    auto goodStore = [this](const fs::path& file) {
        SqlitePreferencesStorage storage(file.parent_path(), nullptr, options());
        Preferences prefs(&storage);
        for (int i = 0; i < 500; ++i)
            prefs.setString("key " + std::to_string(i), std::string(100, 'a' + i % 26));
        prefs.flush();
    };
    std::vector<Case> cases = {
        {"garbage bytes", "corrupt",
         [](const fs::path& file) {
             // A fixed seed gives the same bytes on each run.
             std::mt19937 rng(7);
             std::string bytes(8192, '\0');
             for (char& c : bytes)
                 c = static_cast<char>(rng());
             writeBytes(file, bytes);
             // A companion beside the broken file must move away with it, or the fresh store would
             // meet a log that is not its own.
             writeBytes(file.string() + "-wal", "stale log");
         }},
        {"text file", "corrupt", [](const fs::path& file) { writeBytes(file, "Coin=12\nHighScore=3\n"); }},
        {"another program's table", "corrupt",
         [](const fs::path& file) { runSql(file, "CREATE TABLE scores (name TEXT, points INTEGER)"); }},
        {"prefs table of another shape", "corrupt",
         [](const fs::path& file) { runSql(file, "CREATE TABLE prefs (key TEXT, value TEXT)"); }},
        {"prefs table without a primary key", "corrupt",
         [](const fs::path& file) { runSql(file, "CREATE TABLE prefs (key TEXT, kind TEXT, value)"); }},
        {"damaged pages", "corrupt",
         [&](const fs::path& file) {
             goodStore(file);
             std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
             // With pages of 4096 bytes this is 12388, which is 100 bytes into the fourth page.
             // The 3000 bytes end at 15388, before the next page at 16384. Opening for both
             // reading and writing keeps the rest of the file.
             f.seekp(3 * 4096 + 100);
             f << std::string(3000, '\xff');
         }},
        // Only the key index: reading every row never looks at it, the open must still.
        {"damaged key index", "corrupt",
         [&](const fs::path& file) {
             goodStore(file);
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
             sqlite3_stmt* stmt = nullptr;
             // The text primary key has an index in a tree of its own, and this asks for the page
             // where that tree begins.
             sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE type = 'index'", -1, &stmt,
                                nullptr);
             ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
             int64_t root = sqlite3_column_int64(stmt, 0);
             sqlite3_finalize(stmt);
             sqlite3_close(db);
             std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
             // SQLite numbers pages from 1, so page 3 would start at byte 8192. The connection is
             // closed by now, so it cannot write over the damage.
             f.seekp((root - 1) * 4096);
             f << std::string(4096, '\x5a');
         }},
        {"directory in the way", "unreadable", [](const fs::path& file) { fs::create_directory(file); }},
        {"no read permission", "unreadable",
         [&](const fs::path& file) {
             goodStore(file);
             fs::permissions(file, fs::perms::none);
         },
         true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A plain continue leaves out this one case; GTEST_SKIP would end the test and drop the
        // cases after it.
        if (c.needsNonRoot && runningAsRoot()) {
            std::printf("[ SKIPPED  ] case \"%s\": running as root, permissions do not apply\n", c.name);
            continue;
        }
        fs::path where = dir / c.name;
        fs::create_directory(where);
        c.make(where / "prefs.sqlite3");
        sink.lines.clear();
        {
            SqlitePreferencesStorage storage(where, &log, options());
            ASSERT_TRUE(storage.isOpen()) << sink.all();
            // The old content is unusable, so the replacement starts empty. The flush below then
            // shows that it can be written to.
            EXPECT_TRUE(storage.load().empty());
            EXPECT_TRUE(sink.has(LogLevel::Error, std::string("is ") + c.reason)) << sink.all();
            Preferences prefs(&storage, &log);
            prefs.setInt("Coin", 7);
            EXPECT_TRUE(prefs.flush());
        }
        // For a corrupt file this gives prefs.sqlite3.corrupt-20261223-142501. A companion's
        // suffix comes after the stamp.
        std::string moved = std::string("prefs.sqlite3.") + c.reason + "-" + kStamp;
        EXPECT_TRUE(fs::exists(where / moved)) << moved;
        if (std::string(c.name) == "garbage bytes") {
            EXPECT_TRUE(fs::exists(where / (moved + "-wal")));
        }
        // The fresh store is a good file: it stays.
        sink.lines.clear();
        EXPECT_TRUE(sameBits(reopen(where), PrefMap{{"Coin", int32_t{7}}}));
        EXPECT_EQ(sink.count(LogLevel::Error), 0) << sink.all();
    }
}

// A file that cannot be opened reads as an empty string, so a caller that must tell missing from
// empty checks for existence itself.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The store writes only into a plain file of its own: a link at its path (or at a companion's) is set
// aside as a link, and whatever it pointed at is left byte for byte as it was.
TEST_F(SqlitePrefsTest, LinksAtTheStoresPathAreSetAsideWithoutWritingThroughThem) {
    fs::path elsewhere = dir / "elsewhere";
    fs::create_directory(elsewhere);
    struct Case {
        const char* name;
        const char* linked; // the name in the store's directory that is a link
        std::function<void(const fs::path& target)> makeTarget;
    };
    const Case cases[] = {
        {"another program's database", "prefs.sqlite3",
         [](const fs::path& t) {
             runSql(t, "CREATE TABLE scores (name TEXT); INSERT INTO scores VALUES ('x')");
         }},
        {"an empty file", "prefs.sqlite3", [](const fs::path& t) { writeBytes(t, ""); }},
        {"a dangling link", "prefs.sqlite3", [](const fs::path&) {}},
        {"a linked write-ahead log", "prefs.sqlite3-wal",
         [](const fs::path& t) { writeBytes(t, "precious"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path where = dir / c.name;
        fs::create_directory(where);
        fs::path target = elsewhere / (std::string(c.name) + ".db");
        c.makeTarget(target);
        // Recorded before the store opens, because a dangling link must still be dangling
        // afterwards: opening a database through it could create the target.
        bool targetExisted = fs::exists(target);
        std::string before = targetExisted ? readBytes(target) : "";
        fs::create_symlink(target, where / c.linked);
        sink.lines.clear();
        {
            SqlitePreferencesStorage storage(where, &log, options());
            ASSERT_TRUE(storage.isOpen()) << sink.all();
            EXPECT_TRUE(storage.load().empty());
            EXPECT_TRUE(sink.has(LogLevel::Error, "is a symbolic link")) << sink.all();
            Preferences prefs(&storage, &log);
            prefs.setInt("Coin", 7);
            EXPECT_TRUE(prefs.flush());
        }
        EXPECT_EQ(fs::exists(target), targetExisted);
        if (targetExisted) {
            EXPECT_EQ(readBytes(target), before);
        }
        // SQLite names companions after the database it opened, so one beside the target would
        // show that the link had been followed.
        for (const char* companion : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(fs::exists(target.string() + companion)) << companion;
        // When the log was the link, the moved name ends in -wal after the stamp:
        // prefs.sqlite3.unreadable-20261223-142501-wal.
        fs::path moved = where / (std::string("prefs.sqlite3.unreadable-") + kStamp +
                                  (std::string(c.linked).ends_with("-wal") ? "-wal" : ""));
        EXPECT_TRUE(fs::is_symlink(moved)) << moved;
        // symlink_status looks at the entry itself. A plain status would follow a link left here
        // and report the kind of its target.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(where / "prefs.sqlite3")));
        EXPECT_TRUE(sameBits(reopen(where), PrefMap{{"Coin", int32_t{7}}}));
    }
}

// A link is refused at the store's own file, not in the path that leads to it. Reading back
// through the real directory shows the data went there, and the empty log shows the link was not
// worth a message.
TEST_F(SqlitePrefsTest, ADataDirectoryReachedThroughALinkIsUsedAsUsual) {
    fs::path real = dir / "real";
    fs::create_directory(real);
    fs::create_symlink(real, dir / "via-link");
    {
        SqlitePreferencesStorage storage(dir / "via-link", &log, options());
        ASSERT_TRUE(storage.isOpen()) << sink.all();
        Preferences prefs(&storage, &log);
        prefs.setInt("Coin", 3);
        EXPECT_TRUE(prefs.flush());
    }
    EXPECT_TRUE(sameBits(reopen(real), PrefMap{{"Coin", int32_t{3}}}));
    EXPECT_TRUE(sink.lines.empty()) << sink.all();
}

// Another program's database at the store's path is read, found foreign and set aside exactly as it was:
// not switched to another journal mode, not given a table.
TEST_F(SqlitePrefsTest, AForeignDatabaseIsSetAsideUnchanged) {
    runSql(dir / "prefs.sqlite3",
           "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1)");
    std::string before = readBytes(dir / "prefs.sqlite3");
    // Makes sure that byte 18 exists before it is read.
    ASSERT_GT(before.size(), 19u);
    ASSERT_EQ(before[18], 1); // a rollback-journal database (2 would be WAL)
    {
        SqlitePreferencesStorage storage(dir, &log, options());
        ASSERT_TRUE(storage.isOpen());
        EXPECT_TRUE(sink.has(LogLevel::Error, "no preferences table")) << sink.all();
    }
    fs::path moved = dir / (std::string("prefs.sqlite3.corrupt-") + kStamp);
    // Comparing whole files catches a changed journal mode, an added table or any other write.
    EXPECT_EQ(readBytes(moved), before);
    EXPECT_FALSE(fs::exists(moved.string() + "-wal"));
}

// The fixed clock gives all three rounds the same stamp, so the names would collide. The later
// files must get -2 and -3 and leave the earlier ones alone.
TEST_F(SqlitePrefsTest, MovedAsideNamesNeverOverwriteEachOther) {
    for (int round = 0; round < 3; ++round) {
        // Writes over the working store that the previous round left behind. The digit of the
        // round marks which garbage ended up under which name.
        writeBytes(dir / "prefs.sqlite3", "garbage " + std::to_string(round) + std::string(2000, '#'));
        SqlitePreferencesStorage storage(dir, &log, options());
        ASSERT_TRUE(storage.isOpen());
    }
    std::string base = std::string("prefs.sqlite3.corrupt-") + kStamp;
    std::ifstream first(dir / base), second(dir / (base + "-2")), third(dir / (base + "-3"));
    std::string a, b, c;
    // The first word read is "garbage"; the second starts with the digit and runs on into the #
    // signs, hence the look at one character below.
    first >> a >> a;
    second >> b >> b;
    third >> c >> c;
    EXPECT_EQ(a.substr(0, 1), "0");
    EXPECT_EQ(b.substr(0, 1), "1");
    EXPECT_EQ(c.substr(0, 1), "2");
}

TEST_F(SqlitePrefsTest, LockedFileIsSetAsideWithItsDataIntact) {
    {
        SqlitePreferencesStorage storage(dir, &log, options());
        Preferences prefs(&storage);
        prefs.setInt("Coin", 42);
        ASSERT_TRUE(prefs.flush());
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite3").c_str(), &other), SQLITE_OK);
    // The exclusive locking keeps other connections from reading as well as writing, so the store
    // cannot even load. The update to 43 stays uncommitted and is rolled back later.
    ASSERT_EQ(sqlite3_exec(other,
                           "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET value = 43",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        SqlitePreferencesStorage storage(dir, &log, options());
        ASSERT_TRUE(storage.isOpen());
        EXPECT_TRUE(storage.load().empty());
        EXPECT_TRUE(sink.has(LogLevel::Error, "is locked")) << sink.all();
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    fs::path movedDir = dir / "moved";
    fs::create_directory(movedDir);
    // Only the main file is moved, under the store's usual name, so the value 42 must be in it and
    // not in a companion.
    fs::rename(dir / (std::string("prefs.sqlite3.locked-") + kStamp), movedDir / "prefs.sqlite3");
    EXPECT_TRUE(sameBits(reopen(movedDir), PrefMap{{"Coin", int32_t{42}}}));
}

TEST_F(SqlitePrefsTest, BadRowsAreSkippedAndTheRestIsKept) {
    // The value column has no declared type, so SQLite keeps numbers, reals and texts as given. A
    // float is stored as the integer of its bits, which is why 2.5 and -1 are refused under that
    // kind. 4294967296 is 2 to the power 32, beyond an int32_t. The text column kind turns the 0
    // into '0', a kind the store does not know.
    runSql(dir / "prefs.sqlite3",
           "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value NOT NULL);"
           "INSERT INTO prefs VALUES ('Coin', 'int', 12);"
           "INSERT INTO prefs VALUES ('Name', 'text', 'Zoé');"
           "INSERT INTO prefs VALUES ('sensivity', 'float', 1075838976);" // 2.5f
           "INSERT INTO prefs VALUES ('text in int', 'int', 'twelve');"
           "INSERT INTO prefs VALUES ('too big', 'int', 4294967296);"
           "INSERT INTO prefs VALUES ('real in float', 'float', 2.5);"
           "INSERT INTO prefs VALUES ('negative float bits', 'float', -1);"
           "INSERT INTO prefs VALUES ('number in text', 'text', 5);"
           "INSERT INTO prefs VALUES ('unknown kind', 'double', 1);"
           "INSERT INTO prefs VALUES ('numeric kind', 0, 1);"
           "INSERT INTO prefs VALUES (x'00ff', 'int', 1);");
    PrefMap loaded = reopen();
    EXPECT_TRUE(
        sameBits(loaded, PrefMap{{"Coin", int32_t{12}}, {"Name", std::string("Zoé")}, {"sensivity", 2.5f}}))
        << describe(loaded);
    for (const char* key : {"text in int", "too big", "real in float", "negative float bits",
                            "number in text", "unknown kind", "numeric kind"})
        EXPECT_TRUE(sink.has(LogLevel::Warning, std::string("\"") + key + "\"")) << key << "\n" << sink.all();
    // Seven of the warnings name their key. The eighth is for the key given as raw bytes, which
    // has no text to look for.
    EXPECT_EQ(sink.count(LogLevel::Warning), 8) << sink.all();
    EXPECT_EQ(sink.count(LogLevel::Error), 0) << sink.all();
    // Bad rows are no reason to move the whole file aside, and the closed store leaves no
    // companions.
    EXPECT_EQ(files(dir), std::vector<std::string>{"prefs.sqlite3"});
}

TEST_F(SqlitePrefsTest, FactoryCreatesTheDirectoryOrFallsBackToMemory) {
    fs::path nested = dir / "a" / "b" / "tessaro";
    {
        auto storage = openPreferencesStorage(nested, &log);
        // The factory returns the general storage type, so the cast tells whether the file store
        // or the one in memory came back.
        ASSERT_NE(dynamic_cast<SqlitePreferencesStorage*>(storage.get()), nullptr) << sink.all();
        EXPECT_TRUE(storage->commit(false, {{"Coin", PrefValue{int32_t{3}}}}));
    }
    EXPECT_TRUE(sameBits(reopen(nested), PrefMap{{"Coin", int32_t{3}}}));
    EXPECT_EQ(files(nested), std::vector<std::string>{"prefs.sqlite3"}); // the write probe is gone
    EXPECT_EQ(sink.count(LogLevel::Error), 0) << sink.all();

    writeBytes(dir / "file", "not a directory");
    struct Case {
        const char* name;
        fs::path where;
        bool needsNonRoot;
    };
    fs::path readOnly = dir / "read-only";
    fs::create_directory(readOnly);
    // The owner may list and enter the directory but not create a file in it.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    for (const Case& c :
         {Case{"parent is a file", dir / "file" / "tessaro", false},
          Case{"path is a file", dir / "file", false}, Case{"read-only directory", readOnly, true}}) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && runningAsRoot()) {
            std::printf("[ SKIPPED  ] case \"%s\": running as root, permissions do not apply\n", c.name);
            continue;
        }
        sink.lines.clear();
        auto storage = openPreferencesStorage(c.where, &log);
        ASSERT_NE(storage, nullptr);
        EXPECT_NE(dynamic_cast<MemoryPreferencesStorage*>(storage.get()), nullptr);
        EXPECT_TRUE(sink.has(LogLevel::Error, "will not be saved")) << sink.all();
        Preferences prefs(storage.get(), &log);
        prefs.setInt("Coin", 1);
        // The fallback accepts flushes like the real store, so the game runs on; the logged error
        // is what tells that nothing will last.
        EXPECT_TRUE(prefs.flush());
        EXPECT_EQ(prefs.getInt("Coin"), 1);
    }
}

// The environment belongs to the whole test process, so both variables are put back at the end.
// The checks are EXPECTs, which do not return early and skip that.
TEST(DefaultDataDir, FollowsXdgThenHomeThenTheWorkingDirectory) {
    // Copies the text, because a later setenv may invalidate the pointer from getenv. An unset
    // variable becomes nullopt, so that restore unsets it and does not leave it empty.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v)
            ::setenv(name, v->c_str(), 1);
        else
            ::unsetenv(name);
    };
    auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");

    ::setenv("XDG_DATA_HOME", "/data/me", 1);
    ::setenv("HOME", "/home/me", 1);
    EXPECT_EQ(defaultDataDir(), fs::path("/data/me/tessaro"));
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(defaultDataDir(), fs::path("/home/me/.local/share/tessaro"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(defaultDataDir(), fs::path("/home/me/.local/share/tessaro"));
    ::unsetenv("HOME");
    EXPECT_EQ(defaultDataDir(), fs::path("./tessaro-data"));

    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

// The state of flush number i, the same whatever came before: so a reopened store must equal exactly one.
PrefMap crashState(int32_t i) {
    PrefMap m;
    // Number 0 stands for a store that no flush has reached yet.
    if (i == 0)
        return m;
    m["n"] = i;
    m["Moyenne"] = static_cast<float>(i) * 0.37f;
    // Each third state carries a text of 5000 characters, so the size of the batches varies and
    // some spread over several pages.
    m["Name"] = "player " + std::to_string(i) + std::string(i % 3 == 0 ? 5000 : 10, 'a' + i % 26);
    for (int j = 0; j < 5; ++j)
        m["score " + std::to_string(j)] = i * 10 + j;
    // Just the even states have this key, so an odd flush has to delete it. State 3 has n 3, a
    // name padded with 5000 letters d, and scores 30 to 34, but no "even"; finding one would show
    // a batch applied in part.
    if (i % 2 == 0)
        m["even"] = std::string("yes");
    return m;
}

// Runs in the forked child and leaves through _exit, so the parent's fixture and the test
// framework are not torn down a second time. Codes 3 and 4 tell the parent whether opening or
// flushing failed.
[[noreturn]] void crashChild(const fs::path& dir) {
    SqlitePreferencesStorage storage(dir, nullptr);
    if (!storage.isOpen())
        ::_exit(3);
    Preferences prefs(&storage);
    // Goes on from the number in the file, so the numbers rise from one child to the next and the
    // parent can notice a lost flush.
    for (int32_t i = prefs.getInt("n") + 1; i < 10'000'000; ++i) {
        if (i % 10 == 0)
            prefs.deleteAll(); // a clearing batch must be just as atomic
        for (auto& [key, value] : crashState(i)) {
            if (auto* n = std::get_if<int32_t>(&value))
                prefs.setInt(key, *n);
            else if (auto* f = std::get_if<float>(&value))
                prefs.setFloat(key, *f);
            else
                prefs.setString(key, std::get<std::string>(value));
        }
        // Removes what the even flush before it wrote: flush 7 deletes the key set by flush 6.
        if (i % 2 != 0)
            prefs.deleteKey("even");
        if (!prefs.flush())
            ::_exit(4);
    }
    ::_exit(0);
}

// A disk that takes no more bytes is not a damaged store: the saved progress stays where it is for the
// next launch, and the reason says the disk is full. A child process whose files cannot grow past 16 KiB
// meets it as a full disk does: the -shm cannot grow (SQLITE_IOERR_SHMSIZE, EFBIG there, ENOSPC on a full
// disk), or a write fails.
TEST_F(SqlitePrefsTest, AFullDiskLeavesTheSavedProgressWhereItIs) {
    {
        SqlitePreferencesStorage storage(dir, &log, options());
        Preferences prefs(&storage, &log);
        prefs.setInt("Coin", 1234);
        ASSERT_TRUE(prefs.flush());
    }
    for (const char* companion : {"-wal", "-shm"})
        fs::remove(dir.string() + companion);
    // Placed beside dir, not in it, so that the listing below shows just what the store left. The
    // child has its own copy of memory, so its log can reach the parent only through a file.
    const fs::path report = dir.parent_path() / (dir.filename().string() + "-child.txt");
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG instead of ending the child
        // SQLite grows the -shm in steps of 32 KiB, twice this limit.
        rlimit small{16 * 1024, 16 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &small);
        bool open = false;
        {
            SqlitePreferencesStorage storage(dir, &log, options());
            open = storage.isOpen();
        }
        // The temporary stream is destroyed at the end of this statement, which writes it out.
        // That matters because _exit flushes no streams.
        std::ofstream(report) << (open ? "open\n" : "closed\n") << sink.all();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    std::ifstream in(report);
    std::string said((std::istreambuf_iterator<char>(in)), {});
    fs::remove(report);
    // Matching at position 0 alone checks that the report begins with this word.
    EXPECT_EQ(said.rfind("closed\n", 0), 0u) << said; // this session cannot save
    EXPECT_NE(said.find("could not be opened"), std::string::npos) << said;
    EXPECT_NE(said.find("File too large"), std::string::npos) << said; // the system's reason
    EXPECT_EQ(said.find("moved aside"), std::string::npos) << said;
    std::vector<std::string> left = files(dir);
    EXPECT_EQ(std::count_if(left.begin(), left.end(),
                            [](const std::string& f) { return f.find("unreadable") != std::string::npos; }),
              0)
        << ::testing::PrintToString(left);
    EXPECT_TRUE(sameBits(reopen(), PrefMap{{"Coin", int32_t{1234}}})); // the next launch has it all
}

// Kills a writer at a random moment 200 times and checks that the file holds one whole flush. The
// system keeps what a killed process had already written, so this covers a crash of the game and
// not a power cut.
TEST_F(SqlitePrefsTest, KilledWriterLeavesExactlyOneFlushedState) {
    std::mt19937 rng(20261223);
    // Up to 20 ms, so kills fall while the store is opening as well as between and during flushes.
    std::uniform_int_distribution<int> delayUs(0, 20000);
    int32_t lastN = 0;
    int progressed = 0;
    for (int iteration = 0; iteration < 200; ++iteration) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            crashChild(dir);
        ::usleep(static_cast<useconds_t>(delayUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The child must have died from the signal. An exit code means it gave up by itself, and 3
        // or 4 says where.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

        sink.lines.clear();
        PrefMap loaded = reopen();
        // Recovering after a kill is normal work for the store and must not leave a single log
        // line.
        ASSERT_TRUE(sink.lines.empty()) << "iteration " << iteration << "\n" << sink.all();
        auto it = loaded.find("n");
        // A store without the key was killed before its first flush finished, and state 0 is the
        // empty map it must then equal.
        int32_t n = it == loaded.end() ? 0 : std::get<int32_t>(it->second);
        ASSERT_TRUE(sameBits(loaded, crashState(n))) << "iteration " << iteration << ": " << describe(loaded);
        // Each child starts at the stored number plus one, so a smaller number than last time
        // means that a finished flush has vanished.
        ASSERT_GE(n, lastN) << "a committed flush was lost";
        progressed += n > lastN;
        lastN = n;
    }
    // More than 20 of the 200 rounds must have added a flush; otherwise most kills came too early
    // to test anything.
    EXPECT_GT(progressed, 20) << "the writer was hardly ever killed after a flush; the test proves little";
    EXPECT_EQ(files(dir).size(), 1u); // nothing was ever moved aside
}

} // namespace
} // namespace tessaro
