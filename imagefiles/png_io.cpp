// PNG files read through libpng's whole-image call and written by our own
// encoder (png_encoder.cpp). Grey, RGB and RGBA at 8 or 16 bits map to
// ifGray/ifRGB/ifRGBA and st8/st16; 16-bit samples are byte-swapped so they
// sit little-endian in memory. A reader error jumps back, without a message,
// to the target set in a small function with nothing to destroy.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>

#include "imagefiles/image_codecs.h"
#include "imagefiles/picture_limits.h"
#include "imagefiles/png_encoder.h"
#include "imagefiles/safe_write.h"

namespace rastra {

namespace {

// libpng's messages are never printed: an error jumps straight back to the target the
// caller set (the reader or writer then answers false), and warnings are dropped.
[[noreturn]] void SilentError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void SilentWarning(png_structp, png_const_charp) {}

struct ReadGuard {
    png_structp png;
    png_infop info;
    std::FILE* stream;
    ~ReadGuard() {
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        std::fclose(stream);
    }
};

int FormatOfColourType(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
        return ifGray;
    case PNG_COLOR_TYPE_RGB:
        return ifRGB;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return ifRGBA;
    default:
        return -1;
    }
}

int SampleTypeOfDepth(int depth) {
    return depth == 8 ? st8 : depth == 16 ? st16 : -1;
}

std::uint32_t GetU32BigEndian(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// The whole-image read allocates every row before we see the header, so the
// header is looked at first. False for a picture we would refuse anyway (an
// unlisted colour type or depth, or too large); a stream that does not start
// with a signature and IHDR passes on for the library to reject.
bool HeaderAcceptable(std::FILE* stream, std::uint64_t maxPictureBytes) {
    unsigned char head[33];
    const std::size_t got = std::fread(head, 1, sizeof head, stream);
    if (std::fseek(stream, 0, SEEK_SET) != 0) {
        return false;
    }
    if (got != sizeof head || png_sig_cmp(head, 0, 8) != 0 ||
        std::memcmp(head + 12, "IHDR", 4) != 0) {
        return true;
    }
    const int format = FormatOfColourType(head[25]);
    const int sampleType = SampleTypeOfDepth(head[24]);
    if (format < 0 || sampleType < 0) {
        return false;
    }
    return PictureFits(GetU32BigEndian(head + 16), GetU32BigEndian(head + 20),
                       static_cast<std::uint64_t>(ChannelCount(format) * SampleBytes(sampleType)),
                       maxPictureBytes);
}

bool Decode(png_structp png, png_infop info, std::FILE* stream) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_init_io(png, stream);
    png_read_png(png, info, PNG_TRANSFORM_SWAP_ENDIAN, nullptr);
    return true;
}

} // namespace

bool ReadPng(const std::string& name, Image& image, std::uint64_t maxPictureBytes) {
    std::FILE* stream = std::fopen(name.c_str(), "rb");
    if (stream == nullptr) {
        return false;
    }
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
    if (png == nullptr) {
        std::fclose(stream);
        return false;
    }
    ReadGuard guard{png, png_create_info_struct(png), stream};
    if (guard.info == nullptr || !HeaderAcceptable(stream, maxPictureBytes) ||
        !Decode(png, guard.info, stream)) {
        return false;
    }
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0;
    png_get_IHDR(png, guard.info, &width, &height, &depth, &colourType, nullptr, nullptr, nullptr);
    const int format = FormatOfColourType(colourType);
    const int sampleType = SampleTypeOfDepth(depth);
    if (format < 0 || sampleType < 0) {
        return false;
    }
    const int pixelBytes = ChannelCount(format) * SampleBytes(sampleType);
    if (!PictureFits(width, height, static_cast<std::uint64_t>(pixelBytes), maxPictureBytes)) {
        return false;
    }
    image.Create(static_cast<int>(width), static_cast<int>(height), format, sampleType, orBottomUp);
    if (!image.IsValid()) {
        return false;
    }
    // The file's top row lands in the last row of the bottom-up picture.
    png_bytepp rows = png_get_rows(png, guard.info);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * pixelBytes;
    for (png_uint_32 i = 0; i < height; ++i) {
        std::memcpy(image.m_ppRows[i], rows[height - 1 - i], rowBytes);
    }
    return true;
}

bool WritePng(const std::string& name, const Image& image, const PngWriteSettings& settings,
              const std::vector<PngChunk>& chunks, const WriteTarget& where) {
    // Everything that can be checked is checked before the disk is touched.
    if (!PngCanHold(image)) {
        return false;
    }
    SafeWrite target(name, where.replace);
    std::FILE* stream = target.Begin() ? target.Stream() : nullptr;
    if (stream == nullptr) {
        return false;
    }
    return EncodePng(stream, image, settings, chunks) ? target.Commit() : target.Abort();
}

} // namespace rastra
