#pragma once

#include "engine/faithful_step.h"

// The faithful step's intervals suggested by a file's own tables, as the slider positions
// are (suggested_positions.h): the same for the standard tables at any quality and for the
// tables cameras and editors write.

namespace JPEG {

class FileCoefficients;

FaithfulOptions SuggestFaithfulOptions(const FileCoefficients& file);
// The same from the mean of the luma table's five lowest AC entries (LowFrequencyQuantiser).
FaithfulOptions SuggestFaithfulOptions(double lowFrequencyQuantiser);

} // namespace JPEG
