// The engine pipeline: padded planes, the three stages per plane in the order Cb, Cr, Y,
// and rendering with noise and contrast. Every run restarts from the source planes.
//
// Where the work is spread over threads, every output value is still computed the way the
// plain loop computes it; only the order in which rows are visited changes, and the
// progress steps are reported on the calling thread in their plain order. A run restores
// only the area of the work planes the previous run wrote, and fills the scratch plane only
// where the stages read it, so a small preview costs in proportion to its rectangle.
#include "engine/jpeg_fixer.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/colour_conversion.h"
#include "engine/deblock_edges.h"
#include "engine/gaussian_noise.h"
#include "engine/plane_builder.h"
#include "engine/plane_memory.h"
#include "engine/render_rows.h"
#include "engine/selective_smooth.h"
#include "engine/smooth_blocks.h"
#include "imaging/image.h"
#include "tools/func_timing.h"

namespace JPEG {

namespace {

double Clamp(double x, double lo, double hi) {
    if (!(x >= lo)) // a NaN yields lo
        return lo;
    if (x > hi)
        return hi;
    return x;
}

// The engine reads and writes pictures of 3 bytes per pixel, in either byte order.
bool HasEngineLayout(const rastra::Image& picture) {
    return picture.IsValid() && picture.m_ppRows != nullptr && picture.m_nWidth >= 1 &&
           picture.m_nHeight >= 1 && picture.m_nSampleType == rastra::st8 &&
           (picture.m_nFormat == rastra::ifBGR || picture.m_nFormat == rastra::ifRGB);
}

long long RoundDown8(long long v) {
    return v >= 0 ? v / 8 * 8 : -((-v + 7) / 8 * 8);
}
long long RoundUp8(long long v) {
    return -RoundDown8(-v);
}

constexpr int kTimingParts = 15;
constexpr int kCopyBandRows = 64;
constexpr int kRenderBandRows = 16;

// Copies the area from one plane to another, in bands of rows.
void CopyArea(ThreadTeam* team, const unsigned char* from, unsigned char* to, long long W, int x0,
              int y0, int x1, int y1) {
    if (x1 <= x0 || y1 <= y0)
        return;
    ForEachBand(team, y1 - y0, kCopyBandRows, [&](int first, int last) {
        for (int y = y0 + first; y < y0 + last; ++y)
            std::memcpy(to + y * W + x0, from + y * W + x0, static_cast<std::size_t>(x1 - x0));
    });
}

} // namespace

DJpegFixer::DJpegFixer() : m_pTiming(std::make_unique<CFuncTiming>(kTimingParts)) {
    m_pTiming->ResetCounters();
}

DJpegFixer::~DJpegFixer() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    const std::string path = FuncTimingPlatformPath(FuncTimingReportName(utc.tm_hour, utc.tm_min));
    if (!path.empty())
        m_pTiming->WriteReport(path);
}

void DJpegFixer::SetParameters(double rawBlotch, double rawArtifact, double rawBlockSmoothing,
                               double rawContrast, double rawAmplitude, double rawProbability) {
    ArtifactThreshold = Clamp(rawArtifact, 0.0, 1.0) * 255.0;
    DeblockStrength = Clamp(rawBlotch, 0.0, 1.0) * 128.0;
    BlockSmoothStrength = Clamp(rawBlockSmoothing, 0.0, 1.0) * 64.0;
    ContrastFactor = rawContrast >= 1.0 ? rawContrast : 1.0;
    NoiseAmplitude = Clamp(rawAmplitude, 0.0, 20.0);
    NoiseProbability = Clamp(rawProbability, 0.0, 1.0);
}

void DJpegFixer::SetParameters(const RawParameters& raw) {
    SetParameters(raw.Blotch, raw.Artifact, raw.BlockSmoothing, raw.Contrast, raw.Amplitude,
                  raw.Probability);
}

bool DJpegFixer::LoadPicture(rastra::Image& picture, const std::string& fileName) {
    return Load(picture, &fileName, DJpegMetrics());
}

bool DJpegFixer::LoadPicture(rastra::Image& picture, DJpegMetrics metrics) {
    return Load(picture, nullptr, std::move(metrics));
}

bool DJpegFixer::Load(rastra::Image& picture, const std::string* fileName, DJpegMetrics metrics) {
    m_LoadProblem = rastra::ReadProblem();
    // The picture is whole: every band is ready at once. The statistics, when they are
    // still to be read, are read on one thread while the others convert bands of rows.
    PlaneBuilder planes(m_Budget, false, nullptr);
    planes.Started(picture);
    if (planes.Refused()) {
        m_LoadProblem = planes.Problem();
        return false;
    }
    planes.LinesDone(picture.m_nHeight);
    planes.Ended(true);
    bool metricsRead = fileName == nullptr && metrics.WidthInBlocks() > 0;
    const std::function<void(int)> task = [&](int i) {
        if (i > 0)
            planes.ConvertNextBand();
        else if (fileName != nullptr)
            metricsRead = metrics.ReadJpegFile(*fileName, m_Budget, &m_LoadProblem);
    };
    if (ThreadTeam* team = Team()) {
        team->ForEach(planes.Bands() + 1, task);
    } else {
        for (int i = 0; i <= planes.Bands(); ++i)
            task(i);
    }
    if (!metricsRead || !planes.Complete())
        return false;
    Commit(planes, std::move(metrics), Team());
    return true;
}

bool DJpegFixer::LoadWhileDecoding(rastra::Image& picture,
                                   const std::function<bool(rastra::DecodeWatcher&)>& decode,
                                   const std::function<bool(DJpegMetrics&)>& finish,
                                   const std::atomic<bool>& besideDone) {
    m_LoadProblem = rastra::ReadProblem();
    ThreadTeam* team = Team();
    // Without a team the decoding thread converts each band as soon as it is complete,
    // while its lines are still in the cache. The work planes are written once a reader
    // beside the decode has given back the file's coefficients, so that the peak of memory
    // stays what it was when the load followed the decode.
    PlaneBuilder planes(m_Budget, team == nullptr, &besideDone);
    bool decoded = false;
    auto decodeAll = [&] {
        try {
            decoded = decode(planes);
            // A reader that tells nothing (another format) hands the picture over whole.
            if (decoded) {
                planes.Started(picture);
                planes.LinesDone(picture.m_nHeight);
            }
        } catch (...) {
            planes.Ended(false); // no thread waits for lines that will not come
            throw;
        }
        planes.Ended(decoded);
    };
    if (team != nullptr) {
        // One task decodes, then converts what is left like the others.
        team->ForEach(team->Size(), [&](int i) {
            if (i == 0)
                decodeAll();
            planes.ConvertBands();
        });
    } else {
        decodeAll();
    }
    if (!decoded)
        return false;
    DJpegMetrics metrics;
    const bool finished = finish(metrics);
    if (planes.Refused()) {
        m_LoadProblem = planes.Problem();
        return false;
    }
    if (!finished || metrics.WidthInBlocks() <= 0 || !planes.Complete())
        return false;
    Commit(planes, std::move(metrics), team);
    return true;
}

void DJpegFixer::Commit(PlaneBuilder& planes, DJpegMetrics metrics, ThreadTeam* team) {
    planes.FinishPlanes(team);
    PaddedWidth = static_cast<std::int32_t>(planes.PaddedWidth());
    PaddedHeight = static_cast<std::int32_t>(planes.PaddedHeight());
    planes.ChannelMids(ChannelMid);
    m_pSource = planes.TakeSource();
    m_pWork = planes.TakeWork();
    m_Dirty = Area{};
    m_Metrics = std::move(metrics);
}

void DJpegFixer::SetProgress(ProgressCallback callback, void* handle) {
    m_pProgress = callback;
    m_pProgressHandle = handle;
}

int DJpegFixer::ProgressStepCount() const {
    const int W = PaddedWidth;
    const int H = PaddedHeight;
    // An empty engine reports nothing, and the formulas below assume a loaded picture.
    if (W < 1 || H < 1)
        return 0;
    if (BlockSmoothStrength >= 1)
        return 6 * (W / 8 + H / 8) + 5 * H + 15 * (H / 8) - 107;
    return 6 * (W / 8 + H / 8) + 5 * H - 92;
}

void DJpegFixer::SetThreads(int threads) {
    m_nThreads = std::max(threads, 0);
}

int DJpegFixer::Threads() const {
    return m_nThreads > 0 ? m_nThreads : AvailableProcessors();
}

ThreadTeam* DJpegFixer::Team() {
    const int threads = Threads();
    if (threads <= 1)
        return nullptr;
    // Made on first use and again when the count asked for changes (SetThreads, or the
    // process's affinity for the default).
    if (!m_pTeam || m_nTeamRequest != threads) {
        m_pTeam.reset();
        m_pTeam = std::make_unique<ThreadTeam>(threads);
        m_nTeamRequest = threads;
    }
    return m_pTeam->Size() > 1 ? m_pTeam.get() : nullptr;
}

std::size_t DJpegFixer::PlaneSize() const {
    return static_cast<std::size_t>(PaddedWidth) * static_cast<std::size_t>(PaddedHeight);
}

const unsigned char* DJpegFixer::SourcePlane(int p) const {
    if (!m_pSource || p < 0 || p > 2)
        return nullptr;
    return m_pSource.get() + static_cast<std::size_t>(p) * PlaneSize();
}

const unsigned char* DJpegFixer::WorkPlane(int p) const {
    if (!m_pWork || p < 0 || p > 2)
        return nullptr;
    return m_pWork.get() + static_cast<std::size_t>(p) * PlaneSize();
}

StageContext DJpegFixer::Context() const {
    StageContext context;
    context.PaddedWidth = PaddedWidth;
    context.PaddedHeight = PaddedHeight;
    context.Metrics = &m_Metrics;
    context.Callback = m_pProgress;
    context.Handle = m_pProgressHandle;
    return context;
}

void DJpegFixer::ProcessAll() {
    if (PaddedWidth < 1 || PaddedHeight < 1)
        return;
    int x0 = 0, y0 = 0, x1 = PaddedWidth - 16, y1 = PaddedHeight - 16;
    ProcessRect(x0, y0, x1, y1);
}

void DJpegFixer::ProcessRect(int& x0, int& y0, int& x1, int& y1) {
    if (PaddedWidth < 1 || PaddedHeight < 1)
        return;
    // Padded coordinates, in 64 bits so that no caller's value can overflow.
    long long px0 = static_cast<long long>(x0) + 8, py0 = static_cast<long long>(y0) + 8;
    long long px1 = static_cast<long long>(x1) + 8, py1 = static_cast<long long>(y1) + 8;
    px0 = RoundDown8(std::max(px0, 8LL));
    py0 = RoundDown8(std::max(py0, 8LL));
    px1 = std::min(RoundUp8(px1), static_cast<long long>(PaddedWidth) - 8);
    py1 = std::min(RoundUp8(py1), static_cast<long long>(PaddedHeight) - 8);
    // A start beyond the plane processes nothing; pin it there so it fits the stages' ints.
    const int sx0 = static_cast<int>(std::min<long long>(px0, PaddedWidth));
    const int sy0 = static_cast<int>(std::min<long long>(py0, PaddedHeight));
    const int sx1 = static_cast<int>(std::max<long long>(px1, 0));
    const int sy1 = static_cast<int>(std::max<long long>(py1, 0));
    Run(sx0, sy0, sx1, sy1);
    x0 = static_cast<int>(px0 - 8);
    y0 = static_cast<int>(py0 - 8);
    x1 = static_cast<int>(px1 - 8);
    y1 = static_cast<int>(py1 - 8);
}

void DJpegFixer::Run(int x0, int y0, int x1, int y1) {
    const int W = PaddedWidth, H = PaddedHeight;
    const std::size_t planeSize = PlaneSize();
    ThreadTeam* team = Team();
    // Work planes <- source planes: they differ only where the last run wrote.
    for (int p = 0; p < 3; ++p) {
        CopyArea(team, m_pSource.get() + p * planeSize, m_pWork.get() + p * planeSize, W,
                 m_Dirty.x0, m_Dirty.y0, m_Dirty.x1, m_Dirty.y1);
    }
    // The stages read and write the scratch plane only within 8 pixels of the rectangle's
    // blocks, and write the work planes only inside that area too.
    const Area margin{std::max(0, x0 / 8 * 8 - 8), std::max(0, y0 / 8 * 8 - 8),
                      std::min(W, x1 / 8 * 8 + 16), std::min(H, y1 / 8 * 8 + 16)};
    std::unique_ptr<unsigned char[]> scratch = NewPlaneMemory(planeSize);
    StageContext context = Context();
    context.Team = team;
    for (int p = 0; p < 3; ++p) {
        // Stage 1 reads the source plane itself: the plain loop's scratch is a copy of it.
        const unsigned char* source = m_pSource.get() + p * planeSize;
        unsigned char* work = m_pWork.get() + p * planeSize;
        SelectiveSmooth(context, ArtifactThreshold, source, work, x0, y0, x1, y1);
        CopyArea(team, work, scratch.get(), W, margin.x0, margin.y0, margin.x1, margin.y1);
        DeblockEdges(context, DeblockStrength, work, scratch.get(), x0, y0, x1, y1);
        SmoothBlocks(context, BlockSmoothStrength, scratch.get(), work, x0, y0, x1, y1);
    }
    m_Dirty = margin;
}

bool DJpegFixer::RenderAll(rastra::Image* picture) {
    return RenderRect(picture, 0, 0, PaddedWidth - 16, PaddedHeight - 16);
}

bool DJpegFixer::RenderRect(rastra::Image* picture, int x0, int y0, int x1, int y1) {
    return Render(picture, x0, y0, x1, y1, false, {});
}

bool DJpegFixer::RenderAllBottomUp(rastra::Image* picture,
                                   const std::function<void(int top, int end)>& linesDone) {
    return Render(picture, 0, 0, PaddedWidth - 16, PaddedHeight - 16, true, linesDone);
}

bool DJpegFixer::Render(rastra::Image* picture, int x0, int y0, int x1, int y1, bool bottomUp,
                        const std::function<void(int top, int end)>& linesDone) {
    Randomizer::AGaussianNoise noise(0.33, 0.01);
    const int w = PaddedWidth - 16;
    const int h = PaddedHeight - 16;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    if (x1 >= w)
        x1 = w - 1;
    if (y1 >= h)
        y1 = h - 1;
    if (picture == nullptr || PaddedWidth < 1 || PaddedHeight < 1)
        return false;
    // A target of another size is re-created; so is one of another layout, which the
    // 3-byte pixel writes below would overrun.
    if (!HasEngineLayout(*picture) || picture->m_nWidth != w || picture->m_nHeight != h) {
        picture->Create(w, h, rastra::ifBGR, rastra::st8, rastra::orTopDown);
        if (!HasEngineLayout(*picture) || picture->m_nWidth != w || picture->m_nHeight != h)
            return false;
    }
    RenderSettings settings;
    settings.NoiseAmplitude = NoiseAmplitude;
    settings.NoiseProbability = NoiseProbability;
    settings.ContrastFactor = ContrastFactor;
    std::copy(ChannelMid, ChannelMid + 3, settings.ChannelMid);
    settings.Bgr = picture->m_nFormat == rastra::ifBGR;
    const RowRenderer renderer(settings);

    const std::size_t W = static_cast<std::size_t>(PaddedWidth);
    const std::size_t planeSize = PlaneSize();
    const unsigned char* cbPlane = m_pWork.get();
    const unsigned char* crPlane = cbPlane + planeSize;
    const unsigned char* yPlane = crPlane + planeSize;
    // Two draws per pixel, row after row: row y starts 2 x width x (y - y0) draws in.
    const std::uint32_t start = Randomizer::GetUniformState();
    const int rows = y1 - y0 + 1;
    const int width = std::max(x1 - x0 + 1, 0);
    const std::uint64_t drawsPerRow = 2 * static_cast<std::uint64_t>(width);
    // The j-th row visited; every row's draws start where the plain order puts them, so
    // the order of the visits changes nothing.
    auto rowAt = [&](int j) { return bottomUp ? y1 - j : y0 + j; };
    auto work = [&](int first, int last) {
        for (int j = first; j < last; ++j) {
            const int y = rowAt(j);
            const std::size_t i =
                static_cast<std::size_t>(y + 8) * W + static_cast<std::size_t>(x0 + 8);
            const std::uint32_t state = Randomizer::AdvanceUniformState(
                start, drawsPerRow * static_cast<std::uint64_t>(y - y0));
            renderer.Render(cbPlane + i, crPlane + i, yPlane + i, width, state,
                            picture->LineFromTop(y) + 3 * static_cast<std::size_t>(x0));
        }
    };
    auto finished = [&](int first, int last) {
        for (int j = first; j < last; ++j) {
            if (m_pProgress != nullptr)
                m_pProgress(m_pProgressHandle, 2);
        }
        if (linesDone)
            linesDone(std::min(rowAt(first), rowAt(last - 1)),
                      std::max(rowAt(first), rowAt(last - 1)) + 1);
    };
    if (rows > 0) {
        ForEachBand(Team(), rows, kRenderBandRows, work, finished);
        Randomizer::SetUniformState(
            Randomizer::AdvanceUniformState(start, drawsPerRow * static_cast<std::uint64_t>(rows)));
    }
    return true;
}

} // namespace JPEG
