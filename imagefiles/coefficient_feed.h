// A file's coefficients handed from the read that entropy-decodes them (the engine's
// statistics read) to a rebuild of its pixels on other threads: the block rows of a
// single-scan file as the decoder completes them, those of a file of several scans once
// the whole file is read, together with what the JPEG reader would give besides the
// pixels (the segments describing the picture).
//
// The block rows live in the reading decompressor. The reader closes the feed before the
// decompressor goes, on every path, and that waits until the rebuild has left it.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>

#include <jpeglib.h>

#include "imagefiles/jpeg_rebuild.h"
#include "imagefiles/picture_metadata.h"

namespace rastra {

class CoefficientFeed {
public:
    CoefficientFeed() = default;
    CoefficientFeed(const CoefficientFeed&) = delete;
    CoefficientFeed& operator=(const CoefficientFeed&) = delete;

    // The reader's side, on the reading thread. Before jpeg_read_header: keeps the segments
    // the JPEG reader keeps.
    static void KeepSegments(jpeg_decompress_struct& cinfo);
    // After jpeg_read_header.
    void Begin(const jpeg_decompress_struct& cinfo);
    // At each call of the progress monitor within jpeg_read_coefficients; rows[c] are
    // component c's block rows, whole in memory once the arrays are made.
    void Progress(const jpeg_decompress_struct& cinfo, JBLOCKARRAY const rows[]);
    // After jpeg_read_coefficients has read the whole file.
    void Complete(const jpeg_decompress_struct& cinfo, JBLOCKARRAY const rows[]);
    // Before the decompressor goes, whatever happened (more calls change nothing): the
    // feed ends, incomplete unless Complete came, once the rebuild reads no more rows.
    void Close();

    // Instead of a rebuild on another thread: `rebuild` runs on the reading thread as soon
    // as the read completes, while the block rows are there, and must leave the feed. Set
    // before the read starts; no rebuild then holds the reader up otherwise.
    void RebuildWhenComplete(std::function<void()> rebuild);

    // The rebuild's side. Waits for the header: false when the file is not to be rebuilt
    // (a layout not followed, a failed read), and then nothing more comes.
    bool WaitForLayout();
    // After WaitForLayout: the layout and the block rows as far as they are ready.
    const RebuildSource& Source() const { return m_Source; }
    // After WaitForLayout: whether the rows come as they are decoded (a single scan), not
    // all at once at the end.
    bool RowsAsDecoded() const { return m_bAsDecoded; }
    // Waits until more than `seen` rows of MCUs are ready or the feed ends: the rows ready
    // (every one once the read is complete), or -1 when the rebuild is to stop (the read
    // failed, or the file's pixels do not follow from its coefficients alone).
    int WaitForRows(int seen);
    // Waits for the end of the read: whether it completed, with pixels that follow from
    // the coefficients.
    bool WaitForCompletion();
    // The rebuild reads no more rows (call it on every path; more calls change nothing).
    void Leave();
    // After a completion: the segments and first APP1 payload the JPEG reader would give.
    const PictureMetadata& Metadata() const { return m_Metadata; }
    const ByteBuffer& App1() const { return m_App1; }

private:
    enum class State { Waiting, Streaming, Whole, Completed, Failed };
    void Fail(std::unique_lock<std::mutex>& lock); // and waits for the rebuild to leave
    void TakeSegments(const jpeg_decompress_struct& cinfo, int count);
    bool TakeTables(const jpeg_decompress_struct& cinfo, JBLOCKARRAY const rows[]);

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    State m_State = State::Waiting;
    bool m_bReading = true; // the rebuild may read rows until it leaves
    bool m_bTables = false;
    bool m_bAsDecoded = false;
    int m_nRows = 0;                 // rows of MCUs ready
    int m_nSegments = -1;            // segments when the single scan ended (-1: not yet)
    std::function<void()> m_Rebuild; // RebuildWhenComplete's
    RebuildSource m_Source;
    PictureMetadata m_Metadata;
    ByteBuffer m_App1;
};

} // namespace rastra
