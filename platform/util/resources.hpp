#pragma once
// Packaged resources. An installed game finds them under its own prefix: the executable is
// <prefix>/bin/tessaro, its resources <prefix>/share/tessaro. A build tree has none and uses the system's.
#include <filesystem>
#include <string_view>

namespace tessaro {

// <prefix>/share/tessaro next to the running executable; empty when there is none.
std::filesystem::path packagedResourceDir();
// The font file of that name: the packaged copy (share/tessaro/fonts), else the system's DejaVu fonts.
std::filesystem::path fontFile(std::string_view name);

} // namespace tessaro
