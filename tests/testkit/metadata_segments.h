// The segments a photograph's JPEG file carries besides its picture, built in code: an
// EXIF block made with libexif (orientation, pixel dimensions, a thumbnail), an XMP
// packet, an ICC profile cut into APP2 chunks, an IPTC block and a comment.
#pragma once

#include <string>
#include <vector>

#include "testkit/jpeg_encoding.h"

namespace testkit {

// The APP1 payload of an EXIF block ("Exif\0\0", TIFF data) with the orientation, the
// pixel dimensions and, with a thumbnail, an IFD1 and a small JPEG thumbnail.
Bytes ExifPayload(int width, int height, int orientation, bool thumbnail = true);
// The APP1 payload of an XMP packet.
Bytes XmpPayload();
// A made-up profile of size bytes with a well-formed header (size, "acsp").
Bytes IccProfile(std::size_t size);
// The profile's APP2 ICC_PROFILE chunks, count of them (each under 64 KB).
std::vector<JpegMarker> IccChunks(const Bytes& profile, int count);
// An APP13 (Photoshop IPTC) payload and a COM payload.
Bytes IptcPayload();
Bytes CommentPayload();

// The pixel dimensions, orientation and thumbnail size of an EXIF payload, read by libexif.
struct ExifFacts {
    int width = -1, height = -1, orientation = -1;
    unsigned thumbnailBytes = 0;
};
ExifFacts ReadExifFacts(const Bytes& payload);

// The segments of a JPEG file between its JFIF header and its first table (APPn, COM).
std::vector<JpegMarker> MetadataSegments(const Bytes& file);

struct PngChunk {
    std::string type;
    Bytes data;
};
std::vector<PngChunk> PngChunkList(const Bytes& file);
// The types of a PNG file's chunks other than IHDR, IDAT and IEND, in order.
std::vector<std::string> AncillaryChunkTypes(const Bytes& file);

} // namespace testkit
