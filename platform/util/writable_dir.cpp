/*
 * Tests a folder by making it and creating a file in it, and turns the first obstacle into words
 * that complete a sentence about the folder. whyCannotHoldFiles looks first for something else at
 * the path, then creates the missing folders, then tries a new empty file. When creation fails,
 * blockingFile looks for the culprit further up the path.
 */
#include "platform/util/writable_dir.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace tessaro {

namespace fs = std::filesystem;

namespace {
const char* kindOf(fs::file_type t) {
    switch (t) {
    case fs::file_type::regular:
        return "a regular file";
    case fs::file_type::character:
        return "a character device";
    case fs::file_type::block:
        return "a block device";
    case fs::file_type::fifo:
        return "a pipe";
    case fs::file_type::socket:
        return "a socket";
    default:
        return "not a folder";
    }
}

// The first part of the path that exists but is no folder (the real obstacle), or empty.
fs::path blockingFile(const fs::path& dir) {
    // With notes.txt a file, /home/a/notes.txt/save passes /, /home and /home/a, then returns
    // /home/a/notes.txt. status follows links, so a link to a folder counts as a folder.
    fs::path at;
    for (const fs::path& part : dir) {
        at /= part;
        std::error_code ec;
        fs::file_status st = fs::status(at, ec);
        if (ec || !fs::exists(st))
            return {};
        if (!fs::is_directory(st))
            return at;
    }
    return {};
}

std::string probeFailure(int error) {
    switch (error) {
    case EROFS:
        return "is on a read-only file system";
    case EACCES:
    case EPERM:
        return std::string("is not writable by this user (") + std::strerror(error) + ")";
    case ENOSPC:
        return "is on a full disk";
    case EDQUOT:
        return "is on a disk where this user's quota is used up";
    case ENOENT:
        // The folder is there, yet a file cannot be made in it: /proc, /sys and their kind.
        return "is on a special file system that does not take new files";
    default:
        return std::string("cannot hold files (") + std::strerror(error) + ")";
    }
}
} // namespace

std::optional<std::string> whyCannotHoldFiles(const fs::path& dir) {
    std::error_code ec;
    fs::file_status st = fs::status(dir, ec);
    // A missing path or a failed status does not end here; the creation below gives the answer.
    if (fs::exists(st) && !fs::is_directory(st))
        return std::string("is ") + kindOf(st.type()) + ", not a folder";
    fs::create_directories(dir, ec);
    if (ec) {
        fs::path file = blockingFile(dir);
        if (!file.empty())
            return "cannot be created: " + file.string() + " is " + kindOf(fs::status(file, ec).type()) +
                   ", not a folder";
        return "cannot be created (" + ec.message() + ")";
    }
    fs::path probe = dir / (".tessaro-probe-" + std::to_string(::getpid()));
    // O_EXCL makes the open fail when the name is taken, so a file already there is never opened
    // or removed. The process number keeps two running games off the same name.
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return probeFailure(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return std::nullopt;
}

} // namespace tessaro
