#include "testkit/test_pictures.h"

#include <cstring>

namespace testkit {

unsigned char Pattern(int x, int y, int c) {
    return static_cast<unsigned char>((x * 29 + y * 71 + c * 97 + (x * y) % 13) & 0xFF);
}

Bytes PatternPixels(int width, int height, int components) {
    Bytes pixels(static_cast<std::size_t>(width) * height * components);
    std::size_t i = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                pixels[i++] = Pattern(x, y, c);
    return pixels;
}

void MakePatternPicture(rastra::Image& image, int width, int height, int format, int orientation,
                        int sampleType) {
    image.Create(width, height, format, sampleType, orientation);
    const int pixelBytes = rastra::ChannelCount(format) * rastra::SampleBytes(sampleType);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = image.LineFromTop(y);
        for (int x = 0; x < width; ++x) {
            for (int b = 0; b < pixelBytes; ++b)
                row[x * pixelBytes + b] = Pattern(x, y, format == rastra::ifBGR ? 2 - b : b);
        }
    }
}

Bytes ScenePixels(int width, int height) {
    Bytes pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = pixels.data() + static_cast<std::size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            const unsigned hash = (unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u);
            const int texture = int(hash % 23u);
            const bool disc =
                (x - width / 3) * (x - width / 3) + (y - height / 2) * (y - height / 2) <
                (height / 4) * (height / 4);
            row[3 * x + 0] = static_cast<unsigned char>(disc ? 220 - texture : (x * 255) / width);
            row[3 * x + 1] = static_cast<unsigned char>(disc ? 60 : (y * 255) / height);
            row[3 * x + 2] = static_cast<unsigned char>(((x / 16 + y / 16) % 2) * 90 + texture);
        }
    }
    return pixels;
}

void MakeScene(rastra::Image& image, int width, int height) {
    image.Create(width, height, rastra::ifRGB, rastra::st8, rastra::orTopDown);
    const Bytes pixels = ScenePixels(width, height);
    const std::size_t lineBytes = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::memcpy(image.LineFromTop(y), pixels.data() + y * lineBytes, lineBytes);
}

} // namespace testkit
