#include "ui/resize_save.h"

#include "imaging/common_image/common_image.h"
#include "imaging/image.h"
#include "tools/resample.h"
#include "ui/image_form.h"
#include "ui/image_size_dialog.h"
#include "ui/main_form.h"
#include "ui/wait_cursor.h"

#include <algorithm>
#include <cstring>

namespace {

// The result window's picture is lent to an adapter for one resampling and taken back
// on every way out, so the adapter never deletes the window's picture.
class LentPicture {
public:
    LentPicture(CommonImage::RastraImageType& adapter, rastra::GDIImage& picture)
        : m_adapter(adapter) {
        m_adapter.NewImage(1, 1);
        m_adapter.Attach(&picture);
    }
    ~LentPicture() { m_adapter.Detach(); }
    LentPicture(const LentPicture&) = delete;
    LentPicture& operator=(const LentPicture&) = delete;

private:
    CommonImage::RastraImageType& m_adapter;
};

// Row of the table that shows the k-th line from the top.
unsigned char* LineFromTop(const rastra::GDIImage& picture, int k) {
    const int row = picture.m_nOrientation == rastra::orTopDown ? k : picture.m_nHeight - 1 - k;
    return picture.m_ppRows[row];
}

// "Stretch Image:" off: the pixels keep their size. The resampler would leave the new
// picture as created, which is no picture at all; the common canvas-size meaning is
// taken instead: the picture at the top left, cut off or set on white.
void PlaceUnstretched(const rastra::GDIImage& picture, rastra::GDIImage& target) {
    const std::size_t targetBytes = std::size_t(target.m_nWidth) * 3;
    const std::size_t copyBytes = std::size_t(std::min(picture.m_nWidth, target.m_nWidth)) * 3;
    const int copyLines = std::min(picture.m_nHeight, target.m_nHeight);
    for (int k = 0; k < target.m_nHeight; ++k) {
        unsigned char* line = LineFromTop(target, k);
        std::memset(line, 255, targetBytes);
        if (k < copyLines)
            std::memcpy(line, LineFromTop(picture, k), copyBytes);
    }
}

} // namespace

std::unique_ptr<rastra::GDIImage> ResizedPicture(rastra::GDIImage& picture, int width, int height,
                                                 int method) {
    if (!picture.IsValid() || picture.m_nSampleType != rastra::st8 ||
        rastra::ChannelCount(picture.m_nFormat) != 3 || width < 1 || height < 1)
        return nullptr;
    CommonImage::RastraImageType target;
    target.NewImage(width, height);
    auto* resized = static_cast<rastra::GDIImage*>(target.GetImage());
    if (!target.IsValid() || !resized->ChangeOrientation(picture.m_nOrientation) ||
        !resized->ConvertFormat(picture.m_nFormat))
        return nullptr;

    if (method < rmNearest || method > rmBicubic) {
        PlaceUnstretched(picture, *resized);
    } else {
        // Too few pixels for the wider kernels (bicubic needs 2 each way).
        if (picture.m_nWidth < 4 || picture.m_nHeight < 4)
            method = rmNearest;
        CommonImage::RastraImageType source;
        LentPicture lent(source, picture);
        ResampleImage(source, target, method);
    }
    return std::unique_ptr<rastra::GDIImage>(static_cast<rastra::GDIImage*>(target.Detach()));
}

void TMainForm::AcResizeExecute() {
    if (m_bBusy)
        return;
    if (!m_bImageLoaded) {
        TeMessage1.Execute("No image is loaded.");
        return;
    }
    rastra::GDIImage& picture = *TrgImgForm->m_pImage;
    int width = picture.m_nWidth;
    int height = picture.m_nHeight;
    int method = -1;
    if (!FormImageResize->Execute(width, height, kResizeMaxSize, method))
        return;
    if (width < 1 || height < 1)
        return;
    if (width == picture.m_nWidth && height == picture.m_nHeight) {
        SaveImage(picture);
        return;
    }
    WaitCursor cursor;
    const std::unique_ptr<rastra::GDIImage> resized =
        ResizedPicture(picture, width, height, method);
    cursor.Restore();
    if (!resized) {
        TeMessage1.Execute("Error saving image.");
        return;
    }
    SaveImage(*resized);
}
