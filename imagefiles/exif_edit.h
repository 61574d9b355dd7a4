// Edits of an EXIF block through libexif.
#pragma once

#include "imagefiles/byte_buffer.h"

namespace rastra {

// The EXIF APP1 payload ("Exif\0\0" and TIFF data) for a picture resized to
// width x height: the pixel dimensions become the new ones and the embedded
// thumbnail goes, every other entry stays. False when libexif cannot read it.
bool ExifForResizedPicture(const ByteBuffer& payload, int width, int height, ByteBuffer& edited);

} // namespace rastra
