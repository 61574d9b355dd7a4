// libjpeg's error manager and progress monitor for a read whose outcome a user is told:
// nothing is printed; a fatal error jumps back to the reader's target and is kept with
// its code; warnings about damaged data are kept; a picture beyond the budget and a file
// of too many scans are refused before their cost is paid. The JPEG reader and the
// engine's statistics read both read through one.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "imagefiles/picture_budget.h"
#include "imagefiles/read_problem.h"

namespace rastra {

class JpegReadGuard {
public:
    explicit JpegReadGuard(const PictureBudget& budget) : m_Budget(budget) {}
    JpegReadGuard(const JpegReadGuard&) = delete;
    JpegReadGuard& operator=(const JpegReadGuard&) = delete;

    // Before anything else: installs the error manager.
    void Attach(jpeg_decompress_struct& cinfo);
    // In place of jpeg_create_decompress (which clears the progress monitor): creates the
    // decompressor and installs the progress monitor that counts scans.
    void Create(jpeg_decompress_struct& cinfo);
    // The target every libjpeg call of the read returns to on a fatal error (setjmp it in
    // a frame whose locals need no destructor).
    std::jmp_buf& Jump() { return m_Jump; }

    // After jpeg_read_header: false, with the reason kept, for a picture beyond the budget.
    bool AdmitsPicture(const jpeg_decompress_struct& cinfo);
    // A refusal of the reader's own (such as a colour space it does not take).
    void Refuse(ReadFailure kind) { m_Refusal = kind; }
    // Called at each call of libjpeg's progress monitor (before each step of input, once
    // the scans are counted), on the reading thread; null for none.
    using ProgressListener = void (*)(void* context, jpeg_decompress_struct& cinfo);
    void SetProgressListener(ProgressListener listener, void* context) {
        m_Listener = listener;
        m_pListenerContext = context;
    }

    // Why the read failed. stream (read again from offset start) names the format of a
    // file that is not a JPEG and counts the scans of one that has too many; null skips that.
    ReadProblem Failure(std::FILE* stream, long start) const;
    // After a read that succeeded: None, or Damaged with what was wrong.
    ReadProblem Warnings() const;

private:
    static void ErrorExit(j_common_ptr cinfo);
    static void EmitMessage(j_common_ptr cinfo, int level);
    static void Progress(j_common_ptr cinfo);

    // First member: libjpeg hands the guard back as cinfo->err.
    jpeg_error_mgr m_Errors{};
    jpeg_progress_mgr m_Progress{};
    std::jmp_buf m_Jump{};
    PictureBudget m_Budget;
    ProgressListener m_Listener = nullptr;
    void* m_pListenerContext = nullptr;
    ReadFailure m_Refusal = ReadFailure::None;
    unsigned long m_Width = 0, m_Height = 0;
    int m_FatalCode = -1;
    char m_FatalText[JMSG_LENGTH_MAX] = {};
    bool m_SawEnd = false; // the data ended before the image did
    int m_DamageCode = -1;
    char m_DamageText[JMSG_LENGTH_MAX] = {};
};

// The stdio buffer of a JPEG file read through libjpeg's stdio source, which asks for 4 KB
// at a time: a photo's file in a few dozen reads of the system instead of a thousand.
inline constexpr std::size_t kJpegReadBuffer = 256 * 1024;

// Counts the scans (SOS markers) of the JPEG stream from its current position: segments
// are skipped by their lengths and entropy-coded data byte by byte, so a thumbnail inside
// an APP1 segment is not counted. Stops at the end of the image or of the stream.
unsigned long CountJpegScans(std::FILE* stream);

} // namespace rastra
