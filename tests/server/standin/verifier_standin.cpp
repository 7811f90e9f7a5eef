// A stand-in for `tessaro --verify -` in the server's tests: it reads a proof on standard input and
// answers as the real verifier does, with the score and frame count the proof claims; a line
// "standin WHAT" makes it misbehave the way a hostile proof or a broken verifier could (hang, eat
// memory, crash, print garbage or far too much, refuse, disagree on the score). Built without any
// sanitizer, so that the limits the server sets on it are the only ones it meets.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

void sleepMs(long ms) {
    timespec t{ms / 1000, (ms % 1000) * 1'000'000};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// The value after "KEY " on a line of its own, or empty.
std::string field(const std::string& text, const std::string& key) {
    const std::string start = key + " ";
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        if (text.compare(at, start.size(), start) == 0)
            return text.substr(at + start.size(), end - at - start.size());
        at = end + 1;
    }
    return "";
}

void refuse(const std::string& reason) {
    std::printf("{\"verify\":\"refused\",\"reason\":\"%s\"}\n", reason.c_str());
    std::exit(1);
}

bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2)
                return false;
        i += n;
    }
    return true;
}

// What the real verifier bounds, roughly: whole lines, UTF-8, at most an hour of frames, and no frame
// holding more events than a player could make.
void checkLikeTheGame(const std::string& proof) {
    if (!validUtf8(proof))
        refuse("invalid UTF-8");
    if (proof.empty() || proof.back() != '\n')
        refuse("malformed last line");
    const std::string frames = field(proof, "frames");
    if (frames.size() > 9 || std::atol(frames.c_str()) > 360'500)
        refuse("too long");
    long lastFrame = -1, onFrame = 0, line = 0;
    for (size_t at = 0; at < proof.size(); at = proof.find('\n', at) + 1) {
        ++line;
        if (proof[at] < '0' || proof[at] > '9')
            continue;
        const long frame = std::atol(proof.c_str() + at);
        onFrame = frame == lastFrame ? onFrame + 1 : 1;
        lastFrame = frame;
        if (onFrame > 1000)
            refuse("too many events on line " + std::to_string(line));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--verify") != 0 || std::strcmp(argv[2], "-") != 0) {
        std::fprintf(stderr, "usage: %s --verify -\n", argv[0]);
        return 2;
    }
    std::string proof;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(0, buffer, sizeof(buffer));
        if (n > 0) {
            proof.append(buffer, static_cast<size_t>(n));
            if (proof.size() > (size_t{1} << 20)) {
                std::puts("{\"verify\":\"refused\",\"reason\":\"too large\"}");
                return 1;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    const std::string what = field(proof, "standin");
    if (what == "hang") {
        for (;;)
            sleepMs(1000);
    }
    if (what == "spin") {
        volatile unsigned long spins = 0;
        for (;;)
            spins = spins + 1;
    }
    if (what.rfind("sleep ", 0) == 0)
        sleepMs(std::atol(what.c_str() + 6));
    if (what == "eat") {
        // Keeps taking memory and touching it, as a replay gone wrong would, until the limit stops it.
        for (;;) {
            auto* block = static_cast<char*>(std::malloc(size_t{16} << 20));
            if (!block) {
                std::fputs("out of memory\n", stderr);
                std::abort();
            }
            std::memset(block, 1, size_t{16} << 20);
        }
    }
    if (what == "crash")
        std::abort();
    if (what == "fds") {
        // The descriptors it was handed: its three pipes (and the one that lists them).
        int open = 0;
        if (DIR* d = ::opendir("/proc/self/fd")) {
            while (dirent* e = ::readdir(d))
                open += e->d_name[0] != '.';
            ::closedir(d);
        }
        refuse("fds " + std::to_string(open - 1));
    }
    if (what == "limits") {
        rlimit cpu{}, as{}, core{};
        ::getrlimit(RLIMIT_CPU, &cpu);
        ::getrlimit(RLIMIT_AS, &as);
        ::getrlimit(RLIMIT_CORE, &core);
        refuse("cpu " + std::to_string(cpu.rlim_cur) + " as " + std::to_string(as.rlim_cur >> 20) + " core " +
               std::to_string(core.rlim_cur));
    }
    if (what.rfind("wait ", 0) == 0) {
        // Tells that it runs, then waits for the test to let it go.
        const std::string file = what.substr(5);
        if (FILE* f = std::fopen((file + ".started").c_str(), "w"))
            std::fclose(f);
        while (::access(file.c_str(), F_OK) != 0)
            sleepMs(5);
    }
    if (what == "garbage") {
        std::puts("Segmentation fault? {\"verify\":\"ok\"");
        return 0;
    }
    if (what == "spew") {
        for (;;)
            std::fputs("{\"verify\":\"ok\",\"score\":1,\"frames\":1}\n", stdout);
    }
    if (what.rfind("refuse ", 0) == 0)
        refuse(what.substr(7));
    if (proof.rfind("tessaro-proof 1\n", 0) != 0)
        refuse("malformed line 1");
    checkLikeTheGame(proof);
    std::string score = field(proof, "score");
    if (what.rfind("score ", 0) == 0)
        score = what.substr(6);
    std::string frames = field(proof, "frames");
    if (score.empty() || frames.empty())
        refuse("malformed line 2");
    std::printf("{\"verify\":\"ok\",\"score\":%s,\"frames\":%s}\n", score.c_str(), frames.c_str());
    return 0;
}
