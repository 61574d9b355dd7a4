#include "cli/sample_exif.h"

#include <cstdint>

namespace sample {
namespace {

void Put16(std::vector<unsigned char>& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<unsigned char>(v & 0xFF);
    out[at + 1] = static_cast<unsigned char>(v >> 8);
}

void Put32(std::vector<unsigned char>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

} // namespace

std::vector<unsigned char> BuildSampleExif(const std::string& description) {
    // Offsets inside the TIFF structure count from its "II" header, which follows the
    // six bytes "Exif\0\0". Entries are sorted by tag, as readers expect.
    const std::string software = kSampleSoftware;
    constexpr std::size_t kTiff = 6;
    constexpr std::uint32_t kIfd = 8;
    constexpr std::uint16_t kEntries = 3;
    const std::uint32_t dataStart = kIfd + 2 + 12 * kEntries + 4;
    const std::uint32_t descCount = static_cast<std::uint32_t>(description.size() + 1);
    const std::uint32_t descAt = dataStart;
    const std::uint32_t softAt = descAt + ((descCount + 1) & ~1u); // word-aligned values
    const std::uint32_t softCount = static_cast<std::uint32_t>(software.size() + 1);
    const std::uint32_t end = softAt + ((softCount + 1) & ~1u);

    std::vector<unsigned char> out(kTiff + end, 0);
    const char header[] = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0};
    for (std::size_t i = 0; i < sizeof header; ++i)
        out[i] = static_cast<unsigned char>(header[i]);
    Put32(out, kTiff + 4, kIfd);
    Put16(out, kTiff + kIfd, kEntries);

    auto entry = [&](int n, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                     std::uint32_t value) {
        const std::size_t at = kTiff + kIfd + 2 + 12 * static_cast<std::size_t>(n);
        Put16(out, at, tag);
        Put16(out, at + 2, type);
        Put32(out, at + 4, count);
        Put32(out, at + 8, value);
    };
    constexpr std::uint16_t kAscii = 2, kShort = 3;
    entry(0, 0x010E, kAscii, descCount, descAt); // ImageDescription
    entry(1, 0x0112, kShort, 1, 1);              // Orientation: top-left, value in place
    entry(2, 0x0131, kAscii, softCount, softAt); // Software
    // The next-IFD offset after the entries stays 0: there is only one IFD.
    for (std::size_t i = 0; i < description.size(); ++i)
        out[kTiff + descAt + i] = static_cast<unsigned char>(description[i]);
    for (std::size_t i = 0; i < software.size(); ++i)
        out[kTiff + softAt + i] = static_cast<unsigned char>(software[i]);
    return out;
}

} // namespace sample
