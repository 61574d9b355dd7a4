#include "imaging/huge_pages.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#include <sys/mman.h>
#endif

namespace rastra {

void AdviseHugePages(void* memory, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only whole huge pages inside the block can be backed so.
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)memory;
    (void)bytes;
#endif
}

void PrefaultPages(void* memory, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // Below this the threads cost more than the faults.
    constexpr std::size_t kMinBytes = std::size_t{16} << 20;
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    constexpr int kMaxThreads = 8;
    if (memory == nullptr || bytes < kMinBytes)
        return;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int processors =
        sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
    const int threads = std::clamp(processors, 1, kMaxThreads);
    if (threads < 2)
        return;
    // Whole huge pages inside the block, one run of them per thread.
    const auto begin = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
    const std::uintptr_t pages = (last - first) / kHugePage;
    std::vector<std::thread> team;
    team.reserve(static_cast<std::size_t>(threads));
    try {
        for (int t = 0; t < threads; ++t) {
            const std::uintptr_t from = first + pages * t / threads * kHugePage;
            const std::uintptr_t to = first + pages * (t + 1) / threads * kHugePage;
            if (to > from)
                team.emplace_back([from, to] {
                    madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
                });
        }
    } catch (const std::system_error&) {
        // No more threads: the pages not done now come at first write.
    }
    for (std::thread& thread : team)
        thread.join();
#else
    (void)memory;
    (void)bytes;
#endif
}

} // namespace rastra
