// The saved preferences on disk: the cost of one flush, and of opening a well-filled store at launch
// against a raw SQLite read of the same rows. Each checks its flushes and that every key came back.
#include "platform/preferences.hpp"
#include "platform/sqlite/sqlite_preferences.hpp"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace tessaro;

// Each benchmark declares its TempDir before any store, so reverse destruction order closes the
// store first and removes the folder afterwards. An empty path means that no folder could be made.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string templ = (fs::temp_directory_path() / "tessaro-bench-prefs-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in templ itself, so path is taken from templ
        // only once the call has succeeded.
        if (::mkdtemp(templ.data()))
            path = templ;
    }
    ~TempDir() {
        // The error_code overload reports a failed removal without throwing, as a throw out of a
        // destructor would end the program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// A store shaped like the game's: mostly integers, some floats (per-game scores), some texts (friends).
void fill(Preferences& prefs, int keys, int round) {
    for (int i = 0; i < keys; ++i) {
        std::string key = "key " + std::to_string(i);
        // The kind depends on i alone, so a key keeps its kind from round to round while its value
        // moves by one step: key 6 holds 1.5 in round 0 and 1.75 in round 1, key 7 "friend 7" and
        // then "friend 8".
        switch (i % 4) {
        case 0:
        case 1:
            prefs.setInt(key, i + round);
            break;
        case 2:
            prefs.setFloat(key, static_cast<float>(i + round) * 0.25f);
            break;
        default:
            prefs.setString(key, "friend " + std::to_string(i + round));
            break;
        }
    }
}

// A store on disk filled as the game's, written once; false when it could not be.
bool storeOf10000Keys(const fs::path& dir) {
    // Turns TempDir's failure into this function's own, so callers need only the one test.
    if (dir.empty())
        return false;
    SqlitePreferencesStorage storage(dir, nullptr);
    Preferences prefs(&storage);
    fill(prefs, 10000, 0);
    return prefs.flush();
}
constexpr const char* kNoStore = "the store of 10,000 keys could not be written";

void BM_Flush100ChangedKeys(benchmark::State& state) {
    TempDir dir;
    if (dir.path.empty())
        return state.SkipWithError("no temporary folder");
    SqlitePreferencesStorage storage(dir.path, nullptr);
    Preferences prefs(&storage);
    fill(prefs, 1000, 0);
    if (!prefs.flush())
        return state.SkipWithError("the first flush failed");
    // Round 0 is already on disk, so counting from 1 gives each of the 100 keys a value other than
    // the one last flushed; key 0 goes 0, 1, 2. The other 900 keys stay as they were.
    int round = 1;
    for (auto _ : state) {
        fill(prefs, 100, round++);
        if (!prefs.flush()) {
            state.SkipWithError("flush failed");
            break;
        }
    }
}
BENCHMARK(BM_Flush100ChangedKeys)->Unit(benchmark::kMicrosecond);

void BM_Reopen10000Keys(benchmark::State& state) {
    TempDir dir;
    if (!storeOf10000Keys(dir.path))
        return state.SkipWithError(kNoStore);
    for (auto _ : state) {
        // Both objects live for one iteration, so their destruction is timed along with the
        // opening.
        SqlitePreferencesStorage storage(dir.path, nullptr);
        Preferences prefs(&storage);
        if (prefs.size() != 10000) {
            state.SkipWithError("keys lost");
            break;
        }
        benchmark::DoNotOptimize(prefs);
    }
}
BENCHMARK(BM_Reopen10000Keys)->Unit(benchmark::kMillisecond);

// The least a program can do to get the rows back: open the file, select every row, keep each key with its
// value. No checks, no transaction, no statements kept for writing.
size_t rawRead(const fs::path& file, std::vector<std::pair<std::string, PrefValue>>& out) {
    out.clear();
    sqlite3* db = nullptr;
    // SQLite can hand back a handle even when opening fails, so it is closed on that path too;
    // closing a null one does nothing. The 0 returned then fails the caller's count.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return 0;
    }
    sqlite3_stmt* stmt = nullptr;
    // If this fails, stmt stays null: the step below returns no row, finalizing null is harmless,
    // and the result is 0.
    sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // SQLite's text pointer lasts only until the next step, hence the copy.
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        char kind = static_cast<char>(sqlite3_column_text(stmt, 1)[0]);
        // An 'f' row holds the float's 32 bits as an integer, so 1.5 is stored as 1069547520 and
        // is bit-cast back, not converted. Any kind but 'i' and 'f' is read as text.
        if (kind == 'i')
            out.emplace_back(std::move(key), static_cast<int32_t>(sqlite3_column_int64(stmt, 2)));
        else if (kind == 'f')
            out.emplace_back(std::move(key),
                             std::bit_cast<float>(static_cast<uint32_t>(sqlite3_column_int64(stmt, 2))));
        else
            out.emplace_back(std::move(key),
                             std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)),
                                         static_cast<size_t>(sqlite3_column_bytes(stmt, 2))));
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    return out.size();
}

void BM_RawRead10000Keys(benchmark::State& state) {
    TempDir dir;
    if (!storeOf10000Keys(dir.path))
        return state.SkipWithError(kNoStore);
    for (auto _ : state) {
        std::vector<std::pair<std::string, PrefValue>> rows;
        if (rawRead(dir.path / SqlitePreferencesStorage::kFileName, rows) != 10000) {
            state.SkipWithError("keys lost");
            break;
        }
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_RawRead10000Keys)->Unit(benchmark::kMillisecond);

// Both in one run, interleaved: the store's reopening over the raw read.
void BM_ReopenOverRawRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    TempDir dir;
    if (!storeOf10000Keys(dir.path))
        return state.SkipWithError(kNoStore);
    double reopenSeconds = 0, rawSeconds = 0;
    for (auto _ : state) {
        size_t reopened = 0, read = 0;
        auto t0 = Clock::now();
        {
            // The inner blocks end before the next clock reading, so closing the store counts
            // towards reopening and freeing the rows towards the raw read.
            SqlitePreferencesStorage storage(dir.path, nullptr);
            Preferences prefs(&storage);
            reopened = prefs.size();
            benchmark::DoNotOptimize(prefs);
        }
        auto t1 = Clock::now();
        {
            std::vector<std::pair<std::string, PrefValue>> rows;
            read = rawRead(dir.path / SqlitePreferencesStorage::kFileName, rows);
            benchmark::DoNotOptimize(rows.data());
        }
        auto t2 = Clock::now();
        // Checked outside both timed spans and before the sums, so a failed pass adds nothing to
        // them.
        if (reopened != 10000 || read != 10000) {
            state.SkipWithError("keys lost");
            break;
        }
        reopenSeconds += std::chrono::duration<double>(t1 - t0).count();
        rawSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // A failure on the first pass would leave both sums at zero and the ratio 0/0.
    if (state.error_occurred())
        return;
    state.counters["reopen_ms"] = reopenSeconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["raw_ms"] = rawSeconds * 1e3 / static_cast<double>(state.iterations());
    // A ratio of total times, not a mean of per-pass ratios: 0.5 s against 0.1 s gives 5.
    state.counters["reopen_over_raw"] = reopenSeconds / rawSeconds;
}
BENCHMARK(BM_ReopenOverRawRatio)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
