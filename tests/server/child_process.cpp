/*
 * Starts a program with fork and exec, and ties its life to a handle that kills and reaps it. A
 * positive pid_ means a child not yet reaped; it returns to -1 when the child is reaped or the
 * handle is moved from, so a process number is not used after the system may have given it to
 * another process. runToEnd chains spawn, wait and the destructor.
 */
#include "tests/server/child_process.hpp"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tessaro::server::testing {

ChildProcess ChildProcess::spawn(const std::vector<std::string>& argv, const std::string& output,
                                 const std::optional<RunAs>& as, const std::string& directory) {
    // Everything the child needs is built before the fork: after it, only system calls.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null pointer.
    args.push_back(nullptr);
    ChildProcess child;
    pid_t pid = ::fork();
    if (pid == 0) {
        // Opened before the change of account and directory, so a relative output path is resolved
        // where the parent runs. The descriptors close on exec, but their dup2 copies stay open.
        int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        if (in >= 0)
            ::dup2(in, 0);
        // The user comes last: once root is given up, the groups could no longer be changed. Exit
        // status 126 means the setup failed, 127 that the program could not be started.
        if (as && (::setgroups(0, nullptr) != 0 || ::setgid(as->gid) != 0 || ::setuid(as->uid) != 0))
            ::_exit(126);
        if (!directory.empty() && ::chdir(directory.c_str()) != 0)
            ::_exit(126);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    // A failed fork gives -1, the same as an empty handle.
    child.pid_ = pid;
    return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_) {
    other.pid_ = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // Ends the child held so far, which would otherwise lose its only handle.
        kill();
        pid_ = other.pid_;
        other.pid_ = -1;
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    kill();
}

void ChildProcess::kill() {
    // The check matters: the system's kill takes -1 as every process it may signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

void ChildProcess::signal(int number) {
    if (pid_ > 0)
        ::kill(pid_, number);
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
    // With no child the answer is nullopt, the same as for a time-out.
    if (pid_ <= 0)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            // A child ended by SIGKILL, signal 9, gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (r < 0) {
            pid_ = -1;
            return -1;
        }
        // Tested after the poll, so even a zero time-out looks once. The child is kept, and a
        // later wait can still collect it.
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int runToEnd(const std::vector<std::string>& argv, const std::string& output, const std::optional<RunAs>& as,
             std::chrono::milliseconds timeout) {
    ChildProcess child = ChildProcess::spawn(argv, output, as);
    std::optional<int> status = child.wait(timeout);
    // On a time-out the child's destructor kills the program as this returns.
    return status ? *status : -1;
}

std::string readFile(const std::string& path) {
    // A file that cannot be opened reads as empty text, with no error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace tessaro::server::testing
