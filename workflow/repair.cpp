#include "workflow/repair.h"

#include "engine/faithful_step.h"
#include "engine/file_coefficients.h"
#include "engine/flat_block_blur.h"
#include "engine/gaussian_noise.h"
#include "engine/jpeg_fixer.h"
#include "engine/suggested_faithful.h"

namespace workflow {
namespace {

// Turns the engine's steps into a share of the whole run, reporting only when it grows,
// so that a slow reader of the progress never sees thousands of tiny updates.
struct StepCounter {
    PermilleFn Report = nullptr;
    void* Handle = nullptr;
    long long Total = 1;
    long long Done = 0;
    int Shown = -1;

    static void Step(void* self, int step) {
        auto* c = static_cast<StepCounter*>(self);
        c->Done += step;
        const long long permille = c->Done >= c->Total ? 1000 : c->Done * 1000 / c->Total;
        if (permille > c->Shown && c->Report != nullptr) {
            c->Shown = static_cast<int>(permille);
            c->Report(c->Handle, c->Shown);
        }
    }
};

// The callback holds the caller's handle only for the length of one repair.
class ProgressScope {
public:
    ProgressScope(JPEG::DJpegFixer& engine, JPEG::ProgressCallback callback, void* handle)
        : m_engine(engine) {
        m_engine.SetProgress(callback, handle);
    }
    ~ProgressScope() { m_engine.SetProgress(nullptr, nullptr); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    JPEG::DJpegFixer& m_engine;
};

} // namespace

Status Repair(JPEG::DJpegFixer& engine, const RepairSettings& settings, rastra::Image& result) {
    if (settings.Positions)
        ApplyPositions(engine, *settings.Positions);

    StepCounter counter;
    JPEG::ProgressCallback callback = settings.Steps;
    void* handle = settings.ProgressHandle;
    if (settings.Permille != nullptr) {
        counter.Report = settings.Permille;
        counter.Handle = settings.ProgressHandle;
        counter.Total = engine.ProgressStepCount() > 0 ? engine.ProgressStepCount() : 1;
        callback = &StepCounter::Step;
        handle = &counter;
    }
    const ProgressScope progress(engine, callback, handle);

    if (settings.Seed)
        Randomizer::SetUniformState(*settings.Seed);
    engine.ProcessAll();
    const bool faithful = settings.Faithful != nullptr && settings.Faithful->Components() > 0;
    if (!faithful) {
        const bool rendered = settings.BandsDone
                                  ? engine.RenderAllBottomUp(&result, settings.BandsDone)
                                  : engine.RenderAll(&result);
        return rendered ? Status{} : Fail(Reason::CannotRender);
    }
    // The step needs the whole rendered picture: the bands are told of at the end.
    if (!engine.RenderAll(&result))
        return Fail(Reason::CannotRender);
    if (const Status made = MakeFaithful(*settings.Faithful, result, engine.Threads()); !made)
        return made;
    if (settings.BandsDone)
        settings.BandsDone(0, result.m_nHeight);
    return Status{};
}

Status MakeFaithful(const JPEG::FileCoefficients& coefficients, rastra::Image& result,
                    int threads) {
    if (coefficients.Components() == 0)
        return Status{};
    if (const int radius = JPEG::FlatBlockBlurRadius(coefficients); radius > 0)
        JPEG::BlurFlatBlocks(result, coefficients, radius, threads);
    return JPEG::ApplyFaithfulStep(result, coefficients, JPEG::SuggestFaithfulOptions(coefficients),
                                   threads)
               ? Status{}
               : Fail(Reason::CannotRender);
}

} // namespace workflow
