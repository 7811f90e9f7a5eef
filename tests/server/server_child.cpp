#include "tests/server/server_child.hpp"

#include <filesystem>
#include <thread>
#include <unistd.h>

namespace tessaro::server::testing {

namespace fs = std::filesystem;

ServerChild::~ServerChild() {
    child.kill();
    if (!log_.empty())
        fs::remove(log_);
}

bool ServerChild::start(const std::string& binary, std::vector<std::string> options, std::string* error) {
    static int serial = 0;
    log_ = (fs::temp_directory_path() /
            ("tessaro-process-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".log"))
               .string();
    fs::remove(log_);
    std::vector<std::string> argv = {binary, "--port", "0"};
    argv.insert(argv.end(), options.begin(), options.end());
    child = ChildProcess::spawn(argv, log_);
    const std::string marker = "listening on 127.0.0.1 port ";
    for (int i = 0; i < 2000; ++i) {
        const std::string text = log();
        if (size_t at = text.find(marker); at != std::string::npos) {
            port = static_cast<uint16_t>(std::atoi(text.c_str() + at + marker.size()));
            return port != 0;
        }
        if (auto status = child.wait(std::chrono::milliseconds(0))) {
            *error = "the server ended with " + std::to_string(*status) + ": " + text;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    *error = "no listening line: " + log();
    return false;
}

} // namespace tessaro::server::testing
