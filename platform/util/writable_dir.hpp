#pragma once
// Whether a folder can hold the files the game writes, and if not, why, in the player's words.
#include <filesystem>
#include <optional>
#include <string>

namespace tessaro {

// Creates the folder when missing, then writes and removes a probe file in it (the only sure test:
// permissions, read-only mounts, special file systems, a full disk). Nothing when files can be written;
// otherwise the reason, e.g. "is a regular file, not a folder" or "is on a read-only file system".
std::optional<std::string> whyCannotHoldFiles(const std::filesystem::path& dir);

} // namespace tessaro
