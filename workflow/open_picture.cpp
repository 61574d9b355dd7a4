#include "workflow/open_picture.h"

#include <atomic>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/file_coefficients.h"
#include "engine/jpeg_fixer.h"
#include "engine/jpeg_metrics.h"
#include "imagefiles/coefficient_feed.h"
#include "imagefiles/decode_watcher.h"
#include "workflow/rebuilt_picture.h"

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

    // feed, when given, has the read hand its block rows on as they are decoded; false
    // when no thread could be had (the feed is then not used).
    bool StartBeside(rastra::CoefficientFeed* feed) {
        m_pFeed = feed;
        try {
            m_Beside = std::thread([this] { Read(); });
            return true;
        } catch (const std::system_error&) {
            m_pFeed = nullptr;
            return false;
        }
    }
    // Reads here and now, before the picture is decoded, handing the block rows to feed.
    void ReadNow(rastra::CoefficientFeed* feed) {
        m_pFeed = feed;
        Read();
    }
    // The statistics, read here when no thread read them and ReadNow did not.
    JPEG::DJpegMetrics Take() {
        if (m_Beside.joinable())
            m_Beside.join();
        else if (!m_bDone)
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
                                        m_Options.Coefficients, m_pFeed))
                m_Metrics = JPEG::DJpegMetrics();
        } catch (const std::bad_alloc&) {
            m_Metrics = JPEG::DJpegMetrics();
            m_Problem.Kind = rastra::ReadFailure::OutOfMemory;
        }
        if (m_pFeed != nullptr)
            m_pFeed->Close(); // a read left by an exception too
        m_bDone = true;
    }

    const std::string& m_File;
    const OpenOptions& m_Options;
    JPEG::DJpegMetrics m_Metrics;
    rastra::ReadProblem m_Problem;
    std::atomic<bool> m_bDone{false};
    rastra::CoefficientFeed* m_pFeed = nullptr;
    std::thread m_Beside;
};

// The statistics read on this thread, the picture rebuilt at its end from the rows it holds.
bool ReadThenRebuild(StatisticsReader& statistics, rastra::CoefficientFeed& feed,
                     rastra::Image& picture, rastra::DecodeWatcher& watcher, bool& started,
                     int& told) {
    bool rebuilt = false;
    std::exception_ptr failure;
    feed.RebuildWhenComplete([&] {
        try {
            rebuilt = RebuildPicture(feed, picture, watcher, 1, started, told);
        } catch (...) {
            // Not the read's failure: it goes on to its end, and this comes out after it.
            failure = std::current_exception();
            feed.Leave();
        }
    });
    statistics.ReadNow(&feed);
    if (failure)
        std::rethrow_exception(failure);
    return rebuilt;
}

// Leaves the feed when the open ends, however it ends, before the read beside it is joined.
struct FeedLeaver {
    rastra::CoefficientFeed& feed;
    ~FeedLeaver() { feed.Leave(); }
};

} // namespace

Status OpenForRepair(const std::string& file, const OpenOptions& options, JPEG::DJpegFixer& engine,
                     rastra::GDIImage& picture, Metadata& metadata) {
    rastra::SimpleImageLoader loader;
    loader.SetBudget(options.Budget);
    if (options.Coefficients != nullptr)
        options.Coefficients->Clear();
    // With a read beside the decoding, the picture is rebuilt from the coefficients that
    // read decodes, as it decodes them; on one thread, the read comes first and the picture
    // is rebuilt at its end. libjpeg decodes it when the rebuild cannot.
    rastra::CoefficientFeed feed;
    const int format =
        options.Format == rastra::ffByName ? loader.FormatFromName(file) : options.Format;
    StatisticsReader statistics(file, options, engine.Threads());
    const FeedLeaver leaver{feed};
    const bool feeding =
        engine.Threads() > 1 && format == rastra::ffJPEG && statistics.StartBeside(&feed);
    if (engine.Threads() > 1 && !feeding)
        statistics.StartBeside(nullptr);
    const bool readFirst = engine.Threads() <= 1 && format == rastra::ffJPEG;

    bool decoded = false, rebuilt = false, layoutChanged = true;
    engine.SetBudget(options.Budget);
    const bool loaded = engine.LoadWhileDecoding(
        picture,
        [&](rastra::DecodeWatcher& watcher) {
            bool started = false;
            int told = 0;
            if (feeding)
                rebuilt = RebuildPicture(feed, picture, watcher, engine.Threads(), started, told);
            if (readFirst)
                rebuilt = ReadThenRebuild(statistics, feed, picture, watcher, started, told);
            if (rebuilt)
                return decoded = true;
            ResumingWatcher resuming(watcher, started, told);
            loader.SetDecodeWatcher(&resuming);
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
    if (rebuilt) {
        opened.App1 = feed.App1();
        opened.Source = feed.Metadata();
    } else {
        loader.GetApp1(opened.App1);
        opened.Source = loader.Metadata();
    }
    metadata = std::move(opened);
    // Repaired as far as it decoded, but reported: the lines after the damage are guesses
    // of the decoder's. The rebuilt picture's are the statistics read's, which decoded the
    // same data.
    Status done;
    done.Problem = rebuilt ? statistics.Problem() : loader.LastProblem();
    return done;
}

} // namespace workflow
