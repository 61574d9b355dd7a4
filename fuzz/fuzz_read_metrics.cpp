// Fuzz target: the engine's block statistics read on arbitrary bytes, under a small budget,
// and every lookup of the grid it gives.
#include "engine/jpeg_metrics.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = fuzzinput::Store(data, size);
    rastra::PictureBudget budget;
    budget.MaxRepairBytes = fuzzinput::kMaxPictureBytes;
    JPEG::DJpegMetrics metrics;
    rastra::ReadProblem problem;
    if (!metrics.ReadJpegFile(path, budget, &problem)) {
        // A refusal always has its words.
        if (rastra::DescribeProblem(problem).empty())
            __builtin_trap();
        return 0;
    }
    long long sum = 0;
    for (int r = -1; r <= metrics.HeightInBlocks(); ++r) {
        for (int c = -1; c <= metrics.WidthInBlocks(); ++c) {
            int count = 0;
            sum += metrics.BlockClassAt(c, r, &count) + count;
        }
    }
    return sum < 0 ? 1 : 0;
}
