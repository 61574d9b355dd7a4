// Runs the repairs of a batch in forked worker processes, a bounded number at a time.
//
// Why processes and not threads: the uniform generator behind the noise is one state per
// process, and a repair's noise must start from --seed whatever else runs. A worker
// process per file gives each repair its own generator (and its own copy of every other
// process-wide state of the libraries), so a file's output is the same for every --jobs
// value without a lock around the render, loading, repairing and saving all run in
// parallel, and a crash while repairing one file is reported for that file while the
// batch goes on.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "cli/repair_file.h"

namespace cli {

// The work of one task, run inside the worker: returns "" on success or the reason of
// the failure; reports its progress and its warnings through the functions and handle it
// is given (the progress function may be null).
using TaskFn = std::function<std::string(std::size_t index, PermilleFn progress, WarningFn warning,
                                         void* handle)>;
// Called in the calling process as each task ends, in the order they end.
using FinishedFn = std::function<void(std::size_t index, const std::string& failure)>;
using TaskProgressFn = std::function<void(std::size_t index, int permille)>;
// Called in the calling process with each warning of a task, in the order they came (one
// line each: line breaks in a warning become spaces).
using TaskWarningFn = std::function<void(std::size_t index, const std::string& warning)>;

// SIGINT, SIGTERM and SIGHUP stop the batch: no new task starts, the workers are told to
// stop (and killed if they have not within a second), and no temporary file of theirs
// stays. Returns that signal's number (the tasks not finished are not reported), else 0.
// A worker that dies (crash, SIGKILL, out of memory) has its temporary files removed and
// its task reported as failed.
int RunInWorkers(std::size_t count, int jobs, const TaskFn& task, const FinishedFn& finished,
                 const TaskProgressFn& progress, const TaskWarningFn& warned);

// The engine threads each file gets by default: the processors shared out evenly among the
// files that run at once (the jobs, or fewer when there are fewer files), at least 1.
int ThreadsPerFile(int processors, int jobs, std::size_t files);

} // namespace cli
