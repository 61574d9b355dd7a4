#include "cli/bmp_stream.h"

#include <cerrno>
#include <cstring>

#ifdef __linux__
#include <fcntl.h>
#endif

#include "imagefiles/bmp_format.h"

namespace cli {

namespace {

// Dirty pages queued for writing out at a time.
constexpr std::uint64_t kWriteOutBytes = 8u << 20;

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
    m_vBand.resize(rowSize * static_cast<std::size_t>(end - top), 0);
    const bool swap = picture.m_nFormat == rastra::ifRGB;
    const int width = picture.m_nWidth;
    for (int k = end - 1; k >= top; --k) {
        unsigned char* row = m_vBand.data() + rowSize * static_cast<std::size_t>(end - 1 - k);
        const unsigned char* in = picture.LineFromTop(k);
        if (swap) {
            for (int x = 0; x < width; ++x) {
                row[3 * x] = in[3 * x + 2];
                row[3 * x + 1] = in[3 * x + 1];
                row[3 * x + 2] = in[3 * x];
            }
        } else {
            std::memcpy(row, in, 3 * static_cast<std::size_t>(width));
        }
    }
    const std::size_t bytes = rowSize * static_cast<std::size_t>(end - top);
    if (std::fwrite(m_vBand.data(), 1, bytes, m_pFile) != bytes) {
        m_bFailed = true;
        m_nWriteError = errno;
    }
    m_nNextEnd = top;
    m_nWritten += bytes;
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
