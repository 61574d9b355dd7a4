#pragma once

// Slider positions suggested by a file's own quantisation tables: the coarser its luma
// quantisers at the lowest frequencies, the stronger the repair. Works alike for the
// standard tables at any quality and for the tables cameras and editors write.

namespace JPEG {

class FileCoefficients;

struct SuggestedPositions {
    int Blotch = 0;
    int Artifacts = 0;
    int Contrast = 0;
    int Crispness = 0;
};

// The mean of the luma table's entries at the five lowest frequencies after DC (row +
// column < 3); 0 when nothing is held.
double LowFrequencyQuantiser(const FileCoefficients& file);
SuggestedPositions SuggestPositions(const FileCoefficients& file);
// The same from the mean itself.
SuggestedPositions SuggestPositions(double lowFrequencyQuantiser);

} // namespace JPEG
