#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/jpeg_metrics.h"
#include "engine/parameters.h"
#include "engine/stage_context.h"
#include "engine/thread_team.h"

// The artifact-removal engine: holds a picture as three padded planes (Cb, Cr, Y) with the
// JPEG block statistics of its file, repairs them in three stages and renders the result
// with luminance noise and a contrast stretch.

namespace rastra {
class DecodeWatcher;
class Image;
} // namespace rastra
class CFuncTiming;

namespace JPEG {

class PlaneBuilder;

class DJpegFixer {
public:
    DJpegFixer();
    ~DJpegFixer();
    DJpegFixer(const DJpegFixer&) = delete;
    DJpegFixer& operator=(const DJpegFixer&) = delete;

    // The parameter record (see SetParameters for the ranges held).
    double ArtifactThreshold = 0.0;
    double DeblockStrength = 0.0;
    double BlockSmoothStrength = 0.0;
    double ContrastFactor = 1.0;
    double NoiseAmplitude = 0.0;
    double NoiseProbability = 0.0;

    // Clamps and scales the raw values; never fails.
    void SetParameters(double rawBlotch, double rawArtifact, double rawBlockSmoothing,
                       double rawContrast, double rawAmplitude, double rawProbability);
    void SetParameters(const RawParameters& raw);

    // picture: 3 bytes per pixel (ifBGR or ifRGB, st8), either row order. fileName: the JPEG
    // file it was decoded from. On false (wrong layout, planes over the picture memory limit,
    // block statistics unreadable) the engine is unchanged.
    bool LoadPicture(rastra::Image& picture, const std::string& fileName);
    // The same with block statistics the caller has already read from the picture's file
    // (so that a caller can read them while it decodes the picture); false when they hold
    // no grid, as after a failed read.
    bool LoadPicture(rastra::Image& picture, DJpegMetrics metrics);
    // Decodes and loads at once: decode(watcher) decodes the picture into `picture`, telling
    // the watcher as it goes, and each band of lines it finishes is converted into planes on
    // the engine's threads while the decode goes on (a decode that tells nothing, as for a
    // format without a watcher, has its picture converted once it returns true). After a
    // decode that succeeded, finish(metrics) follows on the calling thread, the picture's
    // planes made by then, to give the block statistics; it may change the picture's
    // layout. False, and the engine unchanged, when the decode failed (its reader knows
    // why), the picture was refused (LoadProblem), finish returned false or its statistics
    // hold no grid. The planes are those LoadPicture makes of the decoded picture.
    // besideDone: set by the caller once work it runs beside the decode (the statistics'
    // read) has given its memory back; the work planes are written alongside the source
    // planes only from then on, the rest after the decode.
    bool LoadWhileDecoding(rastra::Image& picture,
                           const std::function<bool(rastra::DecodeWatcher&)>& decode,
                           const std::function<bool(DJpegMetrics&)>& finish,
                           const std::atomic<bool>& besideDone);
    // The budget LoadPicture holds pictures and statistics reads to (by default the
    // planes' memory limit and 500 scans).
    void SetBudget(const rastra::PictureBudget& budget) { m_Budget = budget; }
    // Why the last LoadPicture failed (None when it gave no reason of its own, as for a
    // wrong layout or statistics without a grid), or whether the statistics it read came
    // from damaged data.
    const rastra::ReadProblem& LoadProblem() const { return m_LoadProblem; }

    void SetProgress(ProgressCallback callback, void* handle);
    // Threads that share the work of a run or render, the calling one included: 0 (the
    // default, also for negative values) means one per processor this process may run on,
    // 1 keeps everything on the calling thread. The results are the same for every count;
    // the progress callback is always called on the calling thread.
    void SetThreads(int threads);
    int Threads() const; // the count in effect
    // Steps reported by one ProcessAll followed by one RenderAll; 0 when empty.
    int ProgressStepCount() const;

    void ProcessAll();
    // Picture coordinates; snapped to the block grid and handed back.
    void ProcessRect(int& x0, int& y0, int& x1, int& y1);

    bool RenderAll(rastra::Image* picture);
    // The same picture, steps and generator state as RenderAll, with the lines rendered from
    // the bottom up in bands: linesDone(top, end) follows on the calling thread as soon as
    // lines top .. end-1 and every line below them are finished, so a caller can write a
    // bottom-up file while the rest renders.
    bool RenderAllBottomUp(rastra::Image* picture,
                           const std::function<void(int top, int end)>& linesDone);
    // Inclusive picture coordinates, clamped to the picture. A target of another size or
    // layout is re-created as ifBGR, st8, top-down.
    bool RenderRect(rastra::Image* picture, int x0, int y0, int x1, int y1);

    std::int32_t PaddedWidth = 0;
    std::int32_t PaddedHeight = 0;
    std::int32_t ChannelMid[3] = {0, 0, 0}; // R, G, B

    // Plane p (0 Cb, 1 Cr, 2 Y) of PaddedWidth x PaddedHeight bytes; null when empty.
    const unsigned char* SourcePlane(int p) const;
    const unsigned char* WorkPlane(int p) const;
    const DJpegMetrics& Metrics() const { return m_Metrics; }

private:
    bool Render(rastra::Image* picture, int x0, int y0, int x1, int y1, bool bottomUp,
                const std::function<void(int top, int end)>& linesDone);
    // A padded rectangle, right and bottom exclusive.
    struct Area {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };

    // Reads the statistics from *fileName when it is given, else takes metrics.
    bool Load(rastra::Image& picture, const std::string* fileName, DJpegMetrics metrics);
    // Takes over the planes made and the statistics.
    void Commit(PlaneBuilder& planes, DJpegMetrics metrics, ThreadTeam* team);
    void Run(int x0, int y0, int x1, int y1);
    StageContext Context() const;
    ThreadTeam* Team(); // null when everything runs on the calling thread
    std::size_t PlaneSize() const;

    // Source and work planes, 3 x W x H bytes each. The work planes equal the source planes
    // everywhere outside m_Dirty, the area the last run wrote.
    std::unique_ptr<unsigned char[]> m_pSource;
    std::unique_ptr<unsigned char[]> m_pWork;
    Area m_Dirty;
    DJpegMetrics m_Metrics;
    rastra::PictureBudget m_Budget;
    rastra::ReadProblem m_LoadProblem;
    int m_nThreads = 0;
    std::unique_ptr<ThreadTeam> m_pTeam;
    int m_nTeamRequest = 0; // the thread count m_pTeam was made for
    void* m_pProgressHandle = nullptr;
    ProgressCallback m_pProgress = nullptr;
    std::unique_ptr<CFuncTiming> m_pTiming;
};

} // namespace JPEG
