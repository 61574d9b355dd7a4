#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A fixed group of worker threads that share numbered tasks with the calling thread. The
// engine splits each stage into bands of rows or columns and hands them to the team; the
// callbacks that report progress run only on the calling thread, in task order.

namespace JPEG {

// The processors this process may run on (its CPU affinity), at least 1.
int AvailableProcessors();

class ThreadTeam {
public:
    // threads: all threads of the team, the calling one included (at least 1).
    explicit ThreadTeam(int threads);
    ~ThreadTeam();
    ThreadTeam(const ThreadTeam&) = delete;
    ThreadTeam& operator=(const ThreadTeam&) = delete;

    int Size() const { return m_nThreads; }

    // Runs task(i) for i = 0 .. count-1, on the workers and on the calling thread. Calls
    // finished(i) on the calling thread for each i in increasing order, as soon as tasks
    // 0 .. i are all done. Returns when every task is done; the first exception a task
    // threw is then rethrown here. Neither task nor finished may call ForEach on this team.
    void ForEach(int count, const std::function<void(int)>& task,
                 const std::function<void(int)>& finished = {});

private:
    void WorkerLoop();
    void RunClaimedTasks();
    void RunTask(int i); // records a task's exception instead of letting it escape
    // Calls finished for the newly completed prefix; the lock is held on entry and exit.
    void ReportPrefix(std::unique_lock<std::mutex>& lock, const std::function<void(int)>& finished);

    int m_nThreads;
    std::vector<std::thread> m_vWorkers;
    std::mutex m_Mutex;
    std::condition_variable m_WorkReady;
    std::condition_variable m_TaskDone;
    // The current job; written under the mutex before the generation advances.
    unsigned long long m_nGeneration = 0;
    bool m_bStop = false;
    const std::function<void(int)>* m_pTask = nullptr;
    int m_nCount = 0;
    int m_nNext = 0;     // next task to claim
    int m_nBusy = 0;     // workers inside the current job
    int m_nReported = 0; // tasks whose finished callback has run
    std::vector<char> m_vDone;
    std::exception_ptr m_pError;
};

// Cuts the items 0 .. count-1 into bands of `band` items (the last may be shorter) and runs
// work(begin, end) for each band on the team, or on the calling thread when team is null.
// finished(begin, end) follows on the calling thread, band after band in order.
void ForEachBand(ThreadTeam* team, int count, int band,
                 const std::function<void(int begin, int end)>& work,
                 const std::function<void(int begin, int end)>& finished = {});

} // namespace JPEG
