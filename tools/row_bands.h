// Shares the rows of a picture tool among threads. The tools run inside one call of the
// desktop program's handlers, so whatever they report (progress) is reported on the
// calling thread, in row order, while the other threads keep working.
#pragma once

#include <functional>

namespace tools {

// The processors this process may run on (its CPU affinity), at least 1.
int AvailableProcessors();

// The threads a tool uses for `requested` (0: one per available processor), never more
// than there are bands of `band` rows in `rows`, and at least 1.
int ToolThreads(int requested, int rows, int band);

// Runs work(begin, end) for the bands [0, band), [band, 2 band) ... of `rows` rows on
// `threads` threads, the calling one included. finished(begin, end) runs on the calling
// thread for each band in order, once that band and all before it are done. A system
// that refuses threads gets fewer of them; the work is the same. `work` must not throw.
void ForEachRowBand(int rows, int band, int threads, const std::function<void(int, int)>& work,
                    const std::function<void(int, int)>& finished = {});

} // namespace tools
