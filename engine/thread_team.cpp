// Tasks are claimed one at a time under the team's mutex: the engine's tasks are bands of
// thousands of pixels, so the lock is never the bottleneck, and it keeps the bookkeeping
// (which tasks are done, which have been reported) plain.
#include "engine/thread_team.h"

#include "tools/row_bands.h"

#include <algorithm>

namespace JPEG {

int AvailableProcessors() {
    return tools::AvailableProcessors();
}

ThreadTeam::ThreadTeam(int threads) : m_nThreads(std::max(threads, 1)) {
    // A system that refuses more threads gets a smaller team, not a failure.
    try {
        m_vWorkers.reserve(static_cast<std::size_t>(m_nThreads - 1));
        for (int i = 1; i < m_nThreads; ++i)
            m_vWorkers.emplace_back([this] { WorkerLoop(); });
    } catch (...) {
    }
    m_nThreads = static_cast<int>(m_vWorkers.size()) + 1;
}

ThreadTeam::~ThreadTeam() {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bStop = true;
    }
    m_WorkReady.notify_all();
    for (std::thread& worker : m_vWorkers)
        worker.join();
}

void ThreadTeam::WorkerLoop() {
    unsigned long long seen = 0;
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        m_WorkReady.wait(lock, [&] { return m_bStop || m_nGeneration != seen; });
        if (m_bStop)
            return;
        seen = m_nGeneration;
        ++m_nBusy;
        lock.unlock();
        RunClaimedTasks();
        lock.lock();
        --m_nBusy;
        m_TaskDone.notify_all();
    }
}

void ThreadTeam::RunClaimedTasks() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (m_nNext < m_nCount) {
        const int i = m_nNext++;
        lock.unlock();
        RunTask(i);
        lock.lock();
        m_vDone[static_cast<std::size_t>(i)] = 1;
        m_TaskDone.notify_all();
    }
}

void ThreadTeam::RunTask(int i) {
    try {
        (*m_pTask)(i);
    } catch (...) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_pError)
            m_pError = std::current_exception();
    }
}

void ThreadTeam::ReportPrefix(std::unique_lock<std::mutex>& lock,
                              const std::function<void(int)>& finished) {
    while (m_nReported < m_nCount && m_vDone[static_cast<std::size_t>(m_nReported)]) {
        const int i = m_nReported++;
        if (finished) {
            lock.unlock();
            std::exception_ptr error;
            try {
                finished(i);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            if (error && !m_pError)
                m_pError = error;
        }
    }
}

void ThreadTeam::ForEach(int count, const std::function<void(int)>& task,
                         const std::function<void(int)>& finished) {
    if (count <= 0)
        return;
    // One task, or nobody to share with: no hand-over at all.
    if (count == 1 || m_vWorkers.empty()) {
        for (int i = 0; i < count; ++i) {
            task(i);
            if (finished)
                finished(i);
        }
        return;
    }

    std::unique_lock<std::mutex> lock(m_Mutex);
    m_pTask = &task;
    m_nCount = count;
    m_nNext = 0;
    m_nReported = 0;
    m_vDone.assign(static_cast<std::size_t>(count), 0);
    ++m_nGeneration;
    // Wake only as many workers as there are tasks to share: a small job (a live preview's
    // few bands) then costs no hand-over to threads that would find nothing left to do. A
    // worker not yet back at its wait sees the new generation without being woken.
    const int helpers = std::min(count - 1, static_cast<int>(m_vWorkers.size()));
    for (int i = 0; i < helpers; ++i)
        m_WorkReady.notify_one();

    // The calling thread works too, and reports whatever prefix is complete between tasks.
    while (m_nNext < count) {
        const int i = m_nNext++;
        lock.unlock();
        RunTask(i);
        lock.lock();
        m_vDone[static_cast<std::size_t>(i)] = 1;
        ReportPrefix(lock, finished);
    }
    // Then it waits for the workers' last tasks, reporting as they complete.
    for (;;) {
        ReportPrefix(lock, finished);
        if (m_nReported == count && m_nBusy == 0)
            break;
        m_TaskDone.wait(lock);
    }
    m_pTask = nullptr;
    m_nCount = 0;
    if (m_pError) {
        std::exception_ptr error = std::move(m_pError);
        m_pError = nullptr;
        lock.unlock();
        std::rethrow_exception(error);
    }
}

void ForEachBand(ThreadTeam* team, int count, int band,
                 const std::function<void(int begin, int end)>& work,
                 const std::function<void(int begin, int end)>& finished) {
    if (count <= 0)
        return;
    band = std::max(band, 1);
    const int bands = (count + band - 1) / band;
    auto range = [&](int i, auto&& f) { f(i * band, std::min(count, (i + 1) * band)); };
    const std::function<void(int)> task = [&](int i) { range(i, work); };
    std::function<void(int)> done;
    if (finished)
        done = [&](int i) { range(i, finished); };
    if (team == nullptr) {
        for (int i = 0; i < bands; ++i) {
            task(i);
            if (done)
                done(i);
        }
        return;
    }
    team->ForEach(bands, task, done);
}

} // namespace JPEG
