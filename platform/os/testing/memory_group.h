#pragma once
// A memory control group of a test's own with a limit, made below the group the test runs in, for
// showing what the program does where a batch runs under a memory limit (Slurm, systemd, a
// container). Only where the machine lets a test make one: a cgroup v1 memory controller, or a v2
// group that hands the memory controller to the groups below it, that the test may write (as root,
// say). Elsewhere, as on most CI machines, Problem() says why, for the test to skip with.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/os/testing/memory_limit.h"

namespace os::testing {

class TMemoryGroup {
public:
    explicit TMemoryGroup(uint64_t limitBytes) {
        std::string v1, v2;
        std::ifstream cgroups("/proc/self/cgroup");
        for (std::string line; std::getline(cgroups, line);) {
            if (line.rfind("0::", 0) == 0) v2 = line.substr(3);
            const std::size_t first = line.find(':'), second = line.find(':', first + 1);
            if (second == std::string::npos) continue;
            const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
            if (controllers.find(",memory,") != std::string::npos) v1 = line.substr(second + 1);
        }
        namespace fs = std::filesystem;
        std::string parent, limitFile;
        if (!v1.empty()) {
            parent = "/sys/fs/cgroup/memory" + v1;
            limitFile = "memory.limit_in_bytes";
        } else if (!v2.empty() && fs::exists("/sys/fs/cgroup/cgroup.controllers")) {
            parent = "/sys/fs/cgroup" + v2;
            limitFile = "memory.max";
        } else {
            problem_ = "the process is in no memory control group";
            return;
        }
        while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
        const std::string path =
            parent + "/zelto-test-" + std::to_string(::getpid()) + "-" + std::to_string(++count_);
        if (::mkdir(path.c_str(), 0755) != 0) {
            problem_ = "cannot make a memory control group in " + parent + ": " + std::strerror(errno);
            return;
        }
        path_ = path;
        if (!fs::exists(path_ + "/" + limitFile)) {
            problem_ = parent + " does not hand the memory controller to the groups below it";
            return;
        }
        std::ofstream limit(path_ + "/" + limitFile);
        limit << limitBytes << std::flush;
        if (!limit) problem_ = "cannot set the limit of " + path_;
    }
    ~TMemoryGroup() {
        // The group's last process may take a moment to leave it after it was reaped.
        for (int tries = 0; !path_.empty() && ::rmdir(path_.c_str()) != 0 && errno == EBUSY && tries < 50;
             ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    TMemoryGroup(const TMemoryGroup&) = delete;
    TMemoryGroup& operator=(const TMemoryGroup&) = delete;

    // Why the group cannot be used; "" when it can.
    const std::string& Problem() const { return problem_; }
    const std::string& Path() const { return path_; }

    // work(message) → code in a child process inside the group, as RunInChild runs it (code 125
    // when the child could not enter the group).
    TLimitedRun Run(const std::function<int(std::string&)>& work, unsigned seconds) const {
        const std::string procs = path_ + "/cgroup.procs";
        return RunInChild(
            [procs](std::string& message) {
                std::ofstream join(procs);
                join << ::getpid() << std::flush;
                if (!join) message = "cannot enter " + procs;
                return static_cast<bool>(join);
            },
            work, seconds);
    }

private:
    inline static int count_ = 0;
    std::string path_;
    std::string problem_;
};

}  // namespace os::testing
