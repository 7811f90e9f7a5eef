#pragma once
// Runs the tessaro executable from tests: its output and exit status, in a folder of the test's own.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tessaro::test {

struct Result {
    int status;
    std::string out;
    std::string err;
};

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the game with its config and state folders under dir (a developer's own key settings, window
// and log stay out of the tests), standard error kept apart.
inline Result runIn(const std::filesystem::path& dir, const std::string& args) {
    std::filesystem::create_directories(dir);
    std::string errFile = (dir / "stderr.txt").string();
    std::string cmd = "XDG_CONFIG_HOME=" + (dir / "config").string() +
                      " XDG_STATE_HOME=" + (dir / "state").string() + " " + TESSARO_BIN + " " + args + " 2>" +
                      errFile;
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p))
        out.append(buf.data(), n);
    int status = pclose(p);
    return {WEXITSTATUS(status), out, slurp(errFile)};
}

inline std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// The value of a field of one JSON output line, as written ("" when it has none).
inline std::string field(const std::string& line, const char* key) {
    size_t at = line.find(std::string("\"") + key + "\":");
    if (at == std::string::npos)
        return {};
    at += std::string(key).size() + 3;
    return line.substr(at, line.find_first_of(",}", at) - at);
}

// The figures that depend on the wall clock are the only ones allowed to differ between runs.
inline std::string withoutWall(const std::string& s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        size_t q = s.find('"', i);
        if (q == std::string::npos)
            break;
        size_t e = s.find('"', q + 1);
        if (e == std::string::npos)
            break;
        out.append(s, i, e + 1 - i);
        i = e + 1;
        if (s.substr(q, e - q).find("wall") != std::string::npos && i < s.size() && s[i] == ':') {
            out += ":_";
            i = s.find_first_of(",}", i); // drop the figure
            if (i == std::string::npos)
                i = s.size();
        }
    }
    out.append(s, std::min(i, s.size()), std::string::npos);
    return out;
}

struct Cli : ::testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("tessaro-cli-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::remove_all(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string data(const char* sub = "data") { return "--data-dir " + (dir / sub).string(); }
    // A data folder that has seen the game once (a frame): no direction screen, no tutorial any more.
    std::string returning(const char* sub = "data") {
        runIn(dir, "--headless --frames 1 " + data(sub));
        return data(sub);
    }
    Result run(const std::string& args) { return runIn(dir, args); }
    std::string log() { return slurp(dir / "state" / "tessaro" / "tessaro.log"); }
};

} // namespace tessaro::test
