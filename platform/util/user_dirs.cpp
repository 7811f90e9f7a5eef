/*
 * Builds an application's folder from an environment variable, else from HOME, taking only values
 * that start with a slash; nothing is created on disk.
 */
#include "platform/util/user_dirs.hpp"

#include <cstdlib>

namespace tessaro {

std::filesystem::path userDir(const char* variable, const char* underHome, const char* app) {
    const char* xdg = std::getenv(variable);
    if (xdg && xdg[0] == '/')
        return std::filesystem::path(xdg) / app;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::filesystem::path(home) / underHome / app;
    return {};
}

} // namespace tessaro
