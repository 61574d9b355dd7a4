// Fuzz target: the PNG reader on arbitrary bytes, into both picture kinds
// (only a SimpleImage takes 16-bit and RGBA files).
#include "fuzz_input.h"
#include "imagefiles/image_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = fuzzinput::Store(data, size);
    rastra::GDIImage image;
    rastra::ReadPng(path, image, fuzzinput::kMaxPictureBytes);
    rastra::SimpleImage scratch;
    rastra::ReadPng(path, scratch, fuzzinput::kMaxPictureBytes);
    return 0;
}
