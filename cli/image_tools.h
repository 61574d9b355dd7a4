// Applies the picture tools of the command line to a repaired picture: the median
// noise reduction, then the resize, each as the desktop program does it.
#pragma once

#include <string>

#include "cli/image_tools_options.h"

namespace rastra {
class GDIImage;
}

namespace cli {

// `picture` is in the working layout (ifBGR, st8). Returns an empty string on success,
// else the reason in a user's words, and the picture is then not to be saved. `threads`
// share the work of the tools (0: one per available processor).
std::string ApplyImageTools(const ImageTools& tools, rastra::GDIImage& picture, int threads = 0);

} // namespace cli
