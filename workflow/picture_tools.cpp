#include "workflow/picture_tools.h"

#include <algorithm>
#include <cstring>

#include "imaging/common_image/common_image.h"
#include "imaging/image.h"

namespace workflow {
namespace {

std::size_t PictureBytes(const rastra::Image& picture) {
    return static_cast<std::size_t>(picture.RowBytes()) *
           static_cast<std::size_t>(picture.m_nHeight);
}

// Lends the caller's picture to an adapter for the length of one resampling and takes it
// back on every way out, so the adapter never deletes a picture it does not own.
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

// "Stretch Image:" off: the pixels keep their size. The resampler would leave the new
// picture as created, which is no picture at all; the common canvas-size meaning is taken
// instead: the picture at the top left, cut off or set on white.
void PlaceUnstretched(const rastra::GDIImage& picture, rastra::GDIImage& target) {
    const std::size_t targetBytes = std::size_t(target.m_nWidth) * 3;
    const std::size_t copyBytes = std::size_t(std::min(picture.m_nWidth, target.m_nWidth)) * 3;
    const int copyLines = std::min(picture.m_nHeight, target.m_nHeight);
    for (int k = 0; k < target.m_nHeight; ++k) {
        unsigned char* line = target.LineFromTop(k);
        std::memset(line, 255, targetBytes);
        if (k < copyLines)
            std::memcpy(line, picture.LineFromTop(k), copyBytes);
    }
}

// True when the rows follow each other at the stride, top row first, so that one buffer
// of the picture's size reaches them all.
bool RowsContiguous(const rastra::Image& picture) {
    const std::ptrdiff_t stride = picture.RowBytes();
    for (int y = 1; y < picture.m_nHeight; ++y)
        if (picture.m_ppRows[y] != picture.m_ppRows[y - 1] + stride)
            return false;
    return true;
}

void Tell(Status* why, Reason reason, std::string detail = {}) {
    if (why != nullptr)
        *why = Fail(reason, std::move(detail));
}

} // namespace

bool IsTrueColour(const rastra::Image& picture) {
    return picture.IsValid() && rastra::ChannelCount(picture.m_nFormat) == 3 &&
           picture.m_nSampleType == rastra::st8;
}

bool TakeSnapshot(const rastra::Image& picture, std::vector<unsigned char>& rows) {
    rows.clear();
    if (!picture.IsValid())
        return false;
    const std::size_t rowBytes = static_cast<std::size_t>(picture.RowBytes());
    rows.resize(PictureBytes(picture));
    for (int y = 0; y < picture.m_nHeight; ++y)
        std::memcpy(rows.data() + std::size_t(y) * rowBytes, picture.m_ppRows[y], rowBytes);
    return true;
}

bool SnapshotFits(const rastra::Image& picture, const std::vector<unsigned char>& rows) {
    // The filter reads 3 bytes per pixel; the snapshot must match the picture row for row,
    // or the copies would run past one of them.
    if (!IsTrueColour(picture))
        return false;
    const std::size_t size = PictureBytes(picture);
    return size != 0 && rows.size() == size;
}

bool CopyIntoPicture(const std::vector<unsigned char>& rows, rastra::Image& picture) {
    if (!SnapshotFits(picture, rows))
        return false;
    const std::size_t rowBytes = static_cast<std::size_t>(picture.RowBytes());
    for (int y = 0; y < picture.m_nHeight; ++y)
        std::memcpy(picture.m_ppRows[y], rows.data() + std::size_t(y) * rowBytes, rowBytes);
    return true;
}

Status MedianFromSnapshot(rastra::Image& picture, const std::vector<unsigned char>& snapshot,
                          std::vector<unsigned char>& result, int radius, unsigned char shape,
                          RowProgressFn progress, void* progressTarget, int threads,
                          const std::atomic<bool>* stop) {
    if (!SnapshotFits(picture, snapshot))
        return Fail(Reason::NotTrueColour);
    result.resize(snapshot.size());
    const int status =
        MedianFilter(picture.m_nWidth, picture.m_nHeight, picture.RowBytes(), snapshot.data(),
                     result.data(), radius, shape, progress, progressTarget, threads, stop);
    if (status == -3)
        return Fail(Reason::MedianStopped);
    if (status != 0)
        return Fail(Reason::MedianFailed);
    CopyIntoPicture(result, picture);
    return {};
}

Status MedianInPlace(rastra::Image& picture, int radius, unsigned char shape, int threads) {
    if (!IsTrueColour(picture))
        return Fail(Reason::NotTrueColour);
    std::vector<unsigned char> snapshot, result;
    TakeSnapshot(picture, snapshot);
    if (!RowsContiguous(picture))
        return MedianFromSnapshot(picture, snapshot, result, radius, shape, nullptr, nullptr,
                                  threads);
    if (MedianFilter(picture.m_nWidth, picture.m_nHeight, picture.RowBytes(), snapshot.data(),
                     picture.m_ppRows[0], radius, shape, nullptr, nullptr, threads) != 0)
        return Fail(Reason::MedianFailed);
    return {};
}

int EffectiveResizeMethod(int sourceWidth, int sourceHeight, int method) {
    if (method < rmNearest || method > rmBicubic)
        return method;
    return sourceWidth < 4 || sourceHeight < 4 ? int{rmNearest} : method;
}

std::unique_ptr<rastra::GDIImage> ResizedCopy(rastra::GDIImage& picture, int width, int height,
                                              int method, Status* why, int threads) {
    if (!IsTrueColour(picture)) {
        Tell(why, Reason::NotTrueColour);
        return nullptr;
    }
    if (width < 1 || height < 1) {
        Tell(why, Reason::CannotPrepare);
        return nullptr;
    }
    CommonImage::RastraImageType target;
    target.NewImage(width, height);
    auto* resized = static_cast<rastra::GDIImage*>(target.GetImage());
    if (!target.IsValid()) {
        Tell(why, Reason::OutOfMemory, "not enough memory for the resized picture");
        return nullptr;
    }
    if (!resized->ChangeOrientation(picture.m_nOrientation) ||
        !resized->ConvertFormat(picture.m_nFormat)) {
        Tell(why, Reason::CannotPrepare);
        return nullptr;
    }
    method = EffectiveResizeMethod(picture.m_nWidth, picture.m_nHeight, method);
    if (method < rmNearest || method > rmBicubic) {
        PlaceUnstretched(picture, *resized);
    } else {
        CommonImage::RastraImageType source;
        const Lent lent(source, picture);
        ResampleImage(source, target, method, threads);
    }
    return std::unique_ptr<rastra::GDIImage>(static_cast<rastra::GDIImage*>(target.Detach()));
}

Status ApplyPictureTools(const PictureTools& tools, rastra::GDIImage& picture, int threads) {
    if (!tools.Any())
        return {};
    if (!IsTrueColour(picture))
        return Fail(Reason::NotTrueColour);
    if (tools.Median()) {
        if (Status done = MedianInPlace(picture, tools.MedianRadius, tools.MedianShape, threads);
            !done)
            return done;
    }
    if (!tools.Resize())
        return {};
    Status why;
    const std::unique_ptr<rastra::GDIImage> resized = ResizedCopy(
        picture, tools.ResizeWidth, tools.ResizeHeight, tools.ResizeMethod, &why, threads);
    if (!resized)
        return why;
    picture.Assign(*resized);
    if (!picture.IsValid())
        return Fail(Reason::OutOfMemory, "not enough memory for the resized picture");
    return {};
}

} // namespace workflow
