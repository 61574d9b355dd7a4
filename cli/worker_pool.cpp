#include "cli/worker_pool.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace cli {
namespace {

// A worker speaks to the parent in lines on its pipe: "P <permille>" while it runs and
// "E <reason>" when it fails. Its exit status says whether it succeeded.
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

std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

[[noreturn]] void RunWorker(std::size_t index, const TaskFn& task, int fd) {
    std::string failure;
    try {
        failure = task(index, &SendPermille, &fd);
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
    std::string Pending; // text received but not yet a whole line
    std::string Failure;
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

void TakeLines(Worker& w, const TaskProgressFn& progress) {
    std::size_t start = 0;
    for (std::size_t nl; (nl = w.Pending.find('\n', start)) != std::string::npos; start = nl + 1) {
        const std::string line = w.Pending.substr(start, nl - start);
        if (line.rfind("P ", 0) == 0 && progress)
            progress(w.Index, std::atoi(line.c_str() + 2));
        else if (line.rfind("E ", 0) == 0)
            w.Failure = line.substr(2);
    }
    w.Pending.erase(0, start);
}

} // namespace

int ThreadsPerFile(int processors, int jobs, std::size_t files) {
    const std::size_t atOnce =
        std::max<std::size_t>(1, std::min(static_cast<std::size_t>(std::max(jobs, 1)), files));
    return std::max(1,
                    static_cast<int>(static_cast<std::size_t>(std::max(processors, 1)) / atOnce));
}

void RunInWorkers(std::size_t count, int jobs, const TaskFn& task, const FinishedFn& finished,
                  const TaskProgressFn& progress) {
    if (jobs < 1)
        jobs = 1;
    std::vector<Worker> running;
    std::size_t next = 0;

    while (next < count || !running.empty()) {
        while (next < count && static_cast<int>(running.size()) < jobs) {
            int fds[2];
            if (pipe(fds) != 0)
                break;
            std::fflush(nullptr); // or the child would print the parent's buffered text again
            const pid_t pid = fork();
            if (pid < 0) {
                close(fds[0]);
                close(fds[1]);
                break;
            }
            if (pid == 0) {
                close(fds[0]);
                for (const Worker& w : running)
                    close(w.Fd);
                RunWorker(next, task, fds[1]);
            }
            close(fds[1]);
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
            try {
                failure = task(next, nullptr, nullptr);
            } catch (const std::exception& e) {
                failure = std::string("the repair failed: ") + e.what();
            }
            finished(next++, failure);
            continue;
        }

        std::vector<pollfd> polls;
        for (const Worker& w : running)
            polls.push_back({w.Fd, POLLIN, 0});
        if (poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            std::perror("quellmark-cli: poll");
            std::abort();
        }
        for (std::size_t i = polls.size(); i-- > 0;) {
            if (polls[i].revents == 0)
                continue;
            Worker& w = running[i];
            char buffer[4096];
            const ssize_t n = read(w.Fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n > 0) {
                w.Pending.append(buffer, static_cast<std::size_t>(n));
                TakeLines(w, progress);
                continue;
            }
            // End of the pipe: the worker has finished or died.
            close(w.Fd);
            int status = 0;
            while (waitpid(w.Pid, &status, 0) < 0 && errno == EINTR) {
            }
            const std::size_t index = w.Index;
            const std::string failure = DescribeExit(status, w.Failure);
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
            finished(index, failure);
        }
    }
}

} // namespace cli
