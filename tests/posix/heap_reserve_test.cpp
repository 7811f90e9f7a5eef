// The heap reserved at launch: the blocks a scene then allocates and writes (small ones, and ones past the
// allocator's usual 128 KB, which had pages of their own) take their pages from the reserve, without a
// fault each. Measured in a child process, as the reserve changes the allocator of the whole process.
#include "platform/posix/heap_reserve.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnAllocator = true; // the sanitizers' allocator takes no advice
#else
constexpr bool kOwnAllocator = false;
#endif

long minorFaults() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_minflt;
}

// What a scene build allocates, some 2 MB: the faults it takes, counted in a child.
long faultsOfAScene(bool reserve) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (reserve)
            tessaro::reserveHeap(3 << 20);
        std::vector<void*> blocks;
        blocks.reserve(4000);
        const long before = minorFaults();
        for (int i = 0; i < 1500; ++i)
            blocks.push_back(std::memset(std::malloc(1000), 1, 1000));
        for (int i = 0; i < 3; ++i)
            blocks.push_back(std::memset(std::malloc(200 << 10), 1, 200 << 10));
        for (int i = 0; i < 1500; i += 2) { // a reload frees a scene and builds the next
            std::free(blocks[static_cast<size_t>(i)]);
            blocks[static_cast<size_t>(i)] = std::memset(std::malloc(900), 1, 900);
        }
        const long faults = minorFaults() - before;
        (void)!write(fds[1], &faults, sizeof faults);
        _exit(0);
    }
    close(fds[1]);
    long faults = -1;
    if (pid < 0 || read(fds[0], &faults, sizeof faults) != sizeof faults)
        faults = -1;
    close(fds[0]);
    int status = 0;
    if (pid > 0)
        waitpid(pid, &status, 0);
    return faults;
}

TEST(HeapReserve, AScenesBlocksTakeTheirPagesFromTheReserveWithoutAFaultEach) {
    if (kOwnAllocator)
        GTEST_SKIP() << "a sanitizer's allocator";
    const long without = faultsOfAScene(false), with = faultsOfAScene(true);
    ASSERT_GE(without, 0);
    ASSERT_GE(with, 0);
    EXPECT_GT(without, 300); // some 2 MB written: a fault a page (the fixture shows what it measures)
    EXPECT_LT(with, 40) << "without the reserve: " << without;
}

} // namespace
