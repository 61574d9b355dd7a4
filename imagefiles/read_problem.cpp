#include "imagefiles/read_problem.h"

#include <cstring>

namespace rastra {

std::string DescribeProblem(const ReadProblem& p) {
    switch (p.Kind) {
    case ReadFailure::None:
        return {};
    case ReadFailure::CannotOpen:
        return p.Detail.empty() ? "cannot open the file"
                                : "cannot open the file (" + p.Detail + ")";
    case ReadFailure::Empty:
        return "empty file";
    case ReadFailure::NotJpeg:
        if (!p.Detail.empty() && p.Detail != "JPEG")
            return "not a JPEG file: it is a " + p.Detail + " file";
        return "not a JPEG file";
    case ReadFailure::Truncated:
        return "truncated";
    case ReadFailure::Cmyk:
        return "CMYK JPEG files are not supported";
    case ReadFailure::RgbCoded:
        return "RGB-coded JPEG files are not supported";
    case ReadFailure::OtherColour:
        return "JPEG files of this colour space are not supported";
    case ReadFailure::TooLarge:
        return "picture too large (" + std::to_string(p.Width) + " x " + std::to_string(p.Height) +
               ", limit " + p.LimitText + ")";
    case ReadFailure::TooManyScans:
        return "too many scans (" + std::to_string(p.Count) + ", limit " + std::to_string(p.Limit) +
               ")";
    case ReadFailure::OutOfMemory:
        return "not enough memory to read this picture";
    case ReadFailure::Corrupt:
        return p.Detail.empty() ? "corrupt JPEG file" : "corrupt JPEG file: " + p.Detail;
    case ReadFailure::Unreadable:
        return p.Detail.empty() ? "cannot read the file as a picture"
                                : "cannot read this " + p.Detail + " file";
    case ReadFailure::Damaged:
        return p.Detail.empty() ? "damaged JPEG" : "damaged JPEG: " + p.Detail;
    }
    return {};
}

std::string RecogniseFormat(const unsigned char* head, std::size_t size) {
    auto starts = [&](const char* magic, std::size_t length) {
        return size >= length && std::memcmp(head, magic, length) == 0;
    };
    if (starts("\x89PNG\r\n\x1a\n", 8))
        return "PNG";
    if (starts("GIF87a", 6) || starts("GIF89a", 6))
        return "GIF";
    if (size >= 12 && starts("RIFF", 4) && std::memcmp(head + 8, "WEBP", 4) == 0)
        return "WebP";
    if (starts("II*\0", 4) || starts("MM\0*", 4))
        return "TIFF";
    if (starts("BM", 2))
        return "BMP";
    if (starts("\xFF\xD8\xFF", 3))
        return "JPEG";
    return {};
}

} // namespace rastra
