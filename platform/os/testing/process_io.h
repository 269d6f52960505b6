#pragma once
// What a process has read and what a thread has spent, from the kernel's counts: the conditions
// and bounds of tests that act once a read is under way and bound the processor time after it.
#include <sys/types.h>
#include <time.h>

#include <fstream>
#include <string>

namespace os::testing {

// The bytes a process has read so far by its reads of files and pipes, all its threads together
// (-1 once it is gone).
inline long long ProcessReadBytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/io");
    for (std::string key; in >> key;) {
        long long value = 0;
        if (!(in >> value)) break;
        if (key == "rchar:") return value;
    }
    return -1;
}

// The processor time the thread of the clock (pthread_getcpuclockid) has spent so far.
inline double ThreadCpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace os::testing
