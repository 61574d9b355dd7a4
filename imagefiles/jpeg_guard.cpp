#include "imagefiles/jpeg_guard.h"

#include <cctype>
#include <cstddef>

#include <jerror.h>

namespace rastra {

namespace {

JpegReadGuard& GuardOf(j_common_ptr cinfo) {
    return *reinterpret_cast<JpegReadGuard*>(cinfo->err);
}

// libjpeg's messages start with a capital; inside our line they follow a colon.
void LowerFirst(char* text) {
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
}

// Warnings that say nothing about the picture's data.
bool Harmless(int code) {
    return code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM || code == JWRN_BOGUS_ICC ||
           code == JWRN_TOO_MUCH_DATA;
}

} // namespace

void JpegReadGuard::Attach(jpeg_decompress_struct& cinfo) {
    static_assert(offsetof(JpegReadGuard, m_Errors) == 0);
    cinfo.err = jpeg_std_error(&m_Errors);
    m_Errors.error_exit = ErrorExit;
    m_Errors.emit_message = EmitMessage;
}

void JpegReadGuard::Create(jpeg_decompress_struct& cinfo) {
    jpeg_create_decompress(&cinfo);
    m_Progress.progress_monitor = Progress;
    cinfo.progress = &m_Progress;
}

void JpegReadGuard::ErrorExit(j_common_ptr cinfo) {
    JpegReadGuard& guard = GuardOf(cinfo);
    guard.m_FatalCode = cinfo->err->msg_code;
    (*cinfo->err->format_message)(cinfo, guard.m_FatalText);
    std::longjmp(guard.m_Jump, 1);
}

void JpegReadGuard::EmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0)
        return; // trace messages
    JpegReadGuard& guard = GuardOf(cinfo);
    const int code = cinfo->err->msg_code;
    cinfo->err->num_warnings++;
    if (Harmless(code))
        return;
    if (code == JWRN_JPEG_EOF)
        guard.m_SawEnd = true;
    if (guard.m_DamageCode < 0) {
        guard.m_DamageCode = code;
        (*cinfo->err->format_message)(cinfo, guard.m_DamageText);
    }
}

// Called at least once per row of blocks while a multi-scan file is taken in, so a file
// of endless scans is stopped soon after its limit.
void JpegReadGuard::Progress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor)
        return;
    JpegReadGuard& guard = GuardOf(cinfo);
    const int scan = reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number;
    if (scan > guard.m_Budget.MaxScans) {
        guard.m_Refusal = ReadFailure::TooManyScans;
        std::longjmp(guard.m_Jump, 1);
    }
    if (guard.m_Listener != nullptr)
        guard.m_Listener(guard.m_pListenerContext, *reinterpret_cast<j_decompress_ptr>(cinfo));
}

bool JpegReadGuard::AdmitsPicture(const jpeg_decompress_struct& cinfo) {
    m_Width = cinfo.image_width;
    m_Height = cinfo.image_height;
    if (m_Budget.Admits(m_Width, m_Height))
        return true;
    m_Refusal = ReadFailure::TooLarge;
    return false;
}

ReadProblem JpegReadGuard::Failure(std::FILE* stream, long start) const {
    ReadProblem p;
    auto rewound = [&] { return stream != nullptr && std::fseek(stream, start, SEEK_SET) == 0; };
    if (m_Refusal != ReadFailure::None) {
        p.Kind = m_Refusal;
        if (m_Refusal == ReadFailure::TooLarge) {
            p.Width = m_Width;
            p.Height = m_Height;
            p.LimitText = m_Budget.LimitText();
        } else if (m_Refusal == ReadFailure::TooManyScans) {
            p.Limit = static_cast<std::uint64_t>(m_Budget.MaxScans);
            p.Count = rewound() ? CountJpegScans(stream) : p.Limit + 1;
        }
        return p;
    }
    if (m_FatalCode == JERR_INPUT_EMPTY) {
        p.Kind = ReadFailure::Empty;
    } else if (m_FatalCode == JERR_NO_SOI) {
        p.Kind = ReadFailure::NotJpeg;
        unsigned char head[16];
        if (rewound())
            p.Detail = RecogniseFormat(head, std::fread(head, 1, sizeof head, stream));
    } else if (m_SawEnd) {
        // A header cut short ends in the end-of-image marker libjpeg puts in, and in
        // whatever error that makes.
        p.Kind = ReadFailure::Truncated;
    } else if (m_FatalCode == JERR_OUT_OF_MEMORY || m_FatalCode == JERR_NO_BACKING_STORE) {
        p.Kind = ReadFailure::OutOfMemory;
    } else {
        p.Kind = ReadFailure::Corrupt;
        char text[JMSG_LENGTH_MAX];
        std::snprintf(text, sizeof text, "%s", m_FatalText);
        LowerFirst(text);
        p.Detail = text;
    }
    return p;
}

ReadProblem JpegReadGuard::Warnings() const {
    ReadProblem p;
    if (m_DamageCode < 0)
        return p;
    p.Kind = ReadFailure::Damaged;
    if (m_SawEnd) {
        p.Detail = "truncated";
    } else {
        char text[JMSG_LENGTH_MAX];
        std::snprintf(text, sizeof text, "%s", m_DamageText);
        LowerFirst(text);
        p.Detail = text;
    }
    return p;
}

unsigned long CountJpegScans(std::FILE* stream) {
    unsigned long scans = 0;
    if (getc_unlocked(stream) != 0xFF || getc_unlocked(stream) != 0xD8)
        return 0;
    int code = -1; // a marker code read at the end of entropy-coded data
    for (;;) {
        if (code < 0) {
            // The next marker: any fill bytes 0xFF, then its code.
            if (getc_unlocked(stream) != 0xFF)
                return scans;
            do
                code = getc_unlocked(stream);
            while (code == 0xFF);
        }
        const int marker = code;
        code = -1;
        if (marker == EOF || marker == 0xD9)
            return scans;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a length
        const int high = getc_unlocked(stream), low = getc_unlocked(stream);
        if (high == EOF || low == EOF)
            return scans;
        const long length = high << 8 | low;
        if (length < 2 || std::fseek(stream, length - 2, SEEK_CUR) != 0)
            return scans;
        if (marker != 0xDA)
            continue;
        ++scans;
        // Entropy-coded data runs up to the next marker that is neither a stuffed
        // 0xFF 0x00 nor a restart marker.
        while (code < 0) {
            int c = getc_unlocked(stream);
            if (c == EOF)
                return scans;
            if (c != 0xFF)
                continue;
            do
                c = getc_unlocked(stream);
            while (c == 0xFF);
            if (c == EOF)
                return scans;
            if (c != 0x00 && !(c >= 0xD0 && c <= 0xD7))
                code = c;
        }
    }
}

} // namespace rastra
