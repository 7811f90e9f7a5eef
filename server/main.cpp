// tessaro-server: the leaderboard score server. See --help.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

#include "platform/util/log.hpp"
#include "server/listener.hpp"
#include "server/server.hpp"

namespace {

class StderrSink final : public tessaro::LogSink {
  public:
    // The view need not end in a zero byte, so its length is passed as the precision of `%.*s`; a
    // plain `%s` could read past the end of the line.
    void write(tessaro::LogLevel level, std::string_view line) override {
        std::fprintf(stderr, "[%s] %.*s\n", tessaro::levelName(level), static_cast<int>(line.size()),
                     line.data());
    }
};

} // namespace

int main(int argc, char** argv) {
    using namespace tessaro::server;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    ParsedArguments parsed = parseArguments(arguments);
    // A wrong command line exits with 2 and the help on stderr; a failure to bind, open the store
    // or start exits with 1, so a script can tell them apart.
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tessaro-server: %s\n\n%s", parsed.error.c_str(), helpText().c_str());
        return 2;
    }
    if (parsed.help) {
        std::fputs(helpText().c_str(), stdout);
        return 0;
    }
    if (parsed.version) {
        std::printf("tessaro-server %s\n", TESSARO_VERSION);
        return 0;
    }
    tessaro::Log log;
    StderrSink sink;
    log.addSink(&sink);

    std::string error;
    // The port first: a port already taken is told before the database is created or opened.
    int listening = listenOn(parsed.settings.bind, parsed.settings.port, &error);
    if (listening < 0) {
        std::fprintf(stderr, "tessaro-server: %s\n", error.c_str());
        return 1;
    }
    // Both the failure message and the log line below print this form of the location; the
    // configured string itself goes only to the store.
    const std::string where = redactedLocation(parsed.settings.db);
    auto store = ScoreStore::open(parsed.settings.db, randomIds(), &error);
    if (!store) {
        std::fprintf(stderr, "tessaro-server: cannot open %s: %s\n", where.c_str(), error.c_str());
        return 1;
    }
    {
        tessaro::LogLine line;
        line << "store: " << store->kind() << " " << where;
        if (!store->schemaNote().empty())
            line << ", " << store->schemaNote();
        log.info(line);
    }
    // Termination signals are taken by sigwait below, never delivered to the serving threads.
    sigset_t signals;
    // A new thread inherits the signal mask of its creator, so the block must be in place before
    // the server starts and the loop thread exists.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a socket whose peer has gone then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    ScoreServer server(parsed.settings, *store, log);
    if (!server.start(&error, listening)) {
        std::fprintf(stderr, "tessaro-server: %s\n", error.c_str());
        return 1;
    }
    std::atomic<bool> finished{false};
    std::thread loop([&] {
        server.run();
        finished.store(true);
    });
    int received = 0;
    sigwait(&signals, &received);
    log.info("stopping");
    server.stop();
    // The requests in flight finish; a second signal closes everything at once.
    const timespec tick{0, 100'000'000};
    // `sigtimedwait` gives the signal's number, or -1 after 100 ms, so the end of the loop thread
    // is noticed within about one tick.
    while (!finished.load()) {
        if (sigtimedwait(&signals, nullptr, &tick) > 0) {
            log.warning("stopping at once");
            server.stopNow();
        }
    }
    // The thread uses `server` and `finished` by reference, so it must end before they go out of
    // scope.
    loop.join();
    log.info("stopped");
    return 0;
}
