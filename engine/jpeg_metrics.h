#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imagefiles/picture_budget.h"
#include "imagefiles/read_problem.h"

// Per-block statistics read from a JPEG file's quantised DCT coefficients (component 0):
// every 8x8 block is classed flat, textured or detailed, and its significant
// high-frequency coefficients are counted. No pixel is decoded.

namespace rastra {
class CoefficientFeed;
}

namespace JPEG {

class FileCoefficients;

enum BlockTypeEnum { Flat = 0, Textured = 1, Detailed = 2, Outside = 3 };

// Result of classifying one block.
struct BlockClass {
    BlockTypeEnum type;
    int count; // significant high-frequency coefficients
};

class DJpegMetrics {
public:
    DJpegMetrics() = default;
    virtual ~DJpegMetrics() = default;

    // false when the file cannot be opened or ReadJpegStream fails.
    bool ReadJpegFile(const std::string& fileName);
    // Replaces the grid on success; on failure the previous grid is kept. Safe to run in
    // several threads at once on different objects (no global error state).
    bool ReadJpegStream(std::FILE* stream);
    // The same reads under a budget (the default one above): a picture beyond it is
    // refused before its coefficients are read. problem, when given, says why a read
    // failed, or after one that succeeded whether the data was damaged. keep, when given,
    // receives every component's coefficients (or the reason they are not held). feed,
    // when given, hands the block rows on to a rebuild of the pixels as they are decoded
    // (and is closed, on every path, before they go).
    bool ReadJpegFile(const std::string& fileName, const rastra::PictureBudget& budget,
                      rastra::ReadProblem* problem, FileCoefficients* keep = nullptr,
                      rastra::CoefficientFeed* feed = nullptr);
    bool ReadJpegStream(std::FILE* stream, const rastra::PictureBudget& budget,
                        rastra::ReadProblem* problem, FileCoefficients* keep = nullptr,
                        rastra::CoefficientFeed* feed = nullptr);

    // Outside with count 0 off the grid. Inline: the stages look blocks up all the time.
    BlockTypeEnum BlockClassAt(int column, int row, int* count = nullptr) const {
        if (column < 0 || row < 0 || column >= m_nWidthInBlocks || row >= m_nHeightInBlocks) {
            if (count != nullptr)
                *count = 0;
            return Outside;
        }
        const std::size_t index = static_cast<std::size_t>(row) * m_nWidthInBlocks + column;
        if (count != nullptr)
            *count = highFrequencyCount[index];
        return m_vBlockClasses[index];
    }

    // coefficients and quantisation values in natural (row-major) order.
    static BlockClass ClassifyBlock(const std::int16_t coefficients[64],
                                    const std::uint16_t quantisation[64]);
    // The same without the wider vectors ClassifyBlock uses where the processor has them.
    static BlockClass ClassifyBlockPortable(const std::int16_t coefficients[64],
                                            const std::uint16_t quantisation[64]);

    // Replaces the grid with given classes and counts (row-major, width x height entries
    // each), as a read would; false and nothing changed when the sizes do not match.
    bool SetGrid(int width, int height, std::vector<BlockTypeEnum> classes,
                 std::vector<std::int32_t> counts);

    int WidthInBlocks() const { return m_nWidthInBlocks; }
    int HeightInBlocks() const { return m_nHeightInBlocks; }

    // Threads that share what a read does once the file's blocks are decoded: the
    // classification and the copy of the coefficients to keep (1 by default; 0 for one
    // per processor). The entropy decoding itself stays on the reading thread.
    void SetReadThreads(int threads) { m_nReadThreads = threads; }

private:
    int m_nReadThreads = 1;
    std::int32_t m_nWidthInBlocks = 0;
    std::int32_t m_nHeightInBlocks = 0;
    std::vector<BlockTypeEnum> m_vBlockClasses;
    std::vector<std::int32_t> highFrequencyCount;
};

} // namespace JPEG
