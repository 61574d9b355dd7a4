#include "cli/image_tools.h"

#include <cstring>
#include <vector>

#include "imaging/common_image/common_image.h"
#include "imaging/image.h"
#include "tools/median_filter.h"
#include "tools/resample.h"

namespace cli {
namespace {

bool IsThreeByteColour(const rastra::GDIImage& picture) {
    return picture.IsValid() && rastra::ChannelCount(picture.m_nFormat) == 3 &&
           picture.m_nSampleType == rastra::st8;
}

// The rows are gathered into one buffer (the row table need not be contiguous) and
// filtered from there. When the picture's rows follow each other at the stride, top row
// first, the filter writes straight into them, so the median costs one picture's worth of
// memory; otherwise, as the median dialog does it, into a second buffer copied back.
bool RowsContiguous(const rastra::GDIImage& picture) {
    const std::ptrdiff_t stride = picture.RowBytes();
    for (int y = 1; y < picture.m_nHeight; ++y)
        if (picture.m_ppRows[y] != picture.m_ppRows[y - 1] + stride)
            return false;
    return true;
}

std::string Median(const ImageTools& tools, rastra::GDIImage& picture, int threads) {
    const std::size_t rowBytes = static_cast<std::size_t>(picture.RowBytes());
    const std::size_t height = static_cast<std::size_t>(picture.m_nHeight);
    std::vector<unsigned char> source(rowBytes * height);
    for (std::size_t y = 0; y < height; ++y)
        std::memcpy(source.data() + y * rowBytes, picture.m_ppRows[y], rowBytes);
    const bool direct = RowsContiguous(picture);
    std::vector<unsigned char> filtered(direct ? 0 : rowBytes * height);
    unsigned char* target = direct ? picture.m_ppRows[0] : filtered.data();
    if (MedianFilter(picture.m_nWidth, picture.m_nHeight, picture.RowBytes(), source.data(), target,
                     tools.MedianRadius, tools.MedianShape, nullptr, nullptr, threads) != 0)
        return "cannot run the median filter";
    if (!direct)
        for (std::size_t y = 0; y < height; ++y)
            std::memcpy(picture.m_ppRows[y], filtered.data() + y * rowBytes, rowBytes);
    return {};
}

// Lends the caller's picture to an adapter for the length of one resampling and takes
// it back on every way out, so the adapter never deletes a picture it does not own.
class Lent {
public:
    Lent(CommonImage::RastraImageType& adapter, rastra::GDIImage& picture) : m_adapter(adapter) {
        m_adapter.Attach(&picture);
    }
    ~Lent() { m_adapter.Detach(); }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;

private:
    CommonImage::RastraImageType& m_adapter;
};

std::string Resize(const ImageTools& tools, rastra::GDIImage& picture) {
    CommonImage::RastraImageType source;
    CommonImage::RastraImageType target;
    target.NewImage(tools.ResizeWidth, tools.ResizeHeight);
    if (!target.IsValid())
        return "not enough memory for the resized picture";
    auto* resized = static_cast<rastra::GDIImage*>(target.GetImage());
    if (!resized->ChangeOrientation(picture.m_nOrientation) ||
        !resized->ConvertFormat(picture.m_nFormat))
        return "cannot prepare the resized picture";
    // The desktop program resamples a picture narrower or lower than 4 pixels by
    // nearest neighbour; that also keeps bicubic, which needs 2 pixels each way, from
    // leaving the new picture unwritten.
    const int method =
        picture.m_nWidth < 4 || picture.m_nHeight < 4 ? int{rmNearest} : tools.ResizeMethod;
    {
        Lent lent(source, picture);
        ResampleImage(source, target, method);
    }
    picture.Assign(*resized);
    if (!picture.IsValid())
        return "not enough memory for the resized picture";
    return {};
}

} // namespace

std::string ApplyImageTools(const ImageTools& tools, rastra::GDIImage& picture, int threads) {
    const bool median = tools.MedianRadius > 0;
    const bool resize = tools.ResizeWidth > 0 && tools.ResizeHeight > 0;
    if (!median && !resize)
        return {};
    if (!IsThreeByteColour(picture))
        return "the picture is not in 24-bit colour";
    if (median) {
        if (std::string failure = Median(tools, picture, threads); !failure.empty())
            return failure;
    }
    if (resize)
        return Resize(tools, picture);
    return {};
}

} // namespace cli
