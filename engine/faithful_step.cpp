// The projection runs in bands of MCU rows. Each band is read from the picture as the
// repair left it into float planes of Y, Cb and Cr (libjpeg's conversion), with a margin of whole
// MCUs around it and the picture's edge pixels repeated beyond its borders, as the encoder filled
// its MCUs. Each component's samples are the average of their group of pixels (its sampling); each
// block of samples is transformed, its coefficients clamped to
// [(c - a/2) Q, (c + a/2) Q] around the file's coefficient c with its quantiser Q, and the
// change transformed back and added to every pixel of each sample's group.
//
// With guided chroma, the luma is projected first (the band's margin too), then each
// chroma plane is replaced by a guided filter of itself steered by that luma (a local
// linear fit of chroma on luma, so chroma edges follow the luma's), then projected.
//
// A band reads only the repair's lines (its neighbours' from a copy) and writes only its
// own, and the bands are cut the same way for every thread count, so any number of threads
// gives the same bytes.
#include "engine/faithful_step.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/band_lines.h"
#include "engine/faithful_band.h"
#include "engine/thread_team.h"
#include "imaging/image.h"

namespace JPEG {
namespace {

using faithful::BandScratch;
using faithful::Job;

// Bands of 8 MCU rows: enough rows that the margin costs little, few enough that two
// threads' float planes of a 12-megapixel picture stay near a byte a pixel.
constexpr int kBandMcuRows = 8;

// What the threads' band buffers may take together, per pixel of the picture. While the
// step runs the command line holds the picture, the file's coefficients, the copies of the
// lines near band boundaries and what its allocator keeps: measured on a 12-megapixel photo,
// 4 keeps the whole within the repair's own peak (12.4 bytes a pixel), and each further
// byte a pixel raises it by about one.
constexpr std::size_t kScratchBytesPerPixel = 4;
// Small pictures may use this much whatever their size, so that they keep their threads.
constexpr std::size_t kScratchFloorBytes = std::size_t{16} << 20;

} // namespace

namespace faithful {

void SetHalfWidths(const FaithfulOptions& options, Job& job) {
    const double zero = std::clamp(options.Interval, 0.0, 1.0);
    const double nonZero = std::clamp(
        options.IntervalNonZero < 0 ? options.Interval : options.IntervalNonZero, 0.0, 1.0);
    // A width given, or (negative) the one it stands in for.
    const auto width = [](double given, double otherwise) {
        return given < 0 ? otherwise : std::min(given, 1.0);
    };
    for (int p = 0; p < 3; ++p)
        for (std::size_t k = 0; k < 64; ++k) {
            double toward = nonZero, busyToward = nonZero, away = nonZero;
            if (p == 0) {
                toward = width(options.LumaTowardZero[k], nonZero);
                busyToward = width(options.BusyLumaTowardZero[k], toward);
                away = width(options.LumaAwayFromZero[k], nonZero);
            }
            job.halfZero[p][k] = static_cast<float>(zero / 2.0);
            job.halfToward[p][k] = static_cast<float>(toward / 2.0);
            job.halfBusyToward[p][k] = static_cast<float>(busyToward / 2.0);
            job.halfAway[p][k] = static_cast<float>(away / 2.0);
        }
}

bool ApplyFaithfulStepWith(rastra::Image& picture, const FileCoefficients& file,
                           const FaithfulOptions& options, int threads, int x0, int y0, int x1,
                           int y1, bool portable) {
    if (!picture.IsValid() || file.Components() == 0 || picture.m_nWidth != file.Width() ||
        picture.m_nHeight != file.Height() || picture.m_nSampleType != rastra::st8 ||
        (picture.m_nFormat != rastra::ifRGB && picture.m_nFormat != rastra::ifBGR))
        return false;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, picture.m_nWidth - 1);
    y1 = std::min(y1, picture.m_nHeight - 1);
    if (x0 > x1 || y0 > y1)
        return true;
    const int row0 = y0 / file.McuHeight(), row1 = y1 / file.McuHeight() + 1;
    const int radius = std::clamp(options.GuidedRadius, 0, 16);
    // A guided pixel reads the fit's coefficients of the two nearest chroma rows, each the
    // mean over 2r + 1 rows of fits made over 2r + 1 rows of samples: 3r + 1 samples of up
    // to four pixels, and one pixel for the interpolation. That much in whole MCUs of
    // margin (those beyond the picture repeat its edge), so a band's result does not
    // depend on where the bands are cut.
    int groupX = 1, groupY = 1;
    for (int i = 1; i < file.Components(); ++i) {
        groupX = std::max(groupX, file.Component(i).XGroup);
        groupY = std::max(groupY, file.Component(i).YGroup);
    }
    const int reachX = (3 * radius + 1) * groupX + 1, reachY = (3 * radius + 1) * groupY + 1;
    const int marginColumns = radius == 0 ? 0 : (reachX + file.McuWidth() - 1) / file.McuWidth();
    const int marginRows = radius == 0 ? 0 : (reachY + file.McuHeight() - 1) / file.McuHeight();
    // Bands fixed by the picture alone, so every thread count cuts them alike.
    const int bands = (row1 - row0 + kBandMcuRows - 1) / kBandMcuRows;
    // A band writes only its own lines, but reads those of its neighbours within its
    // margin.
    std::vector<int> boundaries;
    for (int band = 1; band < bands; ++band)
        boundaries.push_back((row0 + band * kBandMcuRows) * file.McuHeight());
    BandLines lines(picture, boundaries, marginRows * file.McuHeight(), 0, picture.m_nHeight - 1);
    Job job{lines.Lines(),
            &picture,
            &file,
            {},
            {},
            {},
            {},
            options.IntervalSmooth < 0
                ? -1.0f
                : static_cast<float>(std::clamp(options.IntervalSmooth, 0.0, 1.0) / 2.0),
            std::clamp(options.BusyCoefficients, 0, 64),
            radius,
            static_cast<float>(std::max(options.GuidedEpsilon, 1e-3)),
            picture.m_nFormat == rastra::ifRGB ? 0 : 2,
            x0 / file.McuWidth(),
            x1 / file.McuWidth() + 1,
            marginColumns,
            marginRows,
            portable};
    SetHalfWidths(options, job);
    int count = threads > 0 ? threads : AvailableProcessors();
    // Each thread holds a band's scratch; on a machine with many processors that would
    // outgrow the picture itself, so the threads are capped by a budget of kScratchBytesPerPixel
    // over the whole picture (kScratchFloorBytes at least), but never below two. The bands do
    // not depend on it.
    {
        const std::size_t perThread =
            BandScratchBytes(file, job, std::min(kBandMcuRows, row1 - row0));
        const std::size_t budget = std::max(
            kScratchFloorBytes, kScratchBytesPerPixel * static_cast<std::size_t>(picture.m_nWidth) *
                                    static_cast<std::size_t>(picture.m_nHeight));
        const std::size_t fits =
            std::max<std::size_t>(2, budget / std::max<std::size_t>(perThread, 1));
        if (static_cast<std::size_t>(count) > fits)
            count = static_cast<int>(fits);
    }
    std::unique_ptr<ThreadTeam> team;
    if (count > 1 && bands > 1)
        team = std::make_unique<ThreadTeam>(std::min(count, bands));
    lines.MakeCopies(team.get());
    // One set of buffers per thread at most: a task takes a free one.
    std::vector<BandScratch> scratch(team ? team->Size() : 1);
    std::vector<char> busy(scratch.size(), 0);
    std::mutex lock;
    // A task takes a run of bands, so that each band but its first is handed the rows it
    // shares with the one before; two runs a thread, for the balance.
    const int run = std::max(1, bands / (4 * (team ? team->Size() : 1)));
    ForEachBand(team.get(), bands, run, [&](int begin, int end) {
        std::size_t mine = 0;
        {
            std::lock_guard<std::mutex> hold(lock);
            while (busy[mine])
                ++mine;
            busy[mine] = 1;
        }
        for (int band = begin; band < end; ++band) {
            const int first = row0 + band * kBandMcuRows;
            ProjectBand(job, first, std::min(row1, first + kBandMcuRows), scratch[mine],
                        band + 1 < end);
        }
        std::lock_guard<std::mutex> hold(lock);
        busy[mine] = 0;
    });
    return true;
}

} // namespace faithful

bool ApplyFaithfulStepRect(rastra::Image& picture, const FileCoefficients& file,
                           const FaithfulOptions& options, int threads, int x0, int y0, int x1,
                           int y1) {
    return faithful::ApplyFaithfulStepWith(picture, file, options, threads, x0, y0, x1, y1, false);
}

bool ApplyFaithfulStep(rastra::Image& picture, const FileCoefficients& file,
                       const FaithfulOptions& options, int threads) {
    return ApplyFaithfulStepRect(picture, file, options, threads, 0, 0, picture.m_nWidth - 1,
                                 picture.m_nHeight - 1);
}

} // namespace JPEG
