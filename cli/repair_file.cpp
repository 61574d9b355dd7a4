#include "cli/repair_file.h"

#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "cli/bmp_stream.h"
#include "cli/image_tools.h"
#include "engine/gaussian_noise.h"
#include "engine/jpeg_fixer.h"
#include "engine/jpeg_metrics.h"
#include "engine/parameters.h"
#include "imagefiles/image_loader.h"
#include "imaging/image.h"

namespace cli {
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

// The save command works on an RGB copy of the result picture; the batch needs the result
// no more, so it converts the picture itself and saves the same bytes with no copy.
bool SaveResult(const RepairRequest& request, rastra::GDIImage& result,
                const rastra::ByteBuffer& exif) {
    if (!result.IsValid())
        return false;
    rastra::SimpleImageLoader loader;
    // A BMP file holds B, G, R rows bottom-up whatever the picture's layout: the picture is
    // written as it is.
    if (request.Format == OutputFormat::Bmp)
        return loader.Save(request.Output, result, rastra::ffBMP, 100, false);
    if (!result.ConvertFormat(rastra::ifRGB))
        return false;
    switch (request.Format) {
    case OutputFormat::Jpg:
        loader.SetApp1(exif);
        return loader.Save(request.Output, result, rastra::ffJPEG, request.Quality,
                           request.KeepExif && !exif.empty());
    default:
        if (!result.ChangeOrientation(rastra::orBottomUp))
            return false;
        return loader.Save(request.Output, result, rastra::ffPNG, 100, false);
    }
}

// The engine's part: planes from the picture, the repair, and the result rendered over the
// picture itself. The result window of the desktop program starts as a copy of the source
// and the render writes every one of its pixels, so rendering over the source gives the
// same picture without holding a second one; the engine is gone before the picture is
// saved, so at most the picture, the engine's planes and its scratch plane are held at once.
// With a stream, the render goes from the bottom line up and each finished band of lines is
// written to the stream while the next ones render.
std::string RepairPicture(const RepairRequest& request, rastra::GDIImage& picture,
                          JPEG::DJpegMetrics metrics, const rastra::ReadProblem& statistics,
                          BmpStream* stream, PermilleFn progress, void* handle) {
    JPEG::DJpegFixer fixer;
    fixer.SetThreads(request.Threads);
    fixer.SetBudget(request.Budget);
    if (!fixer.LoadPicture(picture, std::move(metrics))) {
        const rastra::ReadProblem& why =
            fixer.LoadProblem().Refused() ? fixer.LoadProblem() : statistics;
        return why.Refused() ? rastra::DescribeProblem(why) : "cannot read the block statistics";
    }

    const SliderPositions& p = request.Positions;
    fixer.SetParameters(
        JPEG::ParametersFromSliders(p.Blotch, p.Artifacts, p.Contrast, p.Crispness));
    StepCounter counter;
    counter.Report = progress;
    counter.Handle = handle;
    counter.Total = fixer.ProgressStepCount() > 0 ? fixer.ProgressStepCount() : 1;
    fixer.SetProgress(&StepCounter::Step, &counter);

    Randomizer::SetUniformState(request.Seed);
    fixer.ProcessAll();
    if (stream == nullptr) {
        if (!fixer.RenderAll(&picture))
            return "cannot render the repaired picture";
        return {};
    }
    if (!stream->Begin(picture))
        return "cannot write " + request.Output;
    if (!fixer.RenderAllBottomUp(&picture,
                                 [&](int top, int end) { stream->WriteLines(picture, top, end); }))
        return "cannot render the repaired picture";
    return {};
}

// Decodes the file and, with more than one thread, reads its block statistics alongside:
// both read the same file, and neither needs the other.
// Both read under the request's budget, so a file claiming a giant picture is refused by
// each before either allocates its size.
bool DecodeWithStatistics(const RepairRequest& request, rastra::SimpleImageLoader& loader,
                          rastra::GDIImage& picture, JPEG::DJpegMetrics& metrics,
                          rastra::ReadProblem& statistics) {
    bool decoded = false;
    loader.SetBudget(request.Budget);
    auto decode = [&] { decoded = loader.Load(request.Input, picture, rastra::ffJPEG, true); };
    auto readStatistics = [&] {
        try {
            if (!metrics.ReadJpegFile(request.Input, request.Budget, &statistics))
                metrics = JPEG::DJpegMetrics();
        } catch (const std::bad_alloc&) {
            metrics = JPEG::DJpegMetrics();
            statistics.Kind = rastra::ReadFailure::OutOfMemory;
        }
    };
    std::thread reader;
    if (request.Threads > 1) {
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

std::string Repair(const RepairRequest& request, PermilleFn progress, void* handle) {
    // Read as JPEG whatever the name says: the engine only repairs JPEG files, and a
    // photo named "IMG_1.JPG~" or without extension deserves the same treatment.
    rastra::SimpleImageLoader loader;
    rastra::GDIImage picture;
    JPEG::DJpegMetrics metrics;
    rastra::ReadProblem statistics;
    if (!DecodeWithStatistics(request, loader, picture, metrics, statistics)) {
        const rastra::ReadProblem& why = loader.LastProblem();
        return why.Refused() ? rastra::DescribeProblem(why) : "not a JPEG file";
    }
    // Repaired as far as it decoded and saved, but reported: the lines after the damage
    // are guesses of the decoder's.
    const rastra::ReadProblem damage = loader.LastProblem();
    rastra::ByteBuffer exif;
    loader.GetApp1(exif);

    // The desktop program turns the picture into its working layout (top-down rows, bytes
    // B, G, R) before the engine sees it. The engine reads and renders either layout to the
    // same pixels, and the savers write a picture's pixels whatever its layout, so the
    // conversion is only needed for the picture tools, which work on the working layout.
    const bool tools = request.Tools.MedianRadius > 0 ||
                       (request.Tools.ResizeWidth > 0 && request.Tools.ResizeHeight > 0);
    if (tools &&
        (!picture.ChangeOrientation(rastra::orTopDown) || !picture.ConvertFormat(rastra::ifBGR)))
        return "cannot convert the picture to the working layout";

    // A BMP file with no picture tool after the repair is written while the picture renders.
    std::unique_ptr<BmpStream> stream;
    if (request.Format == OutputFormat::Bmp && !tools)
        stream = std::make_unique<BmpStream>(request.Output);
    if (std::string failure = RepairPicture(request, picture, std::move(metrics), statistics,
                                            stream.get(), progress, handle);
        !failure.empty())
        return failure;
    if (stream)
        return stream->Finish() ? rastra::DescribeProblem(damage)
                                : "cannot write " + request.Output;

    if (std::string failure = ApplyImageTools(request.Tools, picture, request.Threads);
        !failure.empty())
        return failure;

    if (!SaveResult(request, picture, exif))
        return "cannot write " + request.Output;
    return rastra::DescribeProblem(damage);
}

} // namespace

std::string RepairFile(const RepairRequest& request, PermilleFn progress, void* handle) {
    try {
        return Repair(request, progress, handle);
    } catch (const std::bad_alloc&) {
        return "not enough memory to repair this picture";
    }
}

} // namespace cli
