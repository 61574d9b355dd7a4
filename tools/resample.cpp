// Entry point of the resize: checks the two pictures, copies when the sizes agree
// and otherwise hands both row tables to the kernel the method code names.

#include "tools/resample.h"

#include "imaging/common_image/common_image.h"

namespace {

constexpr int kBytesPerPixel = 3;

// The kernels walk 3-byte pixels through the row tables; an adapter holding no
// picture, an invalid one or one of another pixel size must not reach them.
bool Usable(const CommonImage::RastraImageType& image) {
    return image.GetImage() != nullptr && image.IsValid() && image.Channels() == kBytesPerPixel;
}

} // namespace

void ResampleImage(CommonImage::RastraImageType& source, CommonImage::RastraImageType& target,
                   int method, int threads) {
    if (!Usable(source) || !Usable(target))
        return;
    const int dw = target.Width(), dh = target.Height();
    const int sw = source.Width(), sh = source.Height();
    if (dw < 1 || dh < 1)
        return;
    if (dw == sw && dh == sh) {
        target.CopyPixelsFrom(source);
        return;
    }
    const unsigned char* const* srcRows = source.Rows();
    unsigned char* const* dstRows = target.Rows();
    switch (method) {
    case rmNearest:
        ResampleNearest(sw, sh, srcRows, dw, dh, dstRows, kBytesPerPixel, threads);
        break;
    case rmBilinear:
        ResampleBilinear(sw, sh, srcRows, dw, dh, dstRows, kBytesPerPixel, threads);
        break;
    case rmBicubic:
        ResampleBicubic(sw, sh, srcRows, dw, dh, dstRows, threads);
        break;
    default:
        break; // "Stretch Image:" off (-1) or an unknown code: the target stays as it is
    }
}
