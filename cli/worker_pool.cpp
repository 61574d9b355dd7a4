#include "cli/worker_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "imagefiles/temp_files.h"

namespace cli {
namespace {

// A worker speaks to the parent on its pipe: "P <permille>\n" while it runs, "W <warning>\n"
// for each warning, "E <reason>\n" when it fails, and "T <length> <path>\n" /
// "U <length> <path>\n" when it creates or is done with a temporary file (the length, so
// that any byte may stand in a path). Its exit status says whether it succeeded.
void WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void SendPermille(void* handle, int permille) {
    WriteAll(*static_cast<int*>(handle), "P " + std::to_string(permille) + "\n");
}

void SendTempFile(void* handle, bool created, const std::string& path) {
    WriteAll(*static_cast<int*>(handle),
             std::string(created ? "T " : "U ") + std::to_string(path.size()) + " " + path + "\n");
}

std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

void SendWarning(void* handle, const std::string& warning) {
    WriteAll(*static_cast<int*>(handle), "W " + OneLine(warning) + "\n");
}

// A task run in the parent itself warns straight through the caller's function.
struct InParent {
    const TaskWarningFn* Warned;
    std::size_t Index;

    static void Warn(void* self, const std::string& warning) {
        const auto* task = static_cast<const InParent*>(self);
        if (*task->Warned)
            (*task->Warned)(task->Index, OneLine(warning));
    }
};

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The parent's handler only wakes its loop through this pipe; while the parent runs a task
// itself (no worker could be started) it does what a worker's handler does.
int g_wakeWrite = -1;
volatile std::sig_atomic_t g_taskInParent = 0;

// A worker's handler: nothing half-written stays, and the worker ends by the same signal.
void StopWorker(int signal) {
    rastra::RemoveNotedTempFiles();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void WakeParent(int signal) {
    if (g_taskInParent)
        StopWorker(signal);
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (write(g_wakeWrite, &byte, 1) < 0) {
        // The pipe is full: a signal is already waiting to be seen.
    }
    errno = saved;
}

void Handle(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int s : kStopSignals)
        sigaction(s, &action, nullptr);
}

sigset_t StopSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kStopSignals)
        sigaddset(&set, s);
    return set;
}

[[noreturn]] void RunWorker(std::size_t index, const TaskFn& task, int fd) {
    Handle(StopWorker);
    rastra::SetTempFileObserver(&SendTempFile, &fd);
    const sigset_t stops = StopSet();
    sigprocmask(SIG_UNBLOCK, &stops, nullptr);
    std::string failure;
    try {
        failure = task(index, &SendPermille, &SendWarning, &fd);
    } catch (const std::exception& e) {
        failure = std::string("the repair failed: ") + e.what();
    } catch (...) {
        failure = "the repair failed";
    }
    if (!failure.empty())
        WriteAll(fd, "E " + OneLine(failure) + "\n");
    close(fd);
    // _exit: the parent's buffered output and exit handlers belong to the parent.
    _exit(failure.empty() ? 0 : 1);
}

struct Worker {
    pid_t Pid = -1;
    int Fd = -1;
    std::size_t Index = 0;
    std::string Pending; // text received but not yet a whole message
    std::string Failure;
    std::set<std::string> TempFiles; // created and not yet done with
};

std::string DescribeExit(int status, const std::string& reported) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    if (!reported.empty())
        return reported;
    if (WIFSIGNALED(status))
        return std::string("the repair stopped unexpectedly (") + strsignal(WTERMSIG(status)) + ")";
    return "the repair stopped unexpectedly";
}

// What the parent does with a worker's messages.
struct Listeners {
    const TaskProgressFn& Progress;
    const TaskWarningFn& Warned;
};

void TakeMessages(Worker& w, const Listeners& to) {
    std::size_t start = 0;
    for (;;) {
        const std::string& p = w.Pending;
        if (start + 2 > p.size())
            break;
        const char kind = p[start];
        if (kind == 'T' || kind == 'U') {
            const std::size_t space = p.find(' ', start + 2);
            if (space == std::string::npos)
                break;
            const std::size_t length = std::strtoul(p.c_str() + start + 2, nullptr, 10);
            if (space + 1 + length + 1 > p.size())
                break;
            const std::string path = p.substr(space + 1, length);
            if (kind == 'T')
                w.TempFiles.insert(path);
            else
                w.TempFiles.erase(path);
            start = space + 1 + length + 1;
            continue;
        }
        const std::size_t nl = p.find('\n', start);
        if (nl == std::string::npos)
            break;
        const std::string line = p.substr(start, nl - start);
        if (line.rfind("P ", 0) == 0 && to.Progress)
            to.Progress(w.Index, std::atoi(line.c_str() + 2));
        else if (line.rfind("W ", 0) == 0 && to.Warned)
            to.Warned(w.Index, line.substr(2));
        else if (line.rfind("E ", 0) == 0)
            w.Failure = line.substr(2);
        start = nl + 1;
    }
    w.Pending.erase(0, start);
}

// A worker that ended in any way leaves no temporary file behind: one that crashed, was
// killed or was stopped could not remove its own.
void Reap(Worker& w, int& status) {
    close(w.Fd);
    while (waitpid(w.Pid, &status, 0) < 0 && errno == EINTR) {
    }
    for (const std::string& path : w.TempFiles)
        unlink(path.c_str());
    w.TempFiles.clear();
}

long long NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Drains what a worker wrote; true at the end of its pipe.
bool ReadWorker(Worker& w, const Listeners& to) {
    char buffer[4096];
    const ssize_t n = read(w.Fd, buffer, sizeof buffer);
    if (n < 0)
        return errno != EINTR && errno != EAGAIN;
    if (n == 0)
        return true;
    w.Pending.append(buffer, static_cast<std::size_t>(n));
    TakeMessages(w, to);
    return false;
}

// Tells every worker to stop and waits for them, at most kGraceMs before they are killed;
// each one's temporary files are removed.
constexpr int kGraceMs = 700;

void StopAll(std::vector<Worker>& running, const Listeners& to) {
    for (const Worker& w : running)
        kill(w.Pid, SIGTERM);
    const long long deadline = NowMs() + kGraceMs;
    while (!running.empty()) {
        const long long left = deadline - NowMs();
        if (left <= 0) {
            for (const Worker& w : running)
                kill(w.Pid, SIGKILL);
        }
        std::vector<pollfd> polls;
        for (const Worker& w : running)
            polls.push_back({w.Fd, POLLIN, 0});
        if (poll(polls.data(), polls.size(), static_cast<int>(std::max(left, 50LL))) < 0 &&
            errno != EINTR)
            break;
        for (std::size_t i = polls.size(); i-- > 0;) {
            if (polls[i].revents == 0 || !ReadWorker(running[i], to))
                continue;
            int status = 0;
            Reap(running[i], status);
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

} // namespace

int ThreadsPerFile(int processors, int jobs, std::size_t files) {
    const std::size_t atOnce =
        std::max<std::size_t>(1, std::min(static_cast<std::size_t>(std::max(jobs, 1)), files));
    return std::max(1,
                    static_cast<int>(static_cast<std::size_t>(std::max(processors, 1)) / atOnce));
}

int RunInWorkers(std::size_t count, int jobs, const TaskFn& task, const FinishedFn& finished,
                 const TaskProgressFn& progress, const TaskWarningFn& warned) {
    const Listeners to{progress, warned};
    if (jobs < 1)
        jobs = 1;
    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("quellmark-cli: pipe");
        std::abort();
    }
    g_wakeWrite = wake[1];
    Handle(WakeParent);
    const sigset_t stops = StopSet();

    std::vector<Worker> running;
    std::size_t next = 0;
    int stoppedBy = 0;

    while (stoppedBy == 0 && (next < count || !running.empty())) {
        while (next < count && static_cast<int>(running.size()) < jobs) {
            int fds[2];
            if (pipe2(fds, O_CLOEXEC) != 0)
                break;
            std::fflush(nullptr); // or the child would print the parent's buffered text again
            // Blocked across the fork, so the child is never stopped by the parent's handler
            // before its own is in place.
            sigset_t before;
            sigprocmask(SIG_BLOCK, &stops, &before);
            const pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                close(wake[0]);
                close(wake[1]);
                for (const Worker& w : running)
                    close(w.Fd);
                RunWorker(next, task, fds[1]);
            }
            sigprocmask(SIG_SETMASK, &before, nullptr);
            close(fds[1]);
            if (pid < 0) {
                close(fds[0]);
                break;
            }
            Worker w;
            w.Pid = pid;
            w.Fd = fds[0];
            w.Index = next++;
            running.push_back(std::move(w));
        }
        if (running.empty()) {
            // Not even one worker could be started (no processes or descriptors left):
            // do this task here rather than give up on it.
            std::string failure;
            g_taskInParent = 1;
            try {
                InParent here{&warned, next};
                failure = task(next, nullptr, &InParent::Warn, &here);
            } catch (const std::exception& e) {
                failure = std::string("the repair failed: ") + e.what();
            }
            g_taskInParent = 0;
            finished(next++, failure);
            continue;
        }

        std::vector<pollfd> polls;
        for (const Worker& w : running)
            polls.push_back({w.Fd, POLLIN, 0});
        polls.push_back({wake[0], POLLIN, 0});
        if (poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            std::perror("quellmark-cli: poll");
            std::abort();
        }
        if (polls.back().revents != 0) {
            unsigned char signal = 0;
            if (read(wake[0], &signal, 1) == 1)
                stoppedBy = signal;
            continue;
        }
        for (std::size_t i = running.size(); i-- > 0;) {
            if (polls[i].revents == 0 || !ReadWorker(running[i], to))
                continue;
            // End of the pipe: the worker has finished or died.
            Worker& w = running[i];
            int status = 0;
            Reap(w, status);
            const std::size_t index = w.Index;
            const std::string failure = DescribeExit(status, w.Failure);
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
            finished(index, failure);
        }
    }
    if (stoppedBy != 0)
        StopAll(running, to);
    Handle(SIG_DFL);
    g_wakeWrite = -1;
    close(wake[0]);
    close(wake[1]);
    return stoppedBy;
}

} // namespace cli
