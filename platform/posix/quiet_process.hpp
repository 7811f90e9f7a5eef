#pragma once
// Starts a helper program (a browser opener, the user's service manager) directly, without a shell, so
// nothing in its arguments is ever run as a command; its standard streams go to /dev/null, so its
// chatter stays out of the game's terminal. Reaping it is the caller's.
#include <string>
#include <vector>

#include <sys/types.h>

namespace tessaro {

// args[0] is the program, found on PATH unless it holds a slash. Returns 0 with the child's id in
// `child`, or the error number of the failed start.
int startQuietProcess(std::vector<std::string> args, pid_t& child);

} // namespace tessaro
