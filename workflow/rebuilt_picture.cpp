#include "workflow/rebuilt_picture.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/thread_team.h"
#include "imagefiles/jpeg_rebuild.h"
#include "imagefiles/picture_limits.h"

namespace workflow {

namespace {

// Lines a band: bands share the transform of the block rows at their edges, so they are
// not made much smaller.
constexpr int kBandLines = 64;
// Lines worth waking the team for while the decoder is still going.
constexpr int kStepLines = 2 * kBandLines;
// Threads that rebuild the rows of a single scan as the decoder completes them.
constexpr int kThreadsAlongside = 2;

struct Leaving {
    rastra::CoefficientFeed& feed;
    ~Leaving() { feed.Leave(); }
};

// Rebuilds lines told .. ready - 1 in bands on the team, telling the watcher of each band
// in order; told advances over the bands rebuilt before the first that could not be.
bool RebuildBands(const rastra::RebuildSource& source, const std::vector<unsigned char*>& lines,
                  int ready, JPEG::ThreadTeam* team, rastra::DecodeWatcher& watcher, int& told) {
    const int from = told;
    const int count = ready - from;
    std::vector<char> rebuilt(static_cast<std::size_t>((count + kBandLines - 1) / kBandLines), 0);
    bool failed = false;
    JPEG::ForEachBand(
        team, count, kBandLines,
        [&](int begin, int end) {
            rebuilt[static_cast<std::size_t>(begin / kBandLines)] =
                rastra::RebuildLines(source, from + begin, from + end, lines.data() + from + begin);
        },
        [&](int begin, int end) {
            failed = failed || rebuilt[static_cast<std::size_t>(begin / kBandLines)] == 0;
            if (!failed) {
                told = from + end;
                watcher.LinesDone(told);
            }
        });
    return !failed;
}

} // namespace

bool RebuildPicture(rastra::CoefficientFeed& feed, rastra::Image& picture,
                    rastra::DecodeWatcher& watcher, int threads, bool& started, int& told) {
    const Leaving leaving{feed};
    started = false;
    told = 0;
    if (!feed.WaitForLayout())
        return false;
    const rastra::RebuildSource& source = feed.Source();
    const int width = source.width, height = source.height;
    if (!rastra::PictureFits(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height),
                             3, rastra::kMaxPictureBytes))
        return false;
    picture.Create(width, height, rastra::ifRGB, rastra::st8, rastra::orBottomUp);
    if (!picture.IsValid())
        return false;
    // Rows that come as they are decoded come at about the pace one thread rebuilds them:
    // a second one keeps up with room to spare, and leaves the others to the conversion
    // that follows the lines. Rows that come at the end are rebuilt by every thread.
    const int teamSize = feed.RowsAsDecoded() ? std::min(threads, kThreadsAlongside) : threads;
    std::unique_ptr<JPEG::ThreadTeam> team;
    if (teamSize > 1)
        team = std::make_unique<JPEG::ThreadTeam>(teamSize);
    watcher.Started(picture);
    started = true;
    std::vector<unsigned char*> lines(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        lines[static_cast<std::size_t>(y)] = picture.LineFromTop(y);
    int rows = 0;
    while (told < height) {
        rows = feed.WaitForRows(rows);
        if (rows < 0)
            return false;
        const int ready = rastra::RebuildLinesReady(source, rows);
        if (ready < height && ready - told < kStepLines)
            continue;
        if (!RebuildBands(source, lines, ready, team.get(), watcher, told))
            return false;
    }
    return feed.WaitForCompletion();
}

} // namespace workflow
