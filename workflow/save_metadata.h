// What a saved file carries of its source besides the pixels, chosen by the save's options,
// and the grey form of a picture that is exactly grey.
#pragma once

#include <string>
#include <vector>

#include "imagefiles/picture_metadata.h"
#include "workflow/metadata.h"
#include "workflow/save_result.h"

namespace rastra {
class GDIImage;
}

namespace workflow {

struct OutputMetadata {
    std::vector<rastra::JpegSegment> Jpeg; // after the JFIF header
    std::vector<rastra::PngChunk> Png;     // between IHDR and the image data
};

// For a picture of width x height (the new size when options.Resized); the names of
// malformed blocks left out are added to leftOut.
OutputMetadata ChooseMetadata(const Metadata& metadata, const SaveOptions& options, int width,
                              int height, std::vector<std::string>& leftOut);

// An 8-bit grey copy of an 8-bit RGB picture whose three samples are equal in every
// pixel; false (grey untouched) for any other picture.
bool GreyCopy(const rastra::GDIImage& rgb, rastra::GDIImage& grey);

} // namespace workflow
