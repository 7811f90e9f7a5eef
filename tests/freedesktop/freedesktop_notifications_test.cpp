// The desktop's reminders: the scheduler is started with an argument vector and never waited for, its
// failure is logged when it is collected, and a desktop without a scheduler gets one log line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/freedesktop/freedesktop_notifications.hpp"
#include "platform/headless/fixed_calendar.hpp"
#include "tests/support/capture_log.hpp"

using namespace tessaro;

namespace {

namespace fs = std::filesystem;

// Runs the reminders against shell scripts named systemd-run and notify-send, in a directory tree
// that also imitates the user's runtime directory. A test writes the programs it needs, builds the
// notifier on env() and schedules a reminder; the systemd-run script then leaves its arguments in
// a file for the test to read. The scheduler runs on its own, so waitFor() comes before anything
// it leaves behind is checked. The calendar is fixed, which makes the delay until the reminder an
// exact number.
struct Desktop : ::testing::Test {
    fs::path dir;
    Log log;
    test::CaptureLog capture{log};
    FixedCalendar calendar{{2026, 3, 1, 20, 0, 0}};
    LocalNotification reminder{
        "channel_id", "Tessaro", "There is a new daily recompense.", {2026, 3, 2, 8, 0, 0}, true};

    void SetUp() override {
        // Named by the process alone, so tests run in one process share this path and each has to
        // start by emptying it.
        dir = fs::temp_directory_path() / ("tessaro-notify-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "bin");
        fs::create_directories(dir / "run" / "systemd");
        // An empty file is enough for the notifier to take a service manager as running.
        std::ofstream(dir / "run" / "systemd" / "private") << "";
        // The scripts inherit this variable and find the directory for their files through it.
        setenv("TESSARO_TEST_DIR", dir.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir); }
    // A stand-in program: its arguments one a line in <name>.args, then `rest` (shell), then "done".
    void program(const std::string& name, const std::string& rest = "") {
        fs::path p = dir / "bin" / name;
        // The arguments are written before `rest` runs, so they are there even when `rest` fails.
        // An `exit` in `rest` ends the script before its .done file is made.
        std::ofstream(p)
            << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$TESSARO_TEST_DIR/" << name
            << ".args\"\n"
            << rest << "\ntouch \"$TESSARO_TEST_DIR/" << name << ".done\"\n";
        fs::permissions(p, fs::perms::owner_all);
    }
    // The notifier looks for its programs in the test's own bin directory, so what is installed on
    // the machine does not change the result.
    FreedesktopNotifications::Environment env() { return {(dir / "bin").string(), (dir / "run").string()}; }
    std::string read(const std::string& file) {
        std::ifstream in(dir / file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Collects until the scheduler has ended (it sleeps a moment at most).
    void waitFor(FreedesktopNotifications& n) {
        // At most 500 rounds of 10 ms, about 5 s, against the 1 s the slowest script sleeps. If
        // the time runs out the loop just ends, and the checks after it have to notice.
        for (int i = 0; i < 500 && n.collect() > 0; ++i)
            usleep(10000);
    }
};

TEST_F(Desktop, TheReminderIsHandedToTheServiceManagerWithoutWaitingForIt) {
    program("systemd-run", "sleep 1"); // slow: the game must not wait for it
    program("notify-send");
    FreedesktopNotifications n(log, calendar, env());
    ASSERT_TRUE(n.canSchedule());
    n.registerChannel({"channel_id", "Default Channel", "Generic notifications", 4});
    n.schedule(reminder);
    EXPECT_FALSE(fs::exists(dir / "systemd-run.done")); // schedule returned while it still ran
    waitFor(n);
    ASSERT_TRUE(fs::exists(dir / "systemd-run.done"));
    const std::string notifySend = (dir / "bin" / "notify-send").string();
    // The delay runs from the calendar's 20:00 on 1 March to 08:00 on 2 March: 12 h, or 43200 s.
    // The first "--" ends systemd-run's options and the second ends notify-send's, so the title
    // and the text can't be taken for options.
    EXPECT_EQ(read("systemd-run.args"),
              "--user\n--quiet\n--collect\n--on-active=43200s\n"
              "--timer-property=AccuracySec=1s\n--description=Tessaro reminder\n--\n" +
                  notifySend +
                  "\n--app-name=Tessaro\n--urgency=normal\n--category=x-tessaro.channel_id\n"
                  "--\nTessaro\nThere is a new daily recompense.\n");
    EXPECT_TRUE(capture.contains("scheduled for 2026-03-02 08:00:00"));
}

TEST_F(Desktop, TextsThatLookLikeOptionsOrShellStayPlainArguments) {
    program("systemd-run");
    program("notify-send");
    FreedesktopNotifications n(log, calendar, env());
    LocalNotification odd = reminder;
    odd.title = "--version";
    // The variable is set in the environment, so a shell that read this text would really create
    // the file looked for at the end.
    odd.text = "$(touch \"$TESSARO_TEST_DIR/hacked\"); rm -rf /";
    n.schedule(odd);
    waitFor(n);
    std::string args = read("systemd-run.args");
    EXPECT_NE(args.find("--\n--version\n$(touch \"$TESSARO_TEST_DIR/hacked\"); rm -rf /\n"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "hacked"));
}

TEST_F(Desktop, AFailedSchedulerIsLoggedWhenCollected) {
    // The script starts normally and fails later, so the exit code is known only once collect(),
    // called by waitFor(), finds it ended.
    program("systemd-run", "exit 3");
    program("notify-send");
    FreedesktopNotifications n(log, calendar, env());
    n.schedule(reminder);
    waitFor(n);
    EXPECT_TRUE(capture.contains("failed with exit code 3"));
}

TEST_F(Desktop, WithoutAWayToScheduleEachReminderGivesOneLogLine) {
    struct Case {
        bool systemdRun, notifySend, manager;
        const char* why;
    };
    // Each case takes away just one of the three things needed, so the reason logged can only be
    // that one.
    const Case cases[] = {{false, true, true, "systemd-run is not installed"},
                          {true, false, true, "notify-send is not installed"},
                          {true, true, false, "no user service manager is running"}};
    for (const Case& c : cases) {
        fs::remove_all(dir / "bin");
        fs::create_directories(dir / "bin");
        if (c.systemdRun)
            program("systemd-run");
        if (c.notifySend)
            program("notify-send");
        FreedesktopNotifications::Environment e = env();
        if (!c.manager)
            e.runtimeDir = (dir / "nowhere").string();
        // Cleared before the notifier is built, so the single line allowed below covers its
        // construction, canSchedule(), schedule() and collect() together.
        capture.clear();
        FreedesktopNotifications n(log, calendar, e);
        EXPECT_FALSE(n.canSchedule()) << c.why;
        n.schedule(reminder);
        // No process was started, so there is none left to collect.
        EXPECT_EQ(n.collect(), 0u);
        ASSERT_EQ(capture.lines.size(), 1u) << c.why;
        EXPECT_NE(capture.lines[0].text.find(c.why), std::string::npos) << capture.lines[0].text;
        EXPECT_NE(capture.lines[0].text.find("not scheduled"), std::string::npos);
        EXPECT_FALSE(fs::exists(dir / "systemd-run.args"));
    }
}

} // namespace
