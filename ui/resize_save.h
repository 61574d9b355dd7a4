#pragma once
// "Resize and Save as ...": the result picture resampled to the size chosen in the
// "Image Size" dialog and handed to the save routine; the window keeps its picture.

#include "workflow/picture_tools.h"

// The largest side the command offers.
inline constexpr int kResizeMaxSize = workflow::kMaxResizeSide;
