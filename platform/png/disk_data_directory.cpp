/*
 * Reads and writes named files inside one directory. Both writers check the name, create the
 * directory, fill a hidden sibling of the target, sync it and rename it over the target; if a step
 * after opening the sibling fails, they remove it. The readers open the target itself, so they see
 * the last completed write and not one in progress. Failures come back as false or an empty
 * optional, with the reason in err when the caller passes one.
 */
#include "platform/png/disk_data_directory.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace tessaro {

namespace {
// The result is false in every case, so a bool method can fail in one statement; methods returning
// an optional call it for the message and return nullopt themselves.
bool refuse(std::string* err, std::string why) {
    if (err)
        *err = std::move(why);
    return false;
}

// What was written reaches the disk before the rename makes it the file: a crash then leaves the old
// picture or the new one, never a part of one.
bool syncFile(const std::filesystem::path& p) {
    // A read-only descriptor is enough here, since fsync flushes the file's data whichever
    // descriptor wrote it.
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
} // namespace

bool DiskDataDirectory::writePicture(std::string_view name, const Image24& image, std::string* err) {
    if (!plainName(name))
        return refuse(err, "not a plain file name: " + std::string(name));
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    std::filesystem::path target = dir_ / std::string(name);
    // For a.png this is .a.png.part in the same directory, so the rename stays within one file
    // system and replaces the target in a single step.
    std::filesystem::path part = dir_ / ("." + std::string(name) + ".part");
    std::string why;
    if (!writePng(part.string(), image, &why)) {
        std::filesystem::remove(part, ec);
        return refuse(err, why);
    }
    if (!syncFile(part)) {
        std::filesystem::remove(part, ec);
        return refuse(err, "cannot write " + part.string() + " to the disk: " + std::strerror(errno));
    }
    std::filesystem::rename(part, target, ec);
    if (ec) {
        std::filesystem::remove(part, ec);
        return refuse(err, "cannot replace " + target.string() + ": " + ec.message());
    }
    return true;
}

std::optional<Image24> DiskDataDirectory::readPicture(std::string_view name, std::string* err) {
    if (!plainName(name)) {
        refuse(err, "not a plain file name: " + std::string(name));
        return std::nullopt;
    }
    return readPng((dir_ / std::string(name)).string(), err);
}

bool DiskDataDirectory::writeText(std::string_view name, std::string_view text, std::string* err) {
    if (!plainName(name))
        return refuse(err, "not a plain file name: " + std::string(name));
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    std::filesystem::path target = dir_ / std::string(name);
    std::filesystem::path part = dir_ / ("." + std::string(name) + ".part");
    int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return refuse(err, "cannot write " + part.string() + ": " + std::strerror(errno));
    int failed = 0; // the errno of the first step that failed
    // One write may take only part of the text: if 4096 of 10000 bytes go out, the next call
    // offers the remaining 5904. Empty text skips the loop and gives an empty file.
    for (size_t done = 0; !failed && done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 sets no errno, so EIO marks the failure and ends the loop.
        if (n <= 0)
            failed = n < 0 ? errno : EIO;
        else
            done += static_cast<size_t>(n);
    }
    if (!failed && ::fsync(fd) != 0)
        failed = errno;
    ::close(fd);
    if (failed) {
        std::filesystem::remove(part, ec);
        return refuse(err, "cannot write " + part.string() + " to the disk: " + std::strerror(failed));
    }
    std::filesystem::rename(part, target, ec);
    if (ec) {
        std::filesystem::remove(part, ec);
        return refuse(err, "cannot replace " + target.string() + ": " + ec.message());
    }
    return true;
}

std::optional<std::string> DiskDataDirectory::readText(std::string_view name, size_t maxBytes,
                                                       std::string* err) {
    if (!plainName(name)) {
        refuse(err, "not a plain file name: " + std::string(name));
        return std::nullopt;
    }
    std::filesystem::path file = dir_ / std::string(name);
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        refuse(err, "cannot read " + file.string() + ": " + std::strerror(errno));
        return std::nullopt;
    }
    std::string text;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        // The limit is tested before appending, so text never grows past maxBytes: with a limit of
        // 10, a file of 10 bytes is returned and one of 11 is refused. End of file also lands
        // here, and an empty file gives an empty text, not nullopt.
        if (n <= 0 || text.size() + static_cast<size_t>(n) > maxBytes) {
            const bool tooLarge = n > 0;
            // Kept now because close may change errno.
            const int why = errno;
            ::close(fd);
            if (n == 0)
                return text;
            refuse(err, tooLarge ? file.string() + " is larger than " + std::to_string(maxBytes) + " bytes"
                                 : "cannot read " + file.string() + ": " + std::strerror(why));
            return std::nullopt;
        }
        text.append(buf, static_cast<size_t>(n));
    }
}

bool DiskDataDirectory::exists(std::string_view name) const {
    // With an error_code a failed lookup reads as false instead of throwing; a directory of that
    // name is false too.
    std::error_code ec;
    return plainName(name) && std::filesystem::is_regular_file(dir_ / std::string(name), ec);
}

} // namespace tessaro
