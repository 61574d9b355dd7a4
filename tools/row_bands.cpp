// The threads live for one call: a tool runs for tenths of a second at least, so starting
// them costs nothing worth a pool, and the tools stay free of the engine's thread team.
// Bands are claimed in order under one mutex; the calling thread works too and reports
// the finished prefix between its own bands and while it waits for the last ones.
#include "tools/row_bands.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace tools {

int AvailableProcessors() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return n;
    }
#endif
    const unsigned hw = std::thread::hardware_concurrency();
    return hw > 0 ? static_cast<int>(hw) : 1;
}

int ToolThreads(int requested, int rows, int band) {
    const int wanted = requested > 0 ? requested : AvailableProcessors();
    const long long bands = band > 0 ? (static_cast<long long>(rows) + band - 1) / band : 1;
    return static_cast<int>(std::clamp<long long>(std::min<long long>(wanted, bands), 1, 1024));
}

void ForEachRowBand(int rows, int band, int threads, const std::function<void(int, int)>& work,
                    const std::function<void(int, int)>& finished) {
    if (rows <= 0)
        return;
    band = std::max(band, 1);
    const int bands = static_cast<int>((static_cast<long long>(rows) + band - 1) / band);
    const auto begin = [&](int i) { return static_cast<int>(static_cast<long long>(i) * band); };
    const auto end = [&](int i) { return std::min(rows, begin(i) + band); };
    threads = std::clamp(threads, 1, bands);
    if (threads == 1) {
        for (int i = 0; i < bands; ++i) {
            work(begin(i), end(i));
            if (finished)
                finished(begin(i), end(i));
        }
        return;
    }

    std::mutex mutex;
    std::condition_variable bandDone;
    std::vector<char> done(static_cast<std::size_t>(bands), 0);
    int next = 0;
    const auto runClaimed = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        while (next < bands) {
            const int i = next++;
            lock.unlock();
            work(begin(i), end(i));
            lock.lock();
            done[static_cast<std::size_t>(i)] = 1;
            bandDone.notify_all();
        }
    };

    std::vector<std::thread> helpers;
    try {
        for (int t = 1; t < threads; ++t)
            helpers.emplace_back(runClaimed);
    } catch (...) {
        // Fewer helpers than asked for: the calling thread and those started do it all.
    }

    int reported = 0;
    std::exception_ptr error;
    std::unique_lock<std::mutex> lock(mutex);
    const auto reportPrefix = [&] {
        while (reported < bands && done[static_cast<std::size_t>(reported)]) {
            const int i = reported++;
            if (finished && !error) {
                lock.unlock();
                try {
                    finished(begin(i), end(i));
                } catch (...) {
                    error = std::current_exception(); // passed on once the helpers are back
                }
                lock.lock();
            }
        }
    };
    while (next < bands) {
        const int i = next++;
        lock.unlock();
        work(begin(i), end(i));
        lock.lock();
        done[static_cast<std::size_t>(i)] = 1;
        reportPrefix();
    }
    for (;;) {
        reportPrefix();
        if (reported == bands)
            break;
        bandDone.wait(lock);
    }
    lock.unlock();
    for (std::thread& helper : helpers)
        helper.join();
    if (error)
        std::rethrow_exception(error);
}

} // namespace tools
