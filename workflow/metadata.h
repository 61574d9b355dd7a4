// What a repaired picture carries over from its source file besides the pixels, held from
// the opening of the file to the saving of the result.
#pragma once

#include "imagefiles/byte_buffer.h"
#include "imagefiles/picture_metadata.h"

namespace workflow {

struct Metadata {
    // The payload of the file's first APP1 segment (normally the EXIF block); empty when
    // the file had none or was not a JPEG file.
    rastra::ByteBuffer App1;
    // Every segment describing the picture (APP1s, the ICC profile's chunks, APP13, COM)
    // and whether the file was coded grey.
    rastra::PictureMetadata Source;

    bool HasExif() const { return !App1.empty(); }
    bool operator==(const Metadata&) const = default;
};

} // namespace workflow
