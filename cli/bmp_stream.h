#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imagefiles/safe_write.h"
#include "imaging/image.h"

namespace cli {

// Writes a 24-bit bottom-up BMP file band by band while the picture is still being made,
// with the same bytes the image loader's BMP writer produces for the finished picture. The
// file is built under a temporary name and takes the output's place only in Finish, after
// every line was written and the file closed without error; otherwise it is removed.
class BmpStream {
public:
    BmpStream(const std::string& output, rastra::Replace replace) : m_Target(output, replace) {}
    // An unfinished file is closed and removed (by the safe writer).
    ~BmpStream() = default;
    BmpStream(const BmpStream&) = delete;
    BmpStream& operator=(const BmpStream&) = delete;

    // Checks the picture's layout and size and writes the headers. False when the picture
    // cannot be written as a BMP file or the temporary file cannot be made.
    bool Begin(const rastra::Image& picture);
    // Writes picture lines top .. end-1 (counted from the top), bottom line first. Bands
    // must come from the bottom up without gaps; a failed write is remembered for Finish.
    void WriteLines(const rastra::Image& picture, int top, int end);
    // True when every line was written and the file is in the output's place.
    bool Finish();

private:
    rastra::SafeWrite m_Target;
    std::FILE* m_pFile = nullptr; // the safe writer's stream, owned there
    std::vector<unsigned char> m_vBand;
    std::uint64_t m_nRowSize = 0;
    int m_nNextEnd = 0;           // the line above the last one written
    std::uint64_t m_nWritten = 0; // bytes handed to the file
    std::uint64_t m_nQueued = 0;  // bytes whose write-out to the disk has been started
    bool m_bFailed = false;
    int m_nWriteError = 0; // errno of the failed write
};

} // namespace cli
