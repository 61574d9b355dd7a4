// Saving a repaired picture as a BMP, JPEG or PNG file, with the source's metadata where
// the format and the options carry it.
#pragma once

#include <string>
#include <vector>

#include "imagefiles/png_encoder.h"
#include "imagefiles/safe_write.h"
#include "workflow/metadata.h"
#include "workflow/status.h"

namespace rastra {
class GDIImage;
}

namespace workflow {

enum class FileType { Bmp, Jpg, Png };

// What of the source's metadata a JPEG or PNG file carries.
enum class Carried {
    // The first APP1 block (JPEG only, when KeepExif) and the colour profile: the desktop.
    Exif1AndProfile,
    // Every APP1 in file order (the EXIF one when KeepExif), the profile, IPTC and
    // comments; PNG gets the profile, the EXIF block and the XMP packet: the batch.
    Everything,
    Nothing,
};

struct SaveOptions {
    FileType Format = FileType::Png;
    int Quality = 100;    // JPEG only, 1..100
    bool KeepExif = true; // JPEG only: write the source's APP1 block when there is one
    int PngCompression = rastra::kPngCompressionDefault; // PNG only, 0 (fastest) .. 9 (smallest)
    int Threads = 1;                                     // PNG only: threads compressing
    // Whether a file that exists at the target when it is written is replaced; without,
    // the save fails with "FILE exists" and that file stays.
    rastra::Replace Replace = rastra::Replace::No;
    Carried Metadata = Carried::Exif1AndProfile;
    // The picture was resized from the source's size: its EXIF block gets the new pixel
    // dimensions and loses the thumbnail (Everything only).
    bool Resized = false;
    // A picture that is exactly grey from a grey source is written grey (one-component
    // JPEG, 8-bit grey PNG).
    bool GreyStaysGrey = false;
    // PNG only: the share of the compression done, 0..1000, on the calling thread.
    rastra::DeflateProgressFn Progress = nullptr;
    void* ProgressHandle = nullptr;
    // Receives the names of malformed blocks left out ("ICC profile", ...); may be null.
    std::vector<std::string>* LeftOut = nullptr;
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
