// The saved preferences on disk: the cost of one flush, and of opening a well-filled store at launch.
#include "platform/preferences.hpp"
#include "platform/sqlite/sqlite_preferences.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace tessaro;

struct TempDir {
    fs::path path;
    TempDir() {
        std::string templ = (fs::temp_directory_path() / "tessaro-bench-prefs-XXXXXX").string();
        if (::mkdtemp(templ.data()))
            path = templ;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// A store shaped like the game's: mostly integers, some floats (per-game scores), some texts (friends).
void fill(Preferences& prefs, int keys, int round) {
    for (int i = 0; i < keys; ++i) {
        std::string key = "key " + std::to_string(i);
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

void BM_Flush100ChangedKeys(benchmark::State& state) {
    TempDir dir;
    SqlitePreferencesStorage storage(dir.path, nullptr);
    Preferences prefs(&storage);
    fill(prefs, 1000, 0);
    prefs.flush();
    int round = 1;
    for (auto _ : state) {
        fill(prefs, 100, round++);
        if (!prefs.flush())
            state.SkipWithError("flush failed");
    }
}
BENCHMARK(BM_Flush100ChangedKeys)->Unit(benchmark::kMicrosecond);

void BM_Reopen10000Keys(benchmark::State& state) {
    TempDir dir;
    {
        SqlitePreferencesStorage storage(dir.path, nullptr);
        Preferences prefs(&storage);
        fill(prefs, 10000, 0);
        prefs.flush();
    }
    for (auto _ : state) {
        SqlitePreferencesStorage storage(dir.path, nullptr);
        Preferences prefs(&storage);
        if (prefs.size() != 10000)
            state.SkipWithError("keys lost");
        benchmark::DoNotOptimize(prefs);
    }
}
BENCHMARK(BM_Reopen10000Keys)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
