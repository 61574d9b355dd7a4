// The thread team: every task runs once, completions are reported in task order on the
// calling thread only, a task's exception comes back to the caller, and the default size
// follows the processors this process may run on.
#include "engine/thread_team.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/jpeg_fixer.h"

namespace {

TEST(ThreadTeam, RunsEveryTaskOnceAndReportsInOrderOnTheCaller) {
    for (int size : {1, 2, 4}) {
        JPEG::ThreadTeam team(size);
        for (int count : {0, 1, 7, 50}) {
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
            std::vector<int> reported;
            const std::thread::id caller = std::this_thread::get_id();
            bool reportedElsewhere = false;
            team.ForEach(
                count,
                [&](int i) {
                    // Early tasks take longest, so later ones tend to finish first.
                    std::this_thread::sleep_for(
                        std::chrono::microseconds(count > 0 ? (count - i) * 20 : 0));
                    ++runs[static_cast<std::size_t>(i)];
                },
                [&](int i) {
                    reportedElsewhere |= std::this_thread::get_id() != caller;
                    reported.push_back(i);
                });
            std::vector<int> expected;
            for (int i = 0; i < count; ++i) {
                EXPECT_EQ(runs[static_cast<std::size_t>(i)], 1) << "size " << size << " task " << i;
                expected.push_back(i);
            }
            EXPECT_EQ(reported, expected) << "size " << size;
            EXPECT_FALSE(reportedElsewhere) << "size " << size;
        }
    }
}

TEST(ThreadTeam, ATaskExceptionReachesTheCallerAfterTheOthersFinish) {
    JPEG::ThreadTeam team(3);
    std::atomic<int> finished{0};
    EXPECT_THROW(team.ForEach(20,
                              [&](int i) {
                                  if (i == 5)
                                      throw std::runtime_error("band 5");
                                  ++finished;
                              }),
                 std::runtime_error);
    EXPECT_EQ(finished, 19);
    // The team is still usable afterwards.
    std::atomic<int> again{0};
    team.ForEach(10, [&](int) { ++again; });
    EXPECT_EQ(again, 10);
}

TEST(ThreadTeam, DefaultFollowsTheAffinityNotTheMachine) {
    // In a child process pinned to one processor, as taskset or a container would pin it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
            _exit(2);
        int first = 0;
        while (!CPU_ISSET(first, &allowed))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0)
            _exit(3);
        JPEG::DJpegFixer fixer;
        const bool ok = JPEG::AvailableProcessors() == 1 && fixer.Threads() == 1;
        fixer.SetThreads(3);
        _exit(ok && fixer.Threads() == 3 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
