/*
 * Builds a null-terminated argument list and spawns the program with this process's environment,
 * reporting a failed start by return code.
 */
#include "platform/posix/quiet_process.hpp"

#include <fcntl.h>
#include <spawn.h>

extern char** environ;

namespace tessaro {

int startQuietProcess(std::vector<std::string> args, pid_t& child) {
    // These pointers reach into the strings of args, so args must stay unchanged until the spawn
    // returns.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

} // namespace tessaro
