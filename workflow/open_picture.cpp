#include "workflow/open_picture.h"

#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/file_coefficients.h"
#include "engine/jpeg_fixer.h"
#include "engine/jpeg_metrics.h"

namespace workflow {
namespace {

// Decodes the file and reads its block statistics beside it; a failed read leaves the
// statistics empty, which the engine then refuses, and says why in `statistics`. Both read
// under the budget, so a file claiming a giant picture is refused by each before either
// allocates its size.
bool DecodeWithStatistics(const std::string& file, const OpenOptions& options, bool secondThread,
                          rastra::SimpleImageLoader& loader, rastra::GDIImage& picture,
                          JPEG::DJpegMetrics& metrics, rastra::ReadProblem& statistics) {
    bool decoded = false;
    auto decode = [&] { decoded = loader.Load(file, picture, options.Format, true); };
    auto readStatistics = [&] {
        try {
            if (!metrics.ReadJpegFile(file, options.Budget, &statistics, options.Coefficients))
                metrics = JPEG::DJpegMetrics();
        } catch (const std::bad_alloc&) {
            metrics = JPEG::DJpegMetrics();
            statistics.Kind = rastra::ReadFailure::OutOfMemory;
        }
    };
    std::thread reader;
    if (secondThread) {
        try {
            reader = std::thread(readStatistics);
        } catch (const std::system_error&) {
        }
    }
    try {
        decode();
    } catch (...) {
        if (reader.joinable())
            reader.join();
        throw;
    }
    if (reader.joinable())
        reader.join();
    else if (decoded)
        readStatistics();
    return decoded;
}

} // namespace

Status OpenForRepair(const std::string& file, const OpenOptions& options, JPEG::DJpegFixer& engine,
                     rastra::GDIImage& picture, Metadata& metadata) {
    rastra::SimpleImageLoader loader;
    loader.SetBudget(options.Budget);
    JPEG::DJpegMetrics metrics;
    rastra::ReadProblem statistics;
    const bool beside =
        options.Statistics == StatisticsRead::BesideDecoding || options.Coefficients != nullptr;
    if (options.Coefficients != nullptr)
        options.Coefficients->Clear();
    const bool decoded = beside ? DecodeWithStatistics(file, options, engine.Threads() > 1, loader,
                                                       picture, metrics, statistics)
                                : loader.Load(file, picture, options.Format, true);
    if (!decoded) {
        Status refused = Fail(Reason::Unreadable);
        refused.Problem = loader.LastProblem();
        return refused;
    }

    if (options.WorkingLayout &&
        (!picture.ChangeOrientation(rastra::orTopDown) || !picture.ConvertFormat(rastra::ifBGR) ||
         picture.m_nFormat != rastra::ifBGR))
        return Fail(Reason::WorkingLayout);

    engine.SetBudget(options.Budget);
    const bool loaded = beside ? engine.LoadPicture(picture, std::move(metrics))
                               : engine.LoadPicture(picture, file);
    if (!loaded) {
        // The engine's own refusal (a picture over the budget) comes first; beside the
        // decoding, the statistics' reader knows why they are missing.
        Status refused = Fail(Reason::NoStatistics);
        refused.Problem =
            engine.LoadProblem().Refused() || !beside ? engine.LoadProblem() : statistics;
        return refused;
    }
    Metadata opened;
    loader.GetApp1(opened.App1);
    opened.Source = loader.Metadata();
    metadata = std::move(opened);
    // Repaired as far as it decoded, but reported: the lines after the damage are guesses
    // of the decoder's.
    Status done;
    done.Problem = loader.LastProblem();
    return done;
}

} // namespace workflow
