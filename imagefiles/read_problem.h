// Why a picture file could not be read, or what was wrong with one that was: the readers
// and the engine's statistics read fill one of these, and the front ends put it in words
// with DescribeProblem. The libraries themselves never print it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rastra {

enum class ReadFailure {
    None,
    CannotOpen,   // Detail: the system's reason
    Empty,        // a file of no bytes
    NotJpeg,      // Detail: the format it is where recognised ("PNG"), else empty
    Truncated,    // the header ends before the picture starts
    Cmyk,         // CMYK or YCCK colour
    RgbCoded,     // components coded as R, G, B (no luminance to classify)
    OtherColour,  // any other colour space
    TooLarge,     // Width x Height beyond the budget (see PictureBudget)
    TooManyScans, // Count scans, Limit allowed
    OutOfMemory,
    Corrupt,    // a fatal codec error; Detail: the codec's message
    Unreadable, // a BMP or PNG file its reader refused; Detail: the format where recognised
    Damaged,    // read, but the data ended early or was corrupt; Detail: what (see below)
};

struct ReadProblem {
    ReadFailure Kind = ReadFailure::None;
    std::string Detail;
    std::uint64_t Width = 0, Height = 0;
    std::uint64_t Count = 0, Limit = 0;
    std::string LimitText; // the budget in words, for TooLarge

    // A damaged file still gave a picture; every other kind but None is a refusal.
    bool Refused() const { return Kind != ReadFailure::None && Kind != ReadFailure::Damaged; }
    bool Damaged() const { return Kind == ReadFailure::Damaged; }
};

// The problem in a user's words, e.g. "not a JPEG file: it is a PNG file",
// "picture too large (65500 x 65500, limit 153 megapixels)", "damaged JPEG: truncated";
// empty for None.
std::string DescribeProblem(const ReadProblem& problem);

// The name of a picture format recognised by its first bytes ("PNG", "BMP", "GIF",
// "WebP", "TIFF", "JPEG"), or empty.
std::string RecogniseFormat(const unsigned char* head, std::size_t size);

} // namespace rastra
