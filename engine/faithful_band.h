#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/faithful_step.h"
#include "engine/file_coefficients.h"

// The faithful step's work on one band of MCU rows, shared by the step's driver
// (faithful_step.cpp) and its kernels (faithful_band.cpp): the band is read from the
// picture into float planes of Y, Cb and Cr with a margin of whole MCUs, its luma
// projected, its chroma guided by that luma and projected, and its own rows written back.

namespace rastra {
class Image;
}

namespace JPEG::faithful {

// Memory a band reuses, left uninitialised: every value is written before it is read.
template <typename T> class Scratch {
public:
    T* Get(std::size_t n) {
        if (n > m_nSize) {
            m_pValues.reset(new T[n]);
            m_nSize = n;
        }
        return m_pValues.get();
    }

private:
    std::unique_ptr<T[]> m_pValues;
    std::size_t m_nSize = 0;
};

struct Job {
    const unsigned char* const* lines; // the picture's lines as the repair left them, top first
    rastra::Image* picture;
    const FileCoefficients* file;
    // Half-widths in quantiser steps per component and coefficient (natural order): for the
    // coefficients the file holds as 0, and for the others towards zero (in a busy block:
    // halfBusyToward) and away from it.
    float halfZero[3][64];
    float halfToward[3][64];
    float halfBusyToward[3][64];
    float halfAway[3][64];
    float halfIntervalSmooth; // for DC, (0,1) and (1,0) of smooth blocks; negative: none
    int busyCoefficients;     // AC coefficients other than 0 that make a block busy; 0: none
    int guidedRadius;
    float guidedEpsilon;
    int redOffset; // byte of red inside a pixel: 0 for RGB, 2 for BGR
    int mcuCol0, mcuCol1;
    int marginColumns; // MCUs of margin left and right of a band
    int marginRows;    // and above and below it
    bool portable;     // the portable kernels even where the processor has wider vectors
};

// The buffers one thread reuses from band to band.
struct BandScratch {
    Scratch<float> planes, work;
    Scratch<int> indices;
    Scratch<float> rgb; // the one-float-at-a-time kernels' rows of pixels
    Scratch<std::int32_t> levels;
    // The rows a band shares with the next band of the same thread (their luma projected,
    // their samples at the chroma's resolution), handed on so that they are made once.
    Scratch<float> carry;
    int carriedFrom = kNoRows; // the file's MCU row the carried rows start at
    int carriedWidth = 0;
    static constexpr int kNoRows = -(1 << 30);
};

// About what one thread's BandScratch grows to for a band of the given MCU rows.
std::size_t BandScratchBytes(const FileCoefficients& file, const Job& job, int mcuRows);

// Projects MCU rows row0 .. row1-1 and writes them back to the picture. handOn: the same
// scratch takes the band from row1 on next, and may be handed the rows the two share.
void ProjectBand(const Job& job, int row0, int row1, BandScratch& scratch, bool handOn);

// The job's half-widths of the intervals that options give.
void SetHalfWidths(const FaithfulOptions& options, Job& job);

// ApplyFaithfulStepRect, with portable: the kernels without the wider vectors of the
// processor (the same bytes), so that tests can run both.
bool ApplyFaithfulStepWith(rastra::Image& picture, const FileCoefficients& file,
                           const FaithfulOptions& options, int threads, int x0, int y0, int x1,
                           int y1, bool portable);

} // namespace JPEG::faithful
