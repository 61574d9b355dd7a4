// Saving a repaired picture as a BMP, JPEG or PNG file, with the source's metadata where
// the format and the options carry it.
#pragma once

#include <string>

#include "imagefiles/png_encoder.h"
#include "imagefiles/safe_write.h"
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
    // Whether a file that exists at the target when it is written is replaced; without,
    // the save fails with "FILE exists" and that file stays.
    rastra::Replace Replace = rastra::Replace::No;
};

// Saves the picture (3 bytes per pixel, either layout), converting it in place to the
// layout its format is written from: for a caller that needs the picture no more, the same
// bytes as SaveCopy without a second picture. Fails with CannotWrite, the detail naming
// the file and why ("FILE exists", "cannot write FILE: No space left on device").
Status SaveInPlace(const std::string& file, rastra::GDIImage& picture, const Metadata& metadata,
                   const SaveOptions& options);
// The same from a copy; the picture stays as it is.
Status SaveCopy(const std::string& file, const rastra::GDIImage& picture, const Metadata& metadata,
                const SaveOptions& options);

} // namespace workflow
