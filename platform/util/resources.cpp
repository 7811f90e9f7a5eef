/*
 * Finds resources relative to the running executable through /proc/self/exe, and falls back to the
 * system's DejaVu folder for fonts the package lacks.
 */
#include "platform/util/resources.hpp"

#include <system_error>

namespace tessaro {

namespace fs = std::filesystem;

fs::path packagedResourceDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path())
        return {};
    // Two levels up: /opt/g/bin/tessaro gives /opt/g/share/tessaro.
    fs::path dir = exe.parent_path().parent_path() / "share" / "tessaro";
    return fs::is_directory(dir, ec) ? dir : fs::path{};
}

fs::path fontFile(std::string_view name) {
    std::error_code ec;
    if (fs::path packaged = packagedResourceDir(); !packaged.empty()) {
        fs::path file = packaged / "fonts" / name;
        if (fs::is_regular_file(file, ec))
            return file;
    }
    // Returned without a test that it exists.
    return fs::path("/usr/share/fonts/truetype/dejavu") / name;
}

} // namespace tessaro
