// The filter interface's defaults and the exchange of the first and third sample.
#include "imaging/image_filter.h"

#include <algorithm>

#include "imaging/image.h"

namespace rastra {

ImageFilter::~ImageFilter() = default;

void ImageFilter::Apply(Image& image) {
    SimpleImage temporary;
    Apply(image, temporary);
    image.Assign(temporary);
}

void ImageFilter::Apply(const Image& source, Image& target) {
    if (&source != &target)
        target.Assign(source);
    Apply(target);
}

void FilterRGB2BGR::Apply(Image& image) {
    if (!image.IsValid() || image.m_ppRows == nullptr)
        return;
    const int channels = ChannelCount(image.m_nFormat);
    if (channels != 3 && channels != 4)
        return;
    // st32a is left alone: its numeric meaning is not fixed, so no exchange is made.
    int sample = 0;
    switch (image.m_nSampleType) {
    case st8:
        sample = 1;
        break;
    case st16:
        sample = 2;
        break;
    case st32b:
        sample = 4;
        break;
    case st64:
        sample = 8;
        break;
    default:
        return;
    }
    const int pixelBytes = channels * sample;
    for (int y = 0; y < image.m_nHeight; ++y) {
        unsigned char* pixel = image.m_ppRows[y];
        for (int x = 0; x < image.m_nWidth; ++x, pixel += pixelBytes)
            std::swap_ranges(pixel, pixel + sample, pixel + 2 * sample);
    }
}

} // namespace rastra
