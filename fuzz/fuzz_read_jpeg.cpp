// Fuzz target: the JPEG reader on arbitrary bytes, with APP1 capture.
#include "fuzz_input.h"
#include "imagefiles/image_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = fuzzinput::Store(data, size);
    rastra::GDIImage image;
    rastra::ByteBuffer app1;
    rastra::ReadJpeg(path, image, true, app1, fuzzinput::kMaxPictureBytes);
    return 0;
}
