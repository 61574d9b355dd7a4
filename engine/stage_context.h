#pragma once

#include "engine/jpeg_metrics.h"
#include "engine/thread_team.h"

// What every repair stage is given besides its planes: the padded plane size, the block
// statistics, the progress callback and the threads it may share its work with.

namespace JPEG {

// Called synchronously on the calling thread with the installed handle and a positive step.
using ProgressCallback = void (*)(void* handle, int step);

struct StageContext {
    int PaddedWidth = 0;
    int PaddedHeight = 0;
    const DJpegMetrics* Metrics = nullptr;
    ProgressCallback Callback = nullptr;
    void* Handle = nullptr;
    ThreadTeam* Team = nullptr; // null: everything on the calling thread

    BlockTypeEnum BlockClassAt(int column, int row, int* count = nullptr) const {
        if (Metrics == nullptr) {
            if (count != nullptr)
                *count = 0;
            return Outside;
        }
        return Metrics->BlockClassAt(column, row, count);
    }
    void ReportProgress(int step) const {
        if (Callback != nullptr)
            Callback(Handle, step);
    }
};

} // namespace JPEG
