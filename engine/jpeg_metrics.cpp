// Block statistics from the quantised DCT coefficients of component 0, read with
// jpeg_read_coefficients: only header parsing and entropy decoding, no pixels.
//
// libjpeg reports fatal errors through its error_exit hook; the read guard jumps back to the
// read with a jmp_buf of its own, so several reads may run in different threads at once. The
// guard also refuses a picture beyond the budget before the coefficient arrays are
// allocated, and a file of too many scans while they are filled.
#include "engine/jpeg_metrics.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include <jpeglib.h>

#include "engine/file_coefficients.h"
#include "engine/thread_team.h"
#include "engine/whole_block_arrays.h"
#include "imagefiles/coefficient_feed.h"
#include "imagefiles/jpeg_guard.h"

namespace JPEG {

namespace {

struct Grid {
    int width = 0;
    int height = 0;
    std::vector<BlockTypeEnum> classes;
    std::vector<std::int32_t> counts;
    JBLOCKARRAY rows = nullptr; // component 0's block rows while it is read
    // The threads that share the passes after the entropy decoding; none for a small picture
    // or a read on one thread. Here, not in the read's own frame, which libjpeg's errors
    // leave by a jump.
    std::unique_ptr<ThreadTeam> team;
};

// Pictures of fewer block rows are classified and kept on the reading thread alone.
constexpr int kRowsForThreads = 64;
constexpr int kClassifyRows = 16; // block rows a task

// Classifies every block of grid.rows, on grid.team when there is one. Calls nothing of
// libjpeg's, so no error can jump out of it.
void ClassifyRows(Grid& grid, const std::uint16_t quantisation[64]) {
    ForEachBand(grid.team.get(), grid.height, kClassifyRows, [&](int begin, int end) {
        for (int r = begin; r < end; ++r) {
            const std::int16_t(*blocks)[64] = grid.rows[r];
            for (int c = 0; c < grid.width; ++c) {
                const BlockClass result = DJpegMetrics::ClassifyBlock(blocks[c], quantisation);
                const std::size_t index = static_cast<std::size_t>(r) * grid.width + c;
                grid.classes[index] = result.type;
                grid.counts[index] = result.count;
            }
        }
    });
}

const JQUANT_TBL* QuantisationTable(const jpeg_decompress_struct& cinfo) {
    if (cinfo.quant_tbl_ptrs[0] != nullptr)
        return cinfo.quant_tbl_ptrs[0];
    // Slot 0 left empty: the table component 0 itself references.
    const jpeg_component_info& component = cinfo.comp_info[0];
    if (component.quant_table != nullptr)
        return component.quant_table;
    if (component.quant_tbl_no >= 0 && component.quant_tbl_no < NUM_QUANT_TBLS)
        return cinfo.quant_tbl_ptrs[component.quant_tbl_no];
    return nullptr;
}

// The row pointers of the first three components' block arrays (null for those not made).
void ComponentRows(jpeg_decompress_struct& cinfo, JBLOCKARRAY rows[3]) {
    for (int c = 0; c < 3; ++c)
        rows[c] = c < cinfo.num_components ? WholeBlockRows(cinfo, c) : nullptr;
}

// Hands the block rows decoded so far to the feed.
void FeedProgress(void* context, jpeg_decompress_struct& cinfo) {
    JBLOCKARRAY rows[3];
    ComponentRows(cinfo, rows);
    static_cast<rastra::CoefficientFeed*>(context)->Progress(cinfo, rows);
}

// Ends the feed (when there is one) and then the decompressor, whose arrays it reads.
void Destroy(jpeg_decompress_struct& cinfo, rastra::CoefficientFeed* feed) {
    if (feed != nullptr)
        feed->Close();
    jpeg_destroy_decompress(&cinfo);
}

// Fills grid from the stream. The jump back from a fatal error lands in this frame, where
// only trivially destructible locals live; the grid and the guard belong to the caller,
// which drops the grid when this returns false.
bool DecodeStatistics(std::FILE* stream, Grid& grid, rastra::JpegReadGuard& guard,
                      FileCoefficients* keep, rastra::CoefficientFeed* feed, int threads) {
    // Zeroed, so that releasing it is safe even when creating it failed part way.
    jpeg_decompress_struct cinfo{};
    guard.Attach(cinfo);
    if (setjmp(guard.Jump())) {
        Destroy(cinfo, feed);
        return false;
    }
    guard.Create(cinfo);
    KeepBlockArraysWhole(cinfo);
    jpeg_stdio_src(&cinfo, stream);
    if (feed != nullptr) {
        rastra::CoefficientFeed::KeepSegments(cinfo);
        guard.SetProgressListener(FeedProgress, feed);
    }
    jpeg_read_header(&cinfo, TRUE);

    const J_COLOR_SPACE space = cinfo.jpeg_color_space;
    if (space != JCS_GRAYSCALE && space != JCS_YCbCr && space != JCS_YCCK) {
        guard.Refuse(space == JCS_RGB    ? rastra::ReadFailure::RgbCoded
                     : space == JCS_CMYK ? rastra::ReadFailure::Cmyk
                                         : rastra::ReadFailure::OtherColour);
        Destroy(cinfo, feed);
        return false;
    }
    // The coefficient arrays of every component are allocated next, for the whole picture.
    if (!guard.AdmitsPicture(cinfo)) {
        Destroy(cinfo, feed);
        return false;
    }
    if (feed != nullptr)
        feed->Begin(cinfo);

    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&cinfo);
    // The arrays are whole in memory: their row pointers serve every pass below.
    JBLOCKARRAY rows[3];
    ComponentRows(cinfo, rows);
    if (feed != nullptr && arrays != nullptr)
        feed->Complete(cinfo, rows);
    const jpeg_component_info& component = cinfo.comp_info[0];
    const long long width = component.width_in_blocks;
    const long long height = component.height_in_blocks;
    const JQUANT_TBL* table = QuantisationTable(cinfo);
    if (arrays == nullptr || rows[0] == nullptr || width * height < 1 || table == nullptr) {
        Destroy(cinfo, feed);
        return false;
    }

    grid.width = static_cast<int>(width);
    grid.height = static_cast<int>(height);
    grid.classes.resize(static_cast<std::size_t>(width * height));
    grid.counts.resize(static_cast<std::size_t>(width * height));
    grid.rows = rows[0];
    const int teamSize = threads > 0 ? threads : AvailableProcessors();
    if (teamSize > 1 && grid.height >= kRowsForThreads)
        grid.team = std::make_unique<ThreadTeam>(teamSize);
    ClassifyRows(grid, table->quantval);
    grid.rows = nullptr;

    if (keep != nullptr)
        keep->Capture(cinfo, arrays, grid.team.get());
    grid.team.reset();

    if (feed != nullptr)
        feed->Close();
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace

bool DJpegMetrics::ReadJpegFile(const std::string& fileName) {
    return ReadJpegFile(fileName, rastra::PictureBudget(), nullptr);
}

bool DJpegMetrics::ReadJpegStream(std::FILE* stream) {
    return ReadJpegStream(stream, rastra::PictureBudget(), nullptr);
}

bool DJpegMetrics::ReadJpegFile(const std::string& fileName, const rastra::PictureBudget& budget,
                                rastra::ReadProblem* problem, FileCoefficients* keep,
                                rastra::CoefficientFeed* feed) {
    // Made first, so that it outlives the stream.
    const std::unique_ptr<char[]> buffer(new char[rastra::kJpegReadBuffer]);
    std::FILE* stream = std::fopen(fileName.c_str(), "rb");
    if (stream == nullptr) {
        if (problem != nullptr) {
            *problem = rastra::ReadProblem();
            problem->Kind = rastra::ReadFailure::CannotOpen;
            problem->Detail = std::strerror(errno);
        }
        if (feed != nullptr)
            feed->Close();
        return false;
    }
    std::setvbuf(stream, buffer.get(), _IOFBF, rastra::kJpegReadBuffer);
    const bool result = ReadJpegStream(stream, budget, problem, keep, feed);
    std::fclose(stream);
    return result;
}

bool DJpegMetrics::ReadJpegStream(std::FILE* stream, const rastra::PictureBudget& budget,
                                  rastra::ReadProblem* problem, FileCoefficients* keep,
                                  rastra::CoefficientFeed* feed) {
    if (stream == nullptr) {
        if (feed != nullptr)
            feed->Close();
        return false;
    }
    const long start = std::ftell(stream);
    rastra::JpegReadGuard guard(budget);
    Grid grid;
    const bool read = DecodeStatistics(stream, grid, guard, keep, feed, m_nReadThreads);
    if (problem != nullptr)
        *problem = read ? guard.Warnings() : guard.Failure(stream, start);
    if (!read)
        return false;
    return SetGrid(grid.width, grid.height, std::move(grid.classes), std::move(grid.counts));
}

bool DJpegMetrics::SetGrid(int width, int height, std::vector<BlockTypeEnum> classes,
                           std::vector<std::int32_t> counts) {
    if (width < 1 || height < 1)
        return false;
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (classes.size() != size || counts.size() != size)
        return false;
    m_nWidthInBlocks = width;
    m_nHeightInBlocks = height;
    m_vBlockClasses = std::move(classes);
    highFrequencyCount = std::move(counts);
    return true;
}

namespace {

// Masks over the 64 positions in natural order: the five low frequencies (row + column < 3)
// and the high ones; the DC term is in neither.
struct FrequencyMasks {
    std::uint32_t low[64], high[64];
    constexpr FrequencyMasks() : low(), high() {
        for (int i = 1; i < 64; ++i) {
            const bool isLow = i / 8 + i % 8 < 3;
            low[i] = isLow ? ~0u : 0u;
            high[i] = isLow ? 0u : ~0u;
        }
    }
};
constexpr FrequencyMasks kMasks;

} // namespace

namespace {

// The classification's one body, inlined into each entry below so that the compiler fits
// its loop to that entry's instructions. A term counts when its magnitude |q x c| is above
// 5; the magnitudes reach 65535 x 32768 at most, within 32 unsigned bits. The loop has no
// branch, so that it runs in vector lanes; its counts and sums are those of a loop that
// skips the other terms.
__attribute__((always_inline)) inline BlockClass Classify(const std::int16_t coefficients[64],
                                                          const std::uint16_t quantisation[64]) {
    std::uint32_t lowCount = 0, highCount = 0;
    std::uint64_t lowSum = 0, highSum = 0;
    for (int i = 0; i < 64; ++i) {
        const std::int32_t c = coefficients[i];
        const auto magnitude = static_cast<std::uint16_t>(c < 0 ? -c : c);
        const std::uint32_t m = static_cast<std::uint32_t>(quantisation[i]) * magnitude;
        const std::uint32_t significant = m > 5 ? ~0u : 0u;
        const std::uint32_t low = significant & kMasks.low[i];
        const std::uint32_t high = significant & kMasks.high[i];
        lowCount += low & 1u;
        highCount += high & 1u;
        lowSum += m & low;
        highSum += m & high;
    }
    const double lowMean = lowCount != 0 ? static_cast<double>(lowSum) / lowCount : 0.0;
    const double highMean = highCount != 0 ? static_cast<double>(highSum) / highCount : 0.0;
    BlockTypeEnum type;
    if (highCount <= 7)
        type = Flat;
    else if (0.8 * highMean > lowMean)
        type = Detailed;
    else
        type = Textured;
    return {type, static_cast<int>(highCount)};
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUELLMARK_AVX2_CLASSIFY 1
__attribute__((target("avx2"))) BlockClass ClassifyAvx2(const std::int16_t coefficients[64],
                                                        const std::uint16_t quantisation[64]) {
    return Classify(coefficients, quantisation);
}
#endif

} // namespace

BlockClass DJpegMetrics::ClassifyBlock(const std::int16_t coefficients[64],
                                       const std::uint16_t quantisation[64]) {
#ifdef QUELLMARK_AVX2_CLASSIFY
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return ClassifyAvx2(coefficients, quantisation);
#endif
    return Classify(coefficients, quantisation);
}

BlockClass DJpegMetrics::ClassifyBlockPortable(const std::int16_t coefficients[64],
                                               const std::uint16_t quantisation[64]) {
    return Classify(coefficients, quantisation);
}

} // namespace JPEG
