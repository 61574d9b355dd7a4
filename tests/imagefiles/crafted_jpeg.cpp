#include "crafted_jpeg.h"

#include <stdexcept>
#include <vector>

#include "testkit/jpeg_encoding.h"

namespace crafted {
namespace {

unsigned Byte(const std::string& s, std::size_t i) {
    return static_cast<unsigned char>(s[i]);
}

// [start, end) of each marker segment after SOI; a scan's range includes its data.
struct Segment {
    unsigned marker;
    std::size_t start, end;
};

std::vector<Segment> Segments(const std::string& jpeg) {
    std::vector<Segment> out;
    std::size_t at = 2;
    while (at + 1 < jpeg.size() && Byte(jpeg, at) == 0xFF) {
        const unsigned marker = Byte(jpeg, at + 1);
        if (marker == 0xD9) {
            out.push_back({marker, at, at + 2});
            break;
        }
        std::size_t end = at + 2 + (Byte(jpeg, at + 2) << 8 | Byte(jpeg, at + 3));
        if (marker == 0xDA) {
            while (end + 1 < jpeg.size() &&
                   !(Byte(jpeg, end) == 0xFF && Byte(jpeg, end + 1) != 0 &&
                     (Byte(jpeg, end + 1) < 0xD0 || Byte(jpeg, end + 1) > 0xD7)))
                ++end;
        }
        out.push_back({marker, at, end});
        at = end;
    }
    return out;
}

} // namespace

std::string Encode(int width, int height, Coding coding, bool progressive) {
    testkit::JpegRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    const bool fourChannels = coding == Coding::Cmyk || coding == Coding::Ycck;
    recipe.components = coding == Coding::Grey ? 1 : fourChannels ? 4 : 3;
    recipe.input = coding == Coding::Grey ? JCS_GRAYSCALE : fourChannels ? JCS_CMYK : JCS_RGB;
    recipe.coded = coding == Coding::Grey   ? JCS_GRAYSCALE
                   : coding == Coding::Rgb  ? JCS_RGB
                   : coding == Coding::Cmyk ? JCS_CMYK
                   : coding == Coding::Ycck ? JCS_YCCK
                                            : JCS_YCbCr;
    recipe.quality = 75;
    recipe.progressive = progressive;
    const std::size_t stride = static_cast<std::size_t>(width) * recipe.components;
    recipe.pixels.resize(stride * static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        for (std::size_t i = 0; i < stride; ++i)
            recipe.pixels[y * stride + i] =
                static_cast<unsigned char>((i * 7 + y * 13) ^ (i / 5 + y / 3));
    }
    const testkit::Bytes file = testkit::EncodeJpeg(recipe);
    if (file.empty())
        throw std::runtime_error("crafted::Encode: libjpeg refused the picture");
    return std::string(file.begin(), file.end());
}

std::string WithFrameSize(std::string jpeg, int width, int height) {
    for (const Segment& s : Segments(jpeg)) {
        if (s.marker >= 0xC0 && s.marker <= 0xC2) {
            jpeg[s.start + 5] = static_cast<char>(height >> 8);
            jpeg[s.start + 6] = static_cast<char>(height & 0xFF);
            jpeg[s.start + 7] = static_cast<char>(width >> 8);
            jpeg[s.start + 8] = static_cast<char>(width & 0xFF);
        }
    }
    return jpeg;
}

std::string WithScans(const std::string& jpeg, int scans) {
    const std::vector<Segment> segments = Segments(jpeg);
    int have = 0;
    const Segment* first = nullptr;
    for (const Segment& s : segments) {
        if (s.marker == 0xDA) {
            ++have;
            if (first == nullptr)
                first = &s;
        }
    }
    if (first == nullptr || scans < have)
        throw std::invalid_argument("WithScans: no scan, or fewer scans than the file has");
    const std::string scan = jpeg.substr(first->start, first->end - first->start);
    std::string out = jpeg.substr(0, first->end);
    for (int i = have; i < scans; ++i)
        out += scan;
    return out + jpeg.substr(first->end);
}

std::string WithCorruptData(std::string jpeg) {
    for (const Segment& s : Segments(jpeg)) {
        if (s.marker == 0xDA) {
            const std::size_t data =
                s.start + 2 + (Byte(jpeg, s.start + 2) << 8 | Byte(jpeg, s.start + 3));
            // A restart marker where no restart interval was set ends the scan's data
            // early: the decoder fills the rest of the scan in and goes on.
            const std::size_t middle = data + (s.end - data) / 3;
            jpeg[middle] = static_cast<char>(0xFF);
            jpeg[middle + 1] = static_cast<char>(0xD0);
            return jpeg;
        }
    }
    return jpeg;
}

} // namespace crafted
