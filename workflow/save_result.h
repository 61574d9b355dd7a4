// Saving a repaired picture as a BMP, JPEG or PNG file, with the source's metadata where
// the format and the options carry it.
#pragma once

#include <string>

#include "imagefiles/png_encoder.h"
#include "workflow/metadata.h"
#include "workflow/status.h"

namespace rastra {
class GDIImage;
}

namespace workflow {

enum class FileType { Bmp, Jpg, Png };

struct SaveOptions {
    FileType Format = FileType::Png;
    int Quality = 100;    // JPEG only, 1..100
    bool KeepExif = true; // JPEG only: write the source's APP1 block when there is one
    int PngCompression = rastra::kPngCompressionDefault; // PNG only, 0 (fastest) .. 9 (smallest)
    int Threads = 1;                                     // PNG only: threads compressing
};

// Saves the picture (3 bytes per pixel, either layout), converting it in place to the
// layout its format is written from: for a caller that needs the picture no more, the same
// bytes as SaveCopy without a second picture. Fails with CannotWrite, the detail naming
// the file.
Status SaveInPlace(const std::string& file, rastra::GDIImage& picture, const Metadata& metadata,
                   const SaveOptions& options);
// The same from a copy; the picture stays as it is.
Status SaveCopy(const std::string& file, const rastra::GDIImage& picture, const Metadata& metadata,
                const SaveOptions& options);

} // namespace workflow
