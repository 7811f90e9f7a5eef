// The debug log on disk (bounded, one previous file kept) and folders that cannot hold files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/util/log_file.hpp"
#include "platform/util/writable_dir.hpp"
#include "tests/support/capture_log.hpp"

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path =
        fs::temp_directory_path() / ("tessaro-logfile-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(LogFile, LinesCarryTheirLevelVerbatimAndTheFileStaysWithinTwiceItsLimit) {
    TempDir t;
    fs::path file = t.path / "sub" / "tessaro.log"; // the folder is made when missing
    std::string why;
    {
        auto f = LogFile::open(file, LogFile::Start::Fresh, &why, 4096);
        ASSERT_TRUE(f) << why;
        Log log;
        log.addSink(f.get());
        log.console("Le nom du joueur est : ");
        log.error("False");
        EXPECT_NE(slurp(file).find("[error] False\n"), std::string::npos); // errors are on disk at once
        for (int i = 0; i < 500; ++i)
            log.info(LogLine() << "line " << i);
        log.removeSink(f.get());
    }
    EXPECT_LE(fs::file_size(file), 4096u);
    EXPECT_LE(fs::file_size(file.string() + ".1"), 4096u);
    EXPECT_NE(slurp(file).find("] line 499\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(file.string() + ".2"));
}

// At --log-level debug the spawner's line alone comes at every frame: megabytes in minutes. The warnings
// and errors written before the flood start every new file again, each text once however often it came,
// so the newest file still holds them after the flood has rotated both files many times over.
TEST(LogFile, WarningsAndErrorsOutliveAFloodOfDebugLinesThroughRotation) {
    TempDir t;
    fs::path file = t.path / "tessaro.log";
    std::string why;
    auto f = LogFile::open(file, LogFile::Start::Fresh, &why);
    ASSERT_TRUE(f) << why;
    Log log;
    log.addSink(f.get(), LogLevel::Debug);
    log.warning("The saved preferences could not be written");
    for (int game = 0; game < 50; ++game)
        log.error("False"); // the revive video's state at every game over
    log.alert("cannot read keys.conf");
    const uint64_t flood = 3 * LogFile::kDefaultLimit;
    for (uint64_t written = 0; written < flood; written += 100)
        log.debug(
            [&](LogLine& l) { l << 1234.5f << "ceci est la distance a laquelle le changement de décor"; });
    log.removeSink(f.get());
    f.reset();

    EXPECT_LE(fs::file_size(file), LogFile::kDefaultLimit);
    EXPECT_LE(fs::file_size(file.string() + ".1"), LogFile::kDefaultLimit);
    const std::string newest = slurp(file);
    const std::string kept = newest.substr(0, newest.find("[debug]"));
    EXPECT_NE(kept.find("[warning] The saved preferences could not be written\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("[error] cannot read keys.conf\n"), std::string::npos) << kept;
    EXPECT_EQ(kept.find("[error] False\n"), kept.rfind("[error] False\n")) << kept; // once
    EXPECT_LT(kept.find("could not be written"), kept.find("False")) << "in the order they came";
    EXPECT_LT(kept.find("False"), kept.find("keys.conf"));
    EXPECT_NE(newest.find("[debug] 1234.5ceci est la distance"), std::string::npos);
}

// The last kKeptLines distinct warnings are kept, the older ones give way; a very long one is cut to its
// slot. A small limit still leaves most of each file to new lines.
TEST(LogFile, TheNewestDistinctWarningsAreKeptWithinAQuarterOfASmallLimit) {
    TempDir t;
    fs::path file = t.path / "tessaro.log";
    std::string why;
    auto f = LogFile::open(file, LogFile::Start::Fresh, &why);
    ASSERT_TRUE(f) << why;
    const int distinct = static_cast<int>(LogFile::kKeptLines) + 8;
    for (int i = 0; i < distinct; ++i)
        f->write(LogLevel::Warning, LogLine() << "warning " << i << ";");
    f->write(LogLevel::Error, std::string(4000, 'x'));
    for (int i = 0; i < 40000; ++i)
        f->write(LogLevel::Debug, "0123456789012345678901234567890123456789012345678901234567890123456789");
    f.reset();
    const std::string newest = slurp(file);
    for (int i = 0; i < distinct; ++i) // the first nine gave way to the 32 after them (the long error last)
        EXPECT_EQ(newest.find("warning " + std::to_string(i) + ";") != std::string::npos, i >= 9) << i;
    const size_t x = newest.find("xxx");
    ASSERT_NE(x, std::string::npos);
    EXPECT_LT(newest.find('\n', x) - x, LogFile::kKeptLineBytes);

    auto small = LogFile::open(file, LogFile::Start::Fresh, &why, 4096);
    ASSERT_TRUE(small) << why;
    for (int i = 0; i < 100; ++i)
        small->write(LogLevel::Warning, LogLine() << "a warning long enough to fill a quarter soon " << i);
    small->write(LogLevel::Info, "the newest line");
    small.reset();
    const std::string part = slurp(file);
    EXPECT_LE(part.size(), 4096u);
    EXPECT_NE(part.find("the newest line"), std::string::npos);
    EXPECT_LT(part.find("the log goes on"), 4096u / 4 + 200) << part;
}

TEST(LogFile, ALaunchKeepsTheLastLaunchsLogAsThePreviousFile) {
    TempDir t;
    fs::path file = t.path / "tessaro.log";
    std::string why;
    for (const char* launch : {"first", "second", "third"}) {
        auto f = LogFile::open(file, LogFile::Start::KeepPrevious, &why);
        ASSERT_TRUE(f) << why;
        f->write(LogLevel::Info, launch);
    }
    EXPECT_NE(slurp(file).find("[info] third"), std::string::npos);
    EXPECT_NE(slurp(file.string() + ".1").find("[info] second"), std::string::npos);
    // --log FILE starts the named file afresh and keeps nothing aside.
    auto f = LogFile::open(file, LogFile::Start::Fresh, &why);
    ASSERT_TRUE(f);
    EXPECT_EQ(fs::file_size(file), 0u);
    EXPECT_NE(slurp(file.string() + ".1").find("second"), std::string::npos);
}

// --log /dev/null: a log that is no file of its own is never renamed aside when it passes its limit (as
// root that took /dev/null away from the whole machine). A pipe stands in for the device here.
TEST(LogFile, ALogThatIsNoPlainFileStaysWhereItIsPastItsLimit) {
    TempDir t;
    fs::path pipe = t.path / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK); // lets the log open it for writing
    ASSERT_GE(reader, 0);
    std::string why;
    {
        auto f = LogFile::open(pipe, LogFile::Start::KeepPrevious, &why, 256);
        ASSERT_TRUE(f) << why;
        for (int i = 0; i < 40; ++i)
            f->write(LogLevel::Warning, "a line long enough to pass the limit soon");
    }
    EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
    EXPECT_FALSE(fs::exists(pipe.string() + ".1"));
    char got[8192];
    EXPECT_GT(::read(reader, got, sizeof got), 40 * 40); // every line went down the pipe
    ::close(reader);
}

TEST(LogFile, AnUnwritablePlaceGivesItsReason) {
    TempDir t;
    std::ofstream(t.path / "plain") << "x";
    std::string why;
    EXPECT_FALSE(LogFile::open(t.path / "plain" / "tessaro.log", LogFile::Start::Fresh, &why));
    EXPECT_NE(why.find("folder"), std::string::npos) << why;
}

TEST(Log, AnAlertIsAnErrorLineForSinksThatDoNotShowAlertsApart) {
    Log log;
    test::CaptureLog capture(log);
    log.alert("The saved preferences could not be written");
    EXPECT_TRUE(capture.has(LogLevel::Error, "The saved preferences could not be written"));
}

TEST(WritableDir, EachObstacleIsNamedInThePlayersWords) {
    TempDir t;
    std::ofstream(t.path / "plain") << "x";
    struct Case {
        fs::path dir;
        const char* reason; // empty: files can be written there
    };
    const Case cases[] = {
        {t.path / "new" / "deeper", ""},                               // made on the way
        {t.path / "plain", "is a regular file, not a folder"},         // exists, but is a file
        {t.path / "plain" / "below", "plain is a regular file"},       // cannot be made under a file
        {"/dev/null", "is a character device, not a folder"},          // a device
        {"/proc", "special file system that does not take new files"}, // exists, takes no files
    };
    for (const Case& c : cases) {
        auto why = whyCannotHoldFiles(c.dir);
        if (!*c.reason) {
            EXPECT_FALSE(why) << c.dir << ": " << *why;
            EXPECT_TRUE(fs::is_directory(c.dir));
        } else {
            ASSERT_TRUE(why) << c.dir;
            EXPECT_NE(why->find(c.reason), std::string::npos) << c.dir << ": " << *why;
        }
    }
    if (::geteuid() != 0) { // root writes anywhere
        fs::create_directories(t.path / "locked");
        fs::permissions(t.path / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        auto why = whyCannotHoldFiles(t.path / "locked");
        ASSERT_TRUE(why);
        EXPECT_NE(why->find("not writable by this user"), std::string::npos) << *why;
        fs::permissions(t.path / "locked", fs::perms::owner_all);
    }
}
