#pragma once
// Jobs of a slow test run side by side, each in a child process forked from the test: as many at
// once as the processors this process may use. On a machine busy with other programs each runnable
// process gets its share of the processors, so a test whose jobs ran one after another in one
// process got one share and took many times longer than at rest; side by side its jobs take a
// share each. A job runs in a process of its own, as a batch or the window does, so what one job
// leaves behind (the model's state, the allocator's blocks, its threads) never reaches another.
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace app::testing {

// The processors this process may run on, at least one.
inline int UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Runs each job in a child process forked from this one (which must have no other threads), as
// many at once as UsableProcessors(), the next as one ends. A job returns "" when what it checks
// holds, else what went wrong; its answer is kept in `scratch` (a folder of the test's own). The
// answers, in the jobs' order; a child that ended without answering is told by how it ended. Each
// child may use `seconds` of processor time.
inline std::vector<std::string> RunInChildren(const std::vector<std::function<std::string()>>& jobs,
                                              const std::filesystem::path& scratch, unsigned seconds = 600) {
    std::filesystem::create_directories(scratch);
    const auto answerFile = [&](std::size_t i) { return scratch / ("answer_" + std::to_string(i) + ".txt"); };
    std::vector<std::string> answers(jobs.size());
    std::map<pid_t, std::size_t> running;
    const std::size_t most = static_cast<std::size_t>(UsableProcessors());
    std::size_t next = 0;
    while (next < jobs.size() || !running.empty()) {
        while (next < jobs.size() && running.size() < most) {
            std::filesystem::remove(answerFile(next));
            std::fflush(nullptr);  // what the test printed is printed once, not again by the child
            const pid_t pid = ::fork();
            if (pid == 0) {
                const rlimit cpu{seconds, seconds + 1};
                ::setrlimit(RLIMIT_CPU, &cpu);
                std::string answer;
                try {
                    answer = jobs[next]();
                } catch (const std::exception& e) {
                    answer = std::string("exception: ") + e.what();
                } catch (...) {
                    answer = "an exception";
                }
                {
                    std::ofstream out(answerFile(next), std::ios::binary);
                    out << answer << '\n';  // a line even when empty: the job answered
                }
                std::fflush(nullptr);
                ::_exit(0);
            }
            if (pid < 0) {
                answers[next] = "the job's process could not be started";
            } else {
                running[pid] = next;
            }
            ++next;
        }
        if (running.empty()) continue;
        int status = 0;
        const pid_t ended = ::waitpid(-1, &status, 0);
        if (ended < 0) break;
        const auto it = running.find(ended);
        if (it == running.end()) continue;
        const std::size_t i = it->second;
        running.erase(it);
        std::ifstream in(answerFile(i), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string answer = text.str();
        if (WIFSIGNALED(status)) {
            answers[i] = "the job's process ended by signal " + std::to_string(WTERMSIG(status));
        } else if (answer.empty()) {
            answers[i] = "the job's process ended without an answer";
        } else {
            answer.pop_back();
            answers[i] = answer;
        }
    }
    return answers;
}

}  // namespace app::testing
