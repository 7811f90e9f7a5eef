#include "server/verifier_process.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tessaro::server {

namespace {

using Clock = std::chrono::steady_clock;

struct Pipe {
    int read = -1, write = -1;
    bool open() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    void closeRead() {
        if (read >= 0)
            ::close(read);
        read = -1;
    }
    void closeWrite() {
        if (write >= 0)
            ::close(write);
        write = -1;
    }
};

void nonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// A child that stops reading its input makes our writes fail with EPIPE, and raise SIGPIPE at this
// thread: blocked here, and taken back before the thread's mask is restored, so it reaches nobody.
class SigpipeBlocked {
  public:
    SigpipeBlocked() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~SigpipeBlocked() {
        sigset_t pending;
        sigemptyset(&pending);
        if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE)) {
            const timespec now{0, 0};
            sigtimedwait(&pipe_, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeBlocked(const SigpipeBlocked&) = delete;
    SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

  private:
    sigset_t pipe_, old_;
};

// The child and whatever it started in its group.
void killGroup(pid_t pid) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
}

int reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

void setEnd(VerifierRun& run, int status) {
    if (WIFSIGNALED(status)) {
        run.end = VerifierRun::End::Signalled;
        run.status = WTERMSIG(status);
    } else {
        run.end = VerifierRun::End::Exited;
        run.status = WEXITSTATUS(status);
    }
}

pid_t spawn(const std::string& path, Pipe& in, Pipe& out, Pipe& err, std::string* error) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, in.read, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write, 1);
    posix_spawn_file_actions_adddup2(&actions, err.write, 2);
    // Nothing of the server's (client sockets, the database, the listening socket) goes with it.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // A group of its own, so that a wrapper's children are killed with it; the server's blocked and
    // ignored signals are not handed down.
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none, defaults;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGXFSZ, SIGCHLD})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    std::string verify = "--verify", stdinName = "-";
    char* argv[] = {const_cast<char*>(path.c_str()), verify.data(), stdinName.data(), nullptr};
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) {
        *error = std::string("cannot start ") + path + ": " + std::strerror(rc);
        return -1;
    }
    return pid;
}

// The limits, set on the child before it is handed any input: until then it runs only its own start.
bool limit(pid_t pid, const VerifierLimits& limits, std::string* error) {
    auto set = [&](__rlimit_resource resource, rlim_t soft, rlim_t hard) {
        const rlimit value{soft, hard};
        if (::prlimit(pid, resource, &value, nullptr) == 0 || errno == ESRCH)
            return true;
        *error = std::string("cannot limit the verifier: ") + std::strerror(errno);
        return false;
    };
    if (limits.cpuSeconds > 0) {
        // SIGXCPU at the soft limit, SIGKILL a second later if it takes that.
        const auto cpu = static_cast<rlim_t>(limits.cpuSeconds);
        if (!set(RLIMIT_CPU, cpu, cpu + 1))
            return false;
    }
    if (limits.memoryBytes > 0 && !set(RLIMIT_AS, limits.memoryBytes, limits.memoryBytes))
        return false;
    return set(RLIMIT_CORE, 0, 0); // a hostile proof's crash leaves no core file behind
}

} // namespace

const char* describe(VerifierRun::End end) {
    switch (end) {
    case VerifierRun::End::Exited:
        return "exited";
    case VerifierRun::End::Signalled:
        return "killed by a signal";
    case VerifierRun::End::TimedOut:
        return "timed out";
    case VerifierRun::End::TooMuch:
        return "wrote too much";
    case VerifierRun::End::NotStarted:
        return "not started";
    case VerifierRun::End::Cancelled:
        return "cancelled";
    }
    return "failed";
}

VerifierRun runVerifier(const std::string& path, std::string_view input, const VerifierLimits& limits,
                        const std::atomic<bool>* cancel) {
    VerifierRun run;
    const auto start = Clock::now();
    const auto deadline = start + limits.wall;
    auto finish = [&](VerifierRun::End end) {
        run.end = end;
        run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return run;
    };
    Pipe in, out, err;
    if (!in.open() || !out.open() || !err.open()) {
        run.errors = std::string("cannot make a pipe: ") + std::strerror(errno);
        return finish(VerifierRun::End::NotStarted);
    }
    SigpipeBlocked quiet;
    const pid_t pid = spawn(path, in, out, err, &run.errors);
    if (pid < 0)
        return finish(VerifierRun::End::NotStarted);
    in.closeRead();
    out.closeWrite();
    err.closeWrite();
    auto killed = [&](VerifierRun::End end) {
        killGroup(pid);
        reap(pid);
        return finish(end);
    };
    if (!limit(pid, limits, &run.errors))
        return killed(VerifierRun::End::NotStarted);
    nonBlocking(in.write);
    nonBlocking(out.read);
    nonBlocking(err.read);

    size_t written = 0;
    if (input.empty())
        in.closeWrite();
    char buffer[16384];
    while (out.read >= 0 || err.read >= 0) {
        if (cancel && cancel->load())
            return killed(VerifierRun::End::Cancelled);
        const auto now = Clock::now();
        if (now >= deadline)
            return killed(VerifierRun::End::TimedOut);
        pollfd fds[3];
        nfds_t n = 0;
        int inAt = -1, outAt = -1, errAt = -1;
        if (in.write >= 0)
            inAt = static_cast<int>(n), fds[n++] = {in.write, POLLOUT, 0};
        if (out.read >= 0)
            outAt = static_cast<int>(n), fds[n++] = {out.read, POLLIN, 0};
        if (err.read >= 0)
            errAt = static_cast<int>(n), fds[n++] = {err.read, POLLIN, 0};
        // A short wait when a stop may come, so that it is seen soon.
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                    std::chrono::milliseconds(1);
        if (cancel)
            wait = std::min(wait, std::chrono::milliseconds(50));
        if (::poll(fds, n, static_cast<int>(wait.count())) < 0) {
            if (errno == EINTR)
                continue;
            run.errors = std::string("poll failed: ") + std::strerror(errno);
            return killed(VerifierRun::End::NotStarted);
        }
        if (inAt >= 0 && fds[inAt].revents) {
            const size_t chunk = std::min<size_t>(input.size() - written, 65536);
            const ssize_t w = ::write(in.write, input.data() + written, chunk);
            if (w > 0)
                written += static_cast<size_t>(w);
            // Done, or the child has stopped reading (it refused early): it has all it wants.
            if (written == input.size() || (w < 0 && errno != EAGAIN && errno != EINTR))
                in.closeWrite();
        }
        if (outAt >= 0 && fds[outAt].revents) {
            const ssize_t r = ::read(out.read, buffer, sizeof(buffer));
            if (r > 0) {
                if (run.output.size() + static_cast<size_t>(r) > limits.maxOutput)
                    return killed(VerifierRun::End::TooMuch);
                run.output.append(buffer, static_cast<size_t>(r));
            } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
                out.closeRead();
            }
        }
        if (errAt >= 0 && fds[errAt].revents) {
            // Read to its end whatever its size, so that the child never waits on it; the start is kept.
            const ssize_t r = ::read(err.read, buffer, sizeof(buffer));
            if (r > 0) {
                const size_t room = VerifierLimits::maxErrorOutput - run.errors.size();
                run.errors.append(buffer, std::min(room, static_cast<size_t>(r)));
            } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
                err.closeRead();
            }
        }
    }
    in.closeWrite();
    // Its output is closed; it ends now, or at the deadline.
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid)
            break;
        if (cancel && cancel->load())
            return killed(VerifierRun::End::Cancelled);
        if (Clock::now() >= deadline)
            return killed(VerifierRun::End::TimedOut);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Whatever it left running in its group goes too (the group lives while the child is unreaped).
    ::kill(-pid, SIGKILL);
    setEnd(run, reap(pid));
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return run;
}

} // namespace tessaro::server
