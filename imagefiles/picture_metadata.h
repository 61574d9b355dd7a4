// What a JPEG file carries besides its picture, and what of it an output
// keeps: every APP1 segment (EXIF, XMP, others) in file order, the APP2
// ICC_PROFILE chunks, APP13 (IPTC) and COM segments, and whether the file was
// coded grey. The blocks are carried as they are; only the EXIF block is
// edited, by libexif, when the picture was resized.
#pragma once

#include <string>
#include <vector>

#include "imagefiles/byte_buffer.h"
#include "imagefiles/png_encoder.h"

namespace rastra {

inline constexpr int kMarkerApp1 = 0xE1;
inline constexpr int kMarkerApp2 = 0xE2;
inline constexpr int kMarkerApp13 = 0xED;
inline constexpr int kMarkerCom = 0xFE;

// One marker segment: its code and the bytes after its length field.
struct JpegSegment {
    int marker = 0;
    ByteBuffer payload;
    bool operator==(const JpegSegment&) const = default;
};

struct PictureMetadata {
    std::vector<JpegSegment> segments; // in file order
    bool grey = false;                 // the file had one (grey) component
    bool operator==(const PictureMetadata&) const = default;
};

enum class SegmentKind { Exif, Xmp, OtherApp1, IccChunk, Iptc, Comment, Other };
SegmentKind KindOf(const JpegSegment& segment);

// What an output keeps of the source's metadata.
struct MetadataChoice {
    bool exif = true;      // the EXIF block
    bool otherApp1 = true; // XMP and every other APP1 segment
    bool icc = true;
    bool iptc = true;
    bool comments = true;
    // A picture resized to this size (0: not resized): the EXIF block gets the
    // new pixel dimensions and loses its thumbnail.
    int resizedWidth = 0, resizedHeight = 0;

    static MetadataChoice Nothing() { return {false, false, false, false, false, 0, 0}; }
};

// The segments of a JPEG output, to follow its JFIF header: the APP1
// segments in file order, the ICC chunks in order, APP13, then COM. A
// malformed EXIF block, XMP packet or profile is left out and named in
// leftOut ("EXIF block", "XMP packet", "ICC profile").
std::vector<JpegSegment> JpegSegmentsFor(const PictureMetadata& metadata,
                                         const MetadataChoice& choice,
                                         std::vector<std::string>& leftOut);

// The ancillary chunks of a PNG output: the profile as iCCP, the EXIF block as
// eXIf (the TIFF data without the "Exif\0\0" prefix), the XMP packet as iTXt
// with the keyword XML:com.adobe.xmp. Malformed blocks as above.
std::vector<PngChunk> PngChunksFor(const PictureMetadata& metadata, const MetadataChoice& choice,
                                   std::vector<std::string>& leftOut);

// The ICC_PROFILE chunks put together; false (and profile empty) when there
// are none, or they do not make up one whole profile.
bool AssembleIccProfile(const std::vector<JpegSegment>& segments, ByteBuffer& profile,
                        bool& present);

// The profile cut into APP2 ICC_PROFILE chunk payloads.
std::vector<JpegSegment> IccChunksOf(const ByteBuffer& profile);

} // namespace rastra
