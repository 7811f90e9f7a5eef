// tessaro-server: the leaderboard score server. See --help.
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

#include "platform/log.hpp"
#include "server/server.hpp"

namespace {

class StderrSink final : public tessaro::LogSink {
  public:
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
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tessaro-server: %s\n\n%s", parsed.error.c_str(), helpText().c_str());
        return 2;
    }
    if (parsed.help) {
        std::fputs(helpText().c_str(), stdout);
        return 0;
    }
    tessaro::Log log;
    StderrSink sink;
    log.addSink(&sink);

    std::string error;
    auto store = ScoreStore::open(parsed.settings.db, randomIds(), &error);
    if (!store) {
        std::fprintf(stderr, "tessaro-server: cannot open %s: %s\n", parsed.settings.db.c_str(),
                     error.c_str());
        return 1;
    }
    // Termination signals are taken by sigwait below, never delivered to the serving thread.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    ScoreServer server(parsed.settings, *store, log);
    if (!server.start(&error)) {
        std::fprintf(stderr, "tessaro-server: %s\n", error.c_str());
        return 1;
    }
    std::thread loop([&] { server.run(); });
    int received = 0;
    sigwait(&signals, &received);
    log.info("stopping");
    server.stop();
    loop.join();
    return 0;
}
