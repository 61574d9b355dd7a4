// Opening a JPEG file for repair: the picture decoded (and, when asked, put into the
// working layout), the engine loaded with it and the file's block statistics, and the
// file's metadata kept for the save.
#pragma once

#include <string>

#include "imagefiles/image_loader.h"
#include "imagefiles/picture_budget.h"
#include "imaging/image.h"
#include "workflow/metadata.h"
#include "workflow/status.h"

namespace JPEG {
class DJpegFixer;
class FileCoefficients;
} // namespace JPEG

namespace workflow {

struct OpenOptions {
    int Format = rastra::ffJPEG; // the loader's format code; ffByName picks it by the name
    // Top-down rows of B, G, R bytes, the layout the desktop shows and the picture tools
    // work on. The engine reads and renders either layout to the same pixels and the savers
    // write a picture's pixels whatever its layout, so a caller that only repairs and saves
    // may keep the decoded layout and save the conversion.
    bool WorkingLayout = true;
    // Pictures beyond it are refused before they are decoded; the engine takes it too.
    rastra::PictureBudget Budget;
    // Set: receives the file's quantised coefficients and tables, for the faithful step and
    // the suggested positions, read with the statistics. A file
    // whose layout the step cannot follow opens all the same, with none held.
    JPEG::FileCoefficients* Coefficients = nullptr;
};

// Decodes `file` into `picture`, loads `engine` with it and fills `metadata`. The engine
// converts the lines into its planes on its threads as they are decoded, and the file's
// block statistics are read beside the decoding on a thread of their own when the engine
// has more than one (after it otherwise: both read the same file, and neither needs the
// other), so set the engine's thread count first. The picture is rebuilt from the
// coefficients that read decodes (as it decodes them, or at its end on one thread) instead
// of being decoded a second time; it is the same picture, and libjpeg decodes it when the
// rebuild cannot. Fails with
// Unreadable, WorkingLayout or NoStatistics, the Problem saying why where the readers or the engine
// know; on failure the engine keeps what it held, `metadata` is unchanged and `picture` is not to
// be used. A damaged file that still decoded opens, with the damage in the Problem of the success.
// Memory running out while decoding or loading comes as std::bad_alloc.
Status OpenForRepair(const std::string& file, const OpenOptions& options, JPEG::DJpegFixer& engine,
                     rastra::GDIImage& picture, Metadata& metadata);

} // namespace workflow
