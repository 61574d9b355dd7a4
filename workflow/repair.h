// Repairing an opened picture: the positions applied, the engine's run over the whole
// picture and the result rendered, with the progress reported as the caller wants it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/stage_context.h"
#include "workflow/positions.h"
#include "workflow/status.h"

namespace rastra {
class Image;
}
namespace JPEG {
class DJpegFixer;
class FileCoefficients;
} // namespace JPEG

namespace workflow {

// Receives the share of the repair done so far, 0..1000, each time it grows.
using PermilleFn = void (*)(void* handle, int permille);

struct RepairSettings {
    // None: the parameters the engine holds (a caller that sized its progress display by
    // ProgressStepCount after applying them).
    std::optional<SliderPositions> Positions;
    // The uniform generator's state before the run; none: as it stands (the desktop
    // program never seeds it).
    std::optional<std::uint32_t> Seed;
    // At most one of the two: the share done in permille, or each of the engine's steps
    // out of its ProgressStepCount. Both are called on the calling thread.
    PermilleFn Permille = nullptr;
    JPEG::ProgressCallback Steps = nullptr;
    void* ProgressHandle = nullptr;
    // Set: the lines render from the bottom up in bands, and BandsDone(top, end) follows as
    // soon as lines top .. end-1 and every line below them are finished, so that a
    // bottom-up file can be written while the rest renders.
    std::function<void(int top, int end)> BandsDone;
    // Set (and holding the file's coefficients): the faithful step follows the render, on
    // the engine's threads; BandsDone then comes once, for the whole picture.
    const JPEG::FileCoefficients* Faithful = nullptr;
};

// Runs the engine over the whole picture and renders every pixel of `result` (the source
// picture itself or a copy of it: the render writes every pixel, so both give the same
// result). Fails with CannotRender. The engine's progress callback is cleared afterwards.
Status Repair(JPEG::DJpegFixer& engine, const RepairSettings& settings, rastra::Image& result);

// The faithful step over a rendered picture of the file, on `threads` threads (0: one per
// processor), as Repair runs it with RepairSettings::Faithful, after the smoothing of the
// flat blocks (JPEG::FlatBlockBlurRadius, JPEG::BlurFlatBlocks): for a caller that lets the
// engine go first. Nothing changes when no coefficients are held; CannotRender when the
// picture is not the file's.
Status MakeFaithful(const JPEG::FileCoefficients& coefficients, rastra::Image& result, int threads);

} // namespace workflow
