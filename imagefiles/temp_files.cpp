#include "imagefiles/temp_files.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>

namespace rastra {
namespace {

// A fixed table, so the signal handler never meets memory being reallocated: a slot's
// path is complete before its state says so, and the state says free before the path is
// touched again. A process writes a handful of files at once, far fewer than the slots.
constexpr int kSlots = 32;

struct Slot {
    std::atomic<bool> used{false};
    char path[PATH_MAX];
};

Slot g_slots[kSlots];
std::mutex g_lock; // between threads that note and forget; the handler takes no lock
TempFileObserver g_observer = nullptr;
void* g_context = nullptr;

} // namespace

void NoteTempFile(const std::string& path) {
    if (path.empty() || path.size() >= PATH_MAX)
        return;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        for (Slot& slot : g_slots) {
            if (!slot.used.load(std::memory_order_acquire)) {
                std::memcpy(slot.path, path.c_str(), path.size() + 1);
                slot.used.store(true, std::memory_order_release);
                break;
            }
        }
    }
    if (g_observer != nullptr)
        g_observer(g_context, true, path);
}

void ForgetTempFile(const std::string& path) {
    {
        std::lock_guard<std::mutex> hold(g_lock);
        for (Slot& slot : g_slots) {
            if (slot.used.load(std::memory_order_acquire) && path == slot.path) {
                slot.used.store(false, std::memory_order_release);
                break;
            }
        }
    }
    if (g_observer != nullptr)
        g_observer(g_context, false, path);
}

void RemoveNotedTempFiles() {
    for (Slot& slot : g_slots) {
        if (slot.used.load(std::memory_order_acquire))
            unlink(slot.path);
    }
}

void SetTempFileObserver(TempFileObserver observer, void* context) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_observer = observer;
    g_context = context;
}

} // namespace rastra
