#include "imagefiles/png_encoder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <zlib.h>

namespace rastra {

namespace {

// libdeflate's levels behind the settings 0..9. Its levels 8 and 9 gain
// little over 7 at three times the cost, while 10 (near-optimal parsing) is
// much smaller, so the two largest settings take 10 and 12.
constexpr int kDeflateLevel[] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 12};

// IDAT chunks of at most this many bytes: any reader takes them, and a
// picture of many megabytes needs only a few.
constexpr std::size_t kIdatBytes = 1u << 20;

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

void PutU32(unsigned char* p, std::uint32_t value) {
    p[0] = static_cast<unsigned char>(value >> 24);
    p[1] = static_cast<unsigned char>(value >> 16);
    p[2] = static_cast<unsigned char>(value >> 8);
    p[3] = static_cast<unsigned char>(value);
}

// Length, type, data and the CRC of type and data.
bool WriteChunk(std::FILE* stream, const char* type, const unsigned char* data, std::size_t size) {
    if (size > 0x7FFFFFFFu || std::strlen(type) != 4) {
        return false;
    }
    unsigned char head[8];
    PutU32(head, static_cast<std::uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0L, head + 4, 4);
    if (size > 0) {
        crc = crc32_z(crc, data, size);
    }
    unsigned char tail[4];
    PutU32(tail, static_cast<std::uint32_t>(crc));
    return std::fwrite(head, 1, 8, stream) == 8 &&
           (size == 0 || std::fwrite(data, 1, size, stream) == size) &&
           std::fwrite(tail, 1, 4, stream) == 4;
}

// Filter types, and a line-by-line choice (libpng's heuristic: the filter
// whose output, read as signed bytes, has the smallest sum of magnitudes).
enum LineFilter { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4, kSmallestSum = 5 };

int PaethPredictor(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// out receives the filter byte and the filtered line; prev is null for the top line.
void FilterLine(int filter, const unsigned char* line, const unsigned char* prev, std::size_t bytes,
                std::size_t bpp, unsigned char* out) {
    out[0] = static_cast<unsigned char>(filter);
    unsigned char* o = out + 1;
    const std::size_t lead = std::min(bpp, bytes);
    switch (filter) {
    case kNone:
        std::memcpy(o, line, bytes);
        break;
    case kSub:
        std::memcpy(o, line, lead);
        for (std::size_t i = lead; i < bytes; ++i) {
            o[i] = static_cast<unsigned char>(line[i] - line[i - bpp]);
        }
        break;
    case kUp:
        for (std::size_t i = 0; i < bytes; ++i) {
            o[i] = static_cast<unsigned char>(line[i] - (prev != nullptr ? prev[i] : 0));
        }
        break;
    case kAverage:
        for (std::size_t i = 0; i < bytes; ++i) {
            const int left = i >= bpp ? line[i - bpp] : 0;
            const int up = prev != nullptr ? prev[i] : 0;
            o[i] = static_cast<unsigned char>(line[i] - ((left + up) >> 1));
        }
        break;
    default:
        for (std::size_t i = 0; i < bytes; ++i) {
            const int left = i >= bpp ? line[i - bpp] : 0;
            const int up = prev != nullptr ? prev[i] : 0;
            const int corner = i >= bpp && prev != nullptr ? prev[i - bpp] : 0;
            o[i] = static_cast<unsigned char>(line[i] - PaethPredictor(left, up, corner));
        }
        break;
    }
}

std::uint64_t SignedSum(const unsigned char* out, std::size_t bytes) {
    std::uint64_t sum = 0;
    for (std::size_t i = 1; i <= bytes; ++i) {
        sum += static_cast<unsigned>(std::abs(static_cast<int>(static_cast<signed char>(out[i]))));
    }
    return sum;
}

// Lines of the picture in the file's byte order: 16-bit samples swapped to
// big-endian in a copy, 8-bit lines straight from the picture.
class LineSource {
public:
    LineSource(const Image& image, std::size_t bytes)
        : m_Image(image), m_nBytes(bytes), m_bWide(image.m_nSampleType == st16) {
        if (m_bWide) {
            m_vLine[0].resize(bytes);
            m_vLine[1].resize(bytes);
        }
    }
    const unsigned char* Line(int k) {
        const unsigned char* in = m_Image.LineFromTop(k);
        if (!m_bWide) {
            return in;
        }
        unsigned char* copy = m_vLine[k & 1].data();
        for (std::size_t i = 0; i < m_nBytes; i += 2) {
            copy[i] = in[i + 1];
            copy[i + 1] = in[i];
        }
        return copy;
    }

private:
    const Image& m_Image;
    std::size_t m_nBytes;
    bool m_bWide;
    ByteBuffer m_vLine[2];
};

// Lines top to end - 1 filtered into out ((bytes + 1) per line).
void FilterLines(LineSource& source, int strategy, int top, int end, std::size_t bytes,
                 std::size_t bpp, unsigned char* out, ByteBuffer& trial) {
    const unsigned char* prev = top > 0 ? source.Line(top - 1) : nullptr;
    for (int k = top; k < end; ++k, out += bytes + 1) {
        const unsigned char* line = source.Line(k);
        if (strategy != kSmallestSum) {
            FilterLine(strategy, line, prev, bytes, bpp, out);
        } else {
            trial.resize(bytes + 1);
            std::uint64_t best = UINT64_MAX;
            for (int filter = kNone; filter <= kPaeth; ++filter) {
                FilterLine(filter, line, prev, bytes, bpp, trial.data());
                const std::uint64_t sum = SignedSum(trial.data(), bytes);
                if (sum < best) {
                    best = sum;
                    std::memcpy(out, trial.data(), bytes + 1);
                }
            }
        }
        prev = line;
    }
}

// What one thread keeps from band to band.
struct Worker {
    Worker(const Image& image, std::size_t bytes, int level)
        : source(image, bytes), compressor(level), quick(1) {}
    LineSource source;
    BandCompressor compressor;
    BandCompressor quick; // for the trial compressions that choose the filter
    ByteBuffer filtered, sample, trial;
};

// Which filter suits a band best is found by compressing a sample of its
// lines with each strategy at libdeflate's fastest level: the order of the
// sizes there rarely differs from the order at the higher levels, and no
// single filter suits every photograph (Sub wins on some by 10 %, Up on
// others). No filter at all is left out: at the fastest level it often looks
// as good as Sub, at the usual levels it is far worse. The sample is a twelfth of the
// band's lines, but at least kLeastSampleBytes (or the whole band): the few middle lines of
// a small picture often say little of the rest, and a wrong choice costs a chart or a
// thumbnail a third of its size.
constexpr std::size_t kLeastSampleBytes = 64u << 10;

constexpr int kStrategies[] = {kSub, kUp, kAverage, kPaeth, kSmallestSum};

int ChooseStrategy(Worker& w, int top, int end, std::size_t bytes, std::size_t bpp) {
    const int lines = end - top;
    const std::size_t leastLines = (kLeastSampleBytes + bytes) / (bytes + 1); // rounded up
    const int sampleLines = std::max(
        {1, lines / 12, static_cast<int>(std::min(leastLines, static_cast<std::size_t>(lines)))});
    const int from = top + (lines - sampleLines) / 2;
    w.sample.resize(static_cast<std::size_t>(sampleLines) * (bytes + 1));
    int best = kSub;
    std::size_t bestSize = SIZE_MAX;
    for (int strategy : kStrategies) {
        FilterLines(w.source, strategy, from, from + sampleLines, bytes, bpp, w.sample.data(),
                    w.trial);
        const std::size_t size = w.quick.CompressedSize(w.sample.data(), w.sample.size());
        if (size < bestSize) {
            bestSize = size;
            best = strategy;
        }
    }
    return best;
}

// A band of at most kTriedWholeBytes (a thumbnail's) is compressed with every strategy at
// its own level, the smallest kept: the fastest level's order of the sizes, reliable on a
// photograph's thousands of lines, often errs on a thumbnail's few, and five compressions
// of so little take about a millisecond.
constexpr std::size_t kTriedWholeBytes = 16u << 10;

bool CompressSmallest(Worker& w, int top, int end, std::size_t bytes, std::size_t bpp, bool last,
                      DeflatedBand& band) {
    w.filtered.resize(static_cast<std::size_t>(end - top) * (bytes + 1));
    bool any = false;
    for (int strategy : kStrategies) {
        FilterLines(w.source, strategy, top, end, bytes, bpp, w.filtered.data(), w.trial);
        DeflatedBand candidate;
        if (!w.compressor.Compress(w.filtered.data(), w.filtered.size(), last, candidate)) {
            return false;
        }
        if (!any || candidate.packed.size() < band.packed.size()) {
            band = std::move(candidate);
            any = true;
        }
    }
    return true;
}

} // namespace

bool PngCanHold(const Image& image) {
    return image.IsValid() && image.m_nWidth > 0 && image.m_nHeight > 0 &&
           (image.m_nFormat == ifGray || image.m_nFormat == ifRGB || image.m_nFormat == ifRGBA) &&
           (image.m_nSampleType == st8 || image.m_nSampleType == st16);
}

bool EncodePng(std::FILE* stream, const Image& image, const PngWriteSettings& settings,
               const std::vector<PngChunk>& chunks) {
    if (!PngCanHold(image)) {
        return false;
    }
    const int compression =
        std::clamp(settings.compression, kPngCompressionFastest, kPngCompressionSmallest);
    const int depth = image.m_nSampleType == st16 ? 16 : 8;
    const std::size_t pixelBytes =
        static_cast<std::size_t>(ChannelCount(image.m_nFormat) * SampleBytes(image.m_nSampleType));
    const std::size_t lineBytes = static_cast<std::size_t>(image.m_nWidth) * pixelBytes;
    const std::size_t height = static_cast<std::size_t>(image.m_nHeight);
    if (lineBytes + 1 > SIZE_MAX / height) {
        return false;
    }
    const int level = kDeflateLevel[compression];
    // Bands of whole lines, about kDeflateBandBytes each, the same whatever the
    // thread count.
    const int bandLines =
        static_cast<int>(std::max<std::size_t>(1, kDeflateBandBytes / (lineBytes + 1)));
    const std::size_t bandCount = (height + bandLines - 1) / bandLines;
    std::vector<DeflatedBand> bands(bandCount);
    const int threads = std::max(1, settings.threads);
    std::vector<std::unique_ptr<Worker>> workers(static_cast<std::size_t>(threads));
    const bool compressed = RunBands(
        bandCount, threads,
        [&](std::size_t i, int index) {
            auto& w = workers[static_cast<std::size_t>(index)];
            if (!w) {
                w = std::make_unique<Worker>(image, lineBytes, level);
            }
            if (!w->compressor.IsValid() || !w->quick.IsValid()) {
                return false;
            }
            const int top = static_cast<int>(i) * bandLines;
            const int end = std::min(image.m_nHeight, top + bandLines);
            const bool last = i + 1 == bandCount;
            if (level > 0 &&
                static_cast<std::size_t>(end - top) * (lineBytes + 1) <= kTriedWholeBytes) {
                return CompressSmallest(*w, top, end, lineBytes, pixelBytes, last, bands[i]);
            }
            // Stored data gain nothing from filtering.
            const int strategy =
                level == 0 ? kNone : ChooseStrategy(*w, top, end, lineBytes, pixelBytes);
            w->filtered.resize(static_cast<std::size_t>(end - top) * (lineBytes + 1));
            FilterLines(w->source, strategy, top, end, lineBytes, pixelBytes, w->filtered.data(),
                        w->trial);
            if (!w->compressor.Compress(w->filtered.data(), w->filtered.size(), last, bands[i])) {
                return false;
            }
            // The smallest setting also tries libpng's own line-by-line choice, so
            // that it never loses to zlib's best on the filters zlib would see.
            if (compression == kPngCompressionSmallest && strategy != kSmallestSum) {
                DeflatedBand other;
                FilterLines(w->source, kSmallestSum, top, end, lineBytes, pixelBytes,
                            w->filtered.data(), w->trial);
                if (!w->compressor.Compress(w->filtered.data(), w->filtered.size(), last, other)) {
                    return false;
                }
                if (other.packed.size() < bands[i].packed.size()) {
                    bands[i] = std::move(other);
                }
            }
            return true;
        },
        settings.progress, settings.progressHandle);
    workers.clear();
    ByteBuffer packed;
    if (!compressed || !JoinBands(bands, packed)) {
        return false;
    }
    bands.clear();
    const std::size_t packedBytes = packed.size();

    unsigned char header[13];
    PutU32(header, static_cast<std::uint32_t>(image.m_nWidth));
    PutU32(header + 4, static_cast<std::uint32_t>(image.m_nHeight));
    header[8] = static_cast<unsigned char>(depth);
    header[9] = image.m_nFormat == ifGray ? 0 : image.m_nFormat == ifRGB ? 2 : 6;
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filtering, one filter byte per line
    header[12] = 0; // no interlacing
    if (std::fwrite(kSignature, 1, sizeof kSignature, stream) != sizeof kSignature ||
        !WriteChunk(stream, "IHDR", header, sizeof header)) {
        return false;
    }
    for (const PngChunk& chunk : chunks) {
        if (!WriteChunk(stream, chunk.type.c_str(), chunk.data.data(), chunk.data.size())) {
            return false;
        }
    }
    for (std::size_t at = 0; at < packedBytes; at += kIdatBytes) {
        if (!WriteChunk(stream, "IDAT", packed.data() + at,
                        std::min(kIdatBytes, packedBytes - at))) {
            return false;
        }
    }
    return WriteChunk(stream, "IEND", nullptr, 0);
}

} // namespace rastra
