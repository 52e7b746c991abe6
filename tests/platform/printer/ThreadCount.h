#pragma once
// The threads the test process runs now, as the kernel lists them: a thread left behind by a device shows.

#include <filesystem>
#include <system_error>
#include <thread>

namespace threadcount {

inline int ThreadsOfProcess()
{
    // A sanitizer's runtime starts a thread of its own with the process's first thread: have it started
    // before the first count.
    static const bool warmed = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)warmed;
    int n = 0;
    std::error_code ec;
    const std::filesystem::directory_iterator end;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec); !ec && it != end; it.increment(ec))
        ++n;
    return n;
}

} // namespace threadcount
