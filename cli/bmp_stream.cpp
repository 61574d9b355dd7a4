#include "cli/bmp_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef __linux__
#include <fcntl.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUELLMARK_SSSE3_SWAP 1
#endif

#include "imagefiles/bmp_format.h"

namespace cli {

namespace {

// Dirty pages queued for writing out at a time.
constexpr std::uint64_t kWriteOutBytes = 8u << 20;
// Lines are turned into the file's bytes and handed to the file this much at a time, so
// that a picture written at once goes through a buffer that stays in the cache.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

#ifdef QUELLMARK_SSSE3_SWAP
// Five pixels a step: sixteen bytes read and written, the last of them the first byte of the
// next pixel, unchanged here and written again by the next step. Returns the pixels done.
__attribute__((target("ssse3"))) int SwapLineSsse3(const unsigned char* in, unsigned char* out,
                                                   int width) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    int x = 0;
    for (; x + 6 <= width; x += 5) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x), _mm_shuffle_epi8(v, order));
    }
    return x;
}
#endif

// One line of R, G, B pixels as B, G, R.
void SwapLine(const unsigned char* in, unsigned char* out, int width) {
    int x = 0;
#ifdef QUELLMARK_SSSE3_SWAP
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3)
        x = SwapLineSsse3(in, out, width);
#endif
    for (; x < width; ++x) {
        out[3 * x] = in[3 * x + 2];
        out[3 * x + 1] = in[3 * x + 1];
        out[3 * x + 2] = in[3 * x];
    }
}

} // namespace

bool BmpStream::Begin(const rastra::Image& picture) {
    if (!picture.IsValid() || picture.m_ppRows == nullptr ||
        (picture.m_nFormat != rastra::ifRGB && picture.m_nFormat != rastra::ifBGR) ||
        picture.m_nSampleType != rastra::st8 || picture.m_nWidth < 1 || picture.m_nHeight < 1)
        return false;
    const auto width = static_cast<std::uint64_t>(picture.m_nWidth);
    const auto height = static_cast<std::uint64_t>(picture.m_nHeight);
    m_nRowSize = rastra::bmp::RowSize(width, 24);
    const std::uint64_t fileSize = rastra::bmp::kHeadersBytes + m_nRowSize * height;
    if (fileSize > UINT32_MAX)
        return false;

    unsigned char header[rastra::bmp::kHeadersBytes] = {};
    header[0] = 0x42;
    header[1] = 0x4D;
    rastra::bmp::PutU32(header + rastra::bmp::kOffFileSize, static_cast<std::uint32_t>(fileSize));
    rastra::bmp::PutU32(header + rastra::bmp::kOffPixelOffset, rastra::bmp::kHeadersBytes);
    rastra::bmp::PutU32(header + rastra::bmp::kOffInfoSize, rastra::bmp::kInfoHeaderBytes);
    rastra::bmp::PutU32(header + rastra::bmp::kOffWidth,
                        static_cast<std::uint32_t>(picture.m_nWidth));
    rastra::bmp::PutU32(header + rastra::bmp::kOffHeight,
                        static_cast<std::uint32_t>(picture.m_nHeight));
    rastra::bmp::PutU16(header + rastra::bmp::kOffPlanes, 1);
    rastra::bmp::PutU16(header + rastra::bmp::kOffBitCount, 24);

    m_pFile = m_Target.Begin() ? m_Target.Stream() : nullptr;
    if (m_pFile == nullptr)
        return false;
    if (std::fwrite(header, 1, sizeof header, m_pFile) != sizeof header) {
        m_pFile = nullptr;
        return m_Target.Abort();
    }
    m_nWritten = sizeof header;
    m_nNextEnd = picture.m_nHeight;
    return true;
}

void BmpStream::WriteLines(const rastra::Image& picture, int top, int end) {
    if (m_bFailed || !m_pFile || end != m_nNextEnd || top < 0 || top >= end) {
        m_bFailed = true;
        return;
    }
    // Padding bytes stay zero; a B, G, R line is already in the file's byte order.
    const std::size_t rowSize = static_cast<std::size_t>(m_nRowSize);
    const int chunkRows = static_cast<int>(std::max<std::size_t>(1, kChunkBytes / rowSize));
    const int rows = std::min(end - top, chunkRows);
    if (m_vBand.size() < rowSize * static_cast<std::size_t>(rows))
        m_vBand.resize(rowSize * static_cast<std::size_t>(rows), 0);
    const bool swap = picture.m_nFormat == rastra::ifRGB;
    const int width = picture.m_nWidth;
    // From the bottom line of the lines up, a chunk at a time.
    for (int last = end - 1; last >= top && !m_bFailed; last -= chunkRows) {
        const int count = std::min(chunkRows, last - top + 1);
        for (int i = 0; i < count; ++i) {
            unsigned char* row = m_vBand.data() + rowSize * static_cast<std::size_t>(i);
            const unsigned char* in = picture.LineFromTop(last - i);
            if (swap)
                SwapLine(in, row, width);
            else
                std::memcpy(row, in, 3 * static_cast<std::size_t>(width));
        }
        const std::size_t bytes = rowSize * static_cast<std::size_t>(count);
        if (std::fwrite(m_vBand.data(), 1, bytes, m_pFile) != bytes) {
            m_bFailed = true;
            m_nWriteError = errno;
        }
        m_nWritten += bytes;
    }
    m_nNextEnd = top;
#ifdef __linux__
    // The pages written so far start on their way to the disk now, while the rest of the
    // picture renders, instead of all at once when the file is closed and synced. Only a
    // head start: the file is still synced in full before it takes the output's place.
    if (!m_bFailed && m_nWritten - m_nQueued >= kWriteOutBytes && std::fflush(m_pFile) == 0) {
        sync_file_range(fileno(m_pFile), static_cast<off_t>(m_nQueued),
                        static_cast<off_t>(m_nWritten - m_nQueued), SYNC_FILE_RANGE_WRITE);
        m_nQueued = m_nWritten;
    }
#endif
}

bool BmpStream::Finish() {
    if (m_pFile == nullptr)
        return false;
    const bool written = !m_bFailed && m_nNextEnd == 0;
    m_pFile = nullptr;
    if (!written) {
        // The reason of a failed write; lines missing or out of order are the caller's fault.
        errno = m_nWriteError != 0 ? m_nWriteError : EINVAL;
        return m_Target.Abort();
    }
    return m_Target.Commit();
}

} // namespace cli
