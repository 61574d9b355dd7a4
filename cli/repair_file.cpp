#include "cli/repair_file.h"

#include <memory>
#include <new>

#include "cli/bmp_stream.h"
#include "engine/file_coefficients.h"
#include "engine/jpeg_fixer.h"
#include "imagefiles/safe_write.h"
#include "imagefiles/write_failure.h"
#include "imaging/image.h"
#include "workflow/open_picture.h"
#include "workflow/picture_tools.h"
#include "workflow/repair.h"
#include "workflow/save_result.h"

namespace cli {
namespace {

// A part of the file's progress: the permille of one step mapped into [From, To].
struct ProgressShare {
    PermilleFn Outer = nullptr;
    void* Handle = nullptr;
    int From = 0, To = 1000;

    static void Report(void* self, int permille) {
        const auto* share = static_cast<const ProgressShare*>(self);
        if (share->Outer != nullptr)
            share->Outer(share->Handle, share->From + permille * (share->To - share->From) / 1000);
    }
};

// The share of the repair in a file's progress, the rest is the writing: a PNG file's
// compression takes about as long as the repair, the other formats little.
int RepairShare(OutputFormat format, bool streamed) {
    return streamed ? 1000 : format == OutputFormat::Png ? 500 : 900;
}

std::string WriteFailure(const RepairRequest& request) {
    return rastra::DescribeWriteFailure(request.OutputName.empty() ? request.Output
                                                                   : request.OutputName);
}

workflow::FileType FileTypeOf(OutputFormat format) {
    switch (format) {
    case OutputFormat::Bmp:
        return workflow::FileType::Bmp;
    case OutputFormat::Jpg:
        return workflow::FileType::Jpg;
    default:
        return workflow::FileType::Png;
    }
}

// The request's positions, those of the sliders it leaves to the file taken from the
// positions the file's tables suggest.
workflow::SliderPositions WithSuggestions(const RepairRequest& request,
                                          const JPEG::FileCoefficients& coefficients) {
    workflow::SliderPositions p = request.Positions;
    if (request.SuggestedSliders == 0)
        return p;
    const workflow::SliderPositions suggested = workflow::SuggestedPositions(coefficients);
    if (request.SuggestedSliders & kGivenBlotch)
        p.Blotch = suggested.Blotch;
    if (request.SuggestedSliders & kGivenArtifacts)
        p.Artifacts = suggested.Artifacts;
    if (request.SuggestedSliders & kGivenContrast)
        p.Contrast = suggested.Contrast;
    if (request.SuggestedSliders & kGivenCrispness)
        p.Crispness = suggested.Crispness;
    return p;
}

// The engine's part: the file opened into the engine, the repair, and the result rendered
// over the picture itself. The result window of the desktop program starts as a copy of the
// source and the render writes every one of its pixels, so rendering over the source gives
// the same picture without holding a second one; the engine is gone before the picture is
// saved, so at most the picture, the engine's planes and its scratch plane are held at once.
// With a stream, each finished band of lines is written while the next ones render. A
// damaged file is repaired as far as it decoded; `damage` then says what was wrong. The
// faithful step comes after, once the engine's planes are gone (see Repair); `coefficients`
// receives what it and the suggested positions need.
std::string OpenAndRepair(const RepairRequest& request, rastra::GDIImage& picture,
                          workflow::Metadata& metadata, JPEG::FileCoefficients& coefficients,
                          std::string& damage, PermilleFn progress, void* handle) {
    JPEG::DJpegFixer fixer;
    fixer.SetThreads(request.Threads);
    // Read as JPEG whatever the name says: the engine only repairs JPEG files, and a photo
    // named "IMG_1.JPG~" or without extension deserves the same treatment. Only the resize
    // needs the working layout: the median treats the three channels alike and its windows
    // are symmetric top to bottom, so it gives the same picture in the decoder's layout and
    // spares the two conversions of every pixel.
    workflow::OpenOptions open;
    open.Format = rastra::ffJPEG;
    open.WorkingLayout = request.Tools.Resize();
    open.Budget = request.Budget;
    if (request.Faithful || request.SuggestedSliders != 0)
        open.Coefficients = &coefficients;
    const workflow::Status opened =
        workflow::OpenForRepair(request.Input, open, fixer, picture, metadata);
    if (!opened)
        return opened.Text();
    damage = opened.Text();

    workflow::RepairSettings settings;
    settings.Positions = WithSuggestions(request, coefficients);
    settings.Seed = request.Seed;
    // The bar counts the writing too: the repair fills only its share of it.
    const bool streamed = request.Format == OutputFormat::Bmp && !request.Tools.Any();
    ProgressShare repairing{progress, handle, 0, RepairShare(request.Format, streamed)};
    settings.Permille = &ProgressShare::Report;
    settings.ProgressHandle = &repairing;

    // A BMP file with no picture tool after the repair is written while the picture renders.
    if (request.Format != OutputFormat::Bmp || request.Tools.Any() || request.Faithful)
        return workflow::Repair(fixer, settings, picture).Text();
    BmpStream stream(request.Output, request.Replace);
    if (!stream.Begin(picture))
        return WriteFailure(request);
    settings.BandsDone = [&](int top, int end) { stream.WriteLines(picture, top, end); };
    if (const workflow::Status repaired = workflow::Repair(fixer, settings, picture); !repaired)
        return repaired.Text();
    return stream.Finish() ? std::string() : WriteFailure(request);
}

std::string Repair(const RepairRequest& request, PermilleFn progress, void* handle,
                   WarningFn warning) {
    rastra::GDIImage picture;
    workflow::Metadata metadata;
    JPEG::FileCoefficients coefficients;
    std::string damage;
    if (std::string failure =
            OpenAndRepair(request, picture, metadata, coefficients, damage, progress, handle);
        !failure.empty())
        return failure;
    // A damaged file is saved, but reported: the lines after the damage are guesses of the
    // decoder's.
    if (request.Format == OutputFormat::Bmp && !request.Tools.Any() && !request.Faithful)
        return damage; // written while it rendered

    // With the engine gone only the picture and the coefficients are held while the step
    // runs.
    if (request.Faithful) {
        if (const workflow::Status faithful =
                workflow::MakeFaithful(coefficients, picture, request.Threads);
            !faithful)
            return faithful.Text();
    }
    if (request.Format == OutputFormat::Bmp && !request.Tools.Any()) {
        BmpStream stream(request.Output, request.Replace);
        if (!stream.Begin(picture))
            return WriteFailure(request);
        stream.WriteLines(picture, 0, picture.m_nHeight);
        return stream.Finish() ? damage : WriteFailure(request);
    }

    if (const workflow::Status tools =
            workflow::ApplyPictureTools(request.Tools, picture, request.Threads);
        !tools)
        return tools.Text();

    workflow::SaveOptions save;
    save.Format = FileTypeOf(request.Format);
    save.Quality = request.Quality;
    save.KeepExif = request.KeepExif;
    save.Replace = request.Replace;
    save.Threads = request.Threads;
    save.PngCompression = request.PngCompression;
    save.Metadata = request.Strip ? workflow::Carried::Nothing : workflow::Carried::Everything;
    save.Resized = request.Tools.ResizeWidth > 0 && request.Tools.ResizeHeight > 0;
    save.GreyStaysGrey = true;
    std::vector<std::string> leftOut;
    save.LeftOut = &leftOut;
    ProgressShare writing{progress, handle, RepairShare(request.Format, false), 1000};
    save.Progress = &ProgressShare::Report;
    save.ProgressHandle = &writing;
    // The batch needs the result no more: it is converted for its format in place.
    if (const workflow::Status saved =
            workflow::SaveInPlace(request.Output, picture, metadata, save);
        !saved)
        return saved.Why == workflow::Reason::CannotWrite ? WriteFailure(request) : saved.Text();
    ProgressShare::Report(&writing, 1000);
    // A malformed block never stops the repair: the file goes without it, and says so.
    if (warning != nullptr)
        for (const std::string& block : leftOut)
            warning(handle, "warning: malformed " + block + " left out");
    return damage;
}

} // namespace

std::string RepairFile(const RepairRequest& request, PermilleFn progress, void* handle,
                       WarningFn warning) {
    try {
        return Repair(request, progress, handle, warning);
    } catch (const std::bad_alloc&) {
        return workflow::Describe(workflow::Reason::OutOfMemory);
    }
}

} // namespace cli
