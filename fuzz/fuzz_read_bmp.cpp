// Fuzz target: the BMP reader on arbitrary bytes.
#include "fuzz_input.h"
#include "imagefiles/image_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = fuzzinput::Store(data, size);
    rastra::GDIImage image;
    rastra::ReadBmp(path, image, fuzzinput::kMaxPictureBytes);
    return 0;
}
