#include "workflow/open_picture.h"

#include <atomic>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/file_coefficients.h"
#include "engine/jpeg_fixer.h"
#include "engine/jpeg_metrics.h"
#include "imagefiles/decode_watcher.h"

namespace workflow {
namespace {

// The block statistics of a file, read beside its decoding when a second thread is to be
// had, else once the decoding has succeeded. A failed read leaves the statistics empty,
// which the engine then refuses, and says why in Problem. The read is under the budget, as
// the decoding is, so a file claiming a giant picture is refused by each before either
// allocates its size.
class StatisticsReader {
public:
    // threads: those the read may share its work after the decoding among.
    StatisticsReader(const std::string& file, const OpenOptions& options, int threads)
        : m_File(file), m_Options(options) {
        m_Metrics.SetReadThreads(threads);
    }
    // Joins a read beside the decoding before anything it uses goes.
    ~StatisticsReader() {
        if (m_Beside.joinable())
            m_Beside.join();
    }
    StatisticsReader(const StatisticsReader&) = delete;
    StatisticsReader& operator=(const StatisticsReader&) = delete;

    void StartBeside() {
        try {
            m_Beside = std::thread([this] { Read(); });
        } catch (const std::system_error&) {
        }
    }
    // The statistics, read here when no thread read them.
    JPEG::DJpegMetrics Take() {
        if (m_Beside.joinable())
            m_Beside.join();
        else
            Read();
        return std::move(m_Metrics);
    }
    const rastra::ReadProblem& Problem() const { return m_Problem; }
    // Set once a read beside the decoding has ended and given its memory back.
    const std::atomic<bool>& Done() const { return m_bDone; }

private:
    void Read() {
        try {
            if (!m_Metrics.ReadJpegFile(m_File, m_Options.Budget, &m_Problem,
                                        m_Options.Coefficients))
                m_Metrics = JPEG::DJpegMetrics();
        } catch (const std::bad_alloc&) {
            m_Metrics = JPEG::DJpegMetrics();
            m_Problem.Kind = rastra::ReadFailure::OutOfMemory;
        }
        m_bDone = true;
    }

    const std::string& m_File;
    const OpenOptions& m_Options;
    JPEG::DJpegMetrics m_Metrics;
    rastra::ReadProblem m_Problem;
    std::atomic<bool> m_bDone{false};
    std::thread m_Beside;
};

} // namespace

Status OpenForRepair(const std::string& file, const OpenOptions& options, JPEG::DJpegFixer& engine,
                     rastra::GDIImage& picture, Metadata& metadata) {
    rastra::SimpleImageLoader loader;
    loader.SetBudget(options.Budget);
    if (options.Coefficients != nullptr)
        options.Coefficients->Clear();
    StatisticsReader statistics(file, options, engine.Threads());
    if (engine.Threads() > 1)
        statistics.StartBeside();

    bool decoded = false, layoutChanged = true;
    engine.SetBudget(options.Budget);
    const bool loaded = engine.LoadWhileDecoding(
        picture,
        [&](rastra::DecodeWatcher& watcher) {
            loader.SetDecodeWatcher(&watcher);
            decoded = loader.Load(file, picture, options.Format, true);
            loader.SetDecodeWatcher(nullptr);
            return decoded;
        },
        [&](JPEG::DJpegMetrics& metrics) {
            metrics = statistics.Take();
            // The planes are made: the picture may take the working layout now.
            layoutChanged =
                !options.WorkingLayout ||
                (picture.ChangeOrientation(rastra::orTopDown) &&
                 picture.ConvertFormat(rastra::ifBGR) && picture.m_nFormat == rastra::ifBGR);
            return layoutChanged;
        },
        statistics.Done());
    if (!decoded) {
        Status refused = Fail(Reason::Unreadable);
        refused.Problem = loader.LastProblem();
        return refused;
    }
    if (!layoutChanged)
        return Fail(Reason::WorkingLayout);
    if (!loaded) {
        // The engine's own refusal (a picture over the budget) comes first; else the
        // statistics' reader knows why they are missing.
        Status refused = Fail(Reason::NoStatistics);
        refused.Problem =
            engine.LoadProblem().Refused() ? engine.LoadProblem() : statistics.Problem();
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
