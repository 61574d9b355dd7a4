#pragma once

#include <array>

#include "engine/file_coefficients.h"

// The faithful step: after a repair, the picture is brought back into the quantisation
// intervals of the file it was decoded from, so that it stays a picture that file could
// have been made from. Each block's DCT coefficients are clamped to within a fraction of a
// quantiser step of the file's own; what lies inside is kept as the repair made it.

namespace rastra {
class Image;
}

namespace JPEG {

// The defaults are the product's for coarse quantisers (SuggestFaithfulOptions picks the
// options for a file): measured on photos at qualities 10 to 75 (see scripts/quality.sh), a
// wide interval where the file holds 0 lets the repair remove the blocking, a narrow one
// elsewhere keeps the texture the file does hold.
struct FaithfulOptions {
    // The interval's width in quantiser steps for the coefficients the file holds as 0,
    // centred on 0: 1 allows everything that quantises to 0, 0 gives the plain decoding.
    double Interval = 1.0;
    // The same for the others; negative: Interval.
    double IntervalNonZero = 0.4;
    // In a smooth block, one that holds no AC coefficient but the two lowest, (0,1) and
    // (1,0), the width for its DC and those two whatever the file holds there; negative:
    // as in other blocks. The whole step lets the repair smooth a clear sky across the
    // block edges, which the narrow interval would put back as steps of the DC.
    double IntervalSmooth = 1.0;
    // The luma's coefficients the file holds as other than 0 may take intervals off their
    // centre, and other ones at other frequencies: per coefficient (natural order, 8 x row +
    // column), how far the interval reaches towards zero and away from it, each given as the
    // width of an interval centred on the file's value (so IntervalNonZero stands for both);
    // negative: IntervalNonZero. A smooth block's DC, (0,1) and (1,0) keep IntervalSmooth.
    // The chroma's keep IntervalNonZero.
    using PerCoefficient = std::array<double, 64>;
    static constexpr PerCoefficient Unset() {
        PerCoefficient widths{};
        for (double& w : widths)
            w = -1.0;
        return widths;
    }
    PerCoefficient LumaTowardZero = Unset();
    PerCoefficient LumaAwayFromZero = Unset();
    // A busy luma block, one that holds at least BusyCoefficients AC coefficients other than
    // 0 (0: no block is busy) and is not taken as smooth (IntervalSmooth), reaches towards
    // zero by these widths instead; negative: LumaTowardZero's.
    int BusyCoefficients = 0;
    PerCoefficient BusyLumaTowardZero = Unset();
    // Chroma replaced by a guided filter of itself steered by the projected luma before it
    // is projected: the window's radius in chroma samples (0: off) and the regulariser, in
    // squared levels (larger keeps the chroma flatter where the luma varies little).
    int GuidedRadius = 2;
    double GuidedEpsilon = 25.0;
};

// picture: 3 bytes a pixel (ifRGB or ifBGR, st8), either row order, the file's size.
// threads: 0 for one per processor. The result is the same to the byte for every count.
// false, with the picture untouched, when it does not match the file or nothing is held.
bool ApplyFaithfulStep(rastra::Image& picture, const FileCoefficients& file,
                       const FaithfulOptions& options, int threads);
// The same for the MCUs that meet the inclusive rectangle x0..x1, y0..y1 (clamped to the
// picture); pixels of those MCUs outside the rectangle are written too.
bool ApplyFaithfulStepRect(rastra::Image& picture, const FileCoefficients& file,
                           const FaithfulOptions& options, int threads, int x0, int y0, int x1,
                           int y1);

} // namespace JPEG
