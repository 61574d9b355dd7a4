// A JPEG file's picture rebuilt from the coefficients the statistics read decodes, in place
// of a second decode with libjpeg, and the way back to libjpeg when the rebuild cannot.
#pragma once

#include "imagefiles/coefficient_feed.h"
#include "imagefiles/decode_watcher.h"
#include "imaging/image.h"

namespace workflow {

// Makes `picture` (bottom-up RGB, as the JPEG reader makes it) from the feed's block rows
// as they come, the bands rebuilt on up to `threads` threads, and tells
// the watcher of the picture and of its lines in increasing order. true once every line is
// rebuilt and the read has completed. false when the rebuild cannot (nothing to rebuild
// from, a block beyond the rebuild, a read that failed): `started` then says whether the
// watcher was told of the picture and `told` how many lines it was told of; those lines
// hold their final pixels. Leaves the feed on every path.
bool RebuildPicture(rastra::CoefficientFeed& feed, rastra::Image& picture,
                    rastra::DecodeWatcher& watcher, int threads, bool& started, int& told);

// Passes a decode on to a watcher that has already been told of the picture and of its
// first lines: the decode keeps those lines as they are, and the watcher hears only of
// lines beyond them.
class ResumingWatcher : public rastra::DecodeWatcher {
public:
    ResumingWatcher(rastra::DecodeWatcher& watcher, bool started, int told)
        : m_Watcher(watcher), m_bStarted(started), m_nTold(told) {}
    void Started(rastra::Image& picture) override {
        if (!m_bStarted)
            m_Watcher.Started(picture);
        m_bStarted = true;
    }
    void LinesDone(int lines) override {
        if (lines > m_nTold)
            m_Watcher.LinesDone(lines);
    }
    int LinesKept() const override { return m_nTold; }

private:
    rastra::DecodeWatcher& m_Watcher;
    bool m_bStarted;
    int m_nTold;
};

} // namespace workflow
