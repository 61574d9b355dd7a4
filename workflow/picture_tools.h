// The picture tools applied to a repaired picture: the median noise reduction (in place,
// from a snapshot of the rows) and the resized copy.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "tools/median_filter.h"
#include "tools/resample.h"
#include "workflow/status.h"

namespace rastra {
class GDIImage;
class Image;
} // namespace rastra

namespace workflow {

// The largest side a resize makes, and the median radii offered.
inline constexpr int kMaxResizeSide = 5000;
inline constexpr int kMinMedianRadius = 1;
inline constexpr int kMaxMedianRadius = 10;

// True for a valid picture of 3 bytes of 8 bits per pixel, the only kind the tools take.
bool IsTrueColour(const rastra::Image& picture);

// The rows of the picture gathered into one buffer, row 0 first, RowBytes() each (the row
// table need not be contiguous). False, with the buffer emptied, for an invalid picture.
bool TakeSnapshot(const rastra::Image& picture, std::vector<unsigned char>& rows);
// True when the picture is true colour and the buffer holds exactly its rows.
bool SnapshotFits(const rastra::Image& picture, const std::vector<unsigned char>& rows);
// Copies a buffer that fits back into the picture's rows; false (nothing copied) otherwise.
bool CopyIntoPicture(const std::vector<unsigned char>& rows, rastra::Image& picture);

// Filters the snapshot into `result` (resized to fit) and copies it into the picture; the
// snapshot is left as it was, so another radius or shape replaces the earlier filtering.
// `progress` is called after each row, on the calling thread; `threads` share the rows (0:
// one per available processor). Fails with NotTrueColour when the snapshot does not fit
// the picture, MedianFailed when the filter refuses and MedianStopped when `stop` went up
// (the progress callback may raise it); nothing is copied then.
Status MedianFromSnapshot(rastra::Image& picture, const std::vector<unsigned char>& snapshot,
                          std::vector<unsigned char>& result, int radius, unsigned char shape,
                          RowProgressFn progress = nullptr, void* progressTarget = nullptr,
                          int threads = 0, const std::atomic<bool>* stop = nullptr);
// Snapshot and filter in one go. When the picture's rows follow each other at the stride,
// top row first, the filter writes straight into them, so the median costs one picture's
// worth of memory; otherwise into a second buffer copied back.
Status MedianInPlace(rastra::Image& picture, int radius, unsigned char shape, int threads = 0);

// The method a resize really runs: a picture narrower or lower than 4 pixels is resized by
// nearest neighbour whatever was chosen, which also keeps bicubic (2 pixels each way) from
// leaving the new picture unwritten.
int EffectiveResizeMethod(int sourceWidth, int sourceHeight, int method);

// A new picture of width x height in the source's layout, made by the method code (a
// ResampleMethod). Any other code stretches nothing: the picture stands at its own size in
// the top-left corner, cut off where the new size is smaller, on white where it is larger.
// `picture` is lent to an image adapter for the time and comes back unchanged. Null when
// the picture is not true colour, a side is below 1 or the new picture cannot be made;
// `why` (when given) then says which. `threads` share the rows of the new picture (0: one
// per available processor).
std::unique_ptr<rastra::GDIImage> ResizedCopy(rastra::GDIImage& picture, int width, int height,
                                              int method, Status* why = nullptr, int threads = 0);

// The tools a batch applies to each repaired picture before it is saved: the median
// first, then the resize.
struct PictureTools {
    int MedianRadius = 0;                 // 0: no median filtering
    unsigned char MedianShape = msSquare; // a MedianShape code
    int ResizeWidth = 0;                  // 0 (with ResizeHeight 0): keep the size
    int ResizeHeight = 0;
    int ResizeMethod = rmBicubic; // a ResampleMethod code

    bool Median() const { return MedianRadius > 0; }
    bool Resize() const { return ResizeWidth > 0 && ResizeHeight > 0; }
    // The tools work on the working layout (top-down B, G, R rows).
    bool Any() const { return Median() || Resize(); }
    bool operator==(const PictureTools&) const = default;
};

// Applies the chosen tools to a picture in the working layout, `threads` sharing the work
// (0: one per available processor). On failure the picture is not to be saved.
Status ApplyPictureTools(const PictureTools& tools, rastra::GDIImage& picture, int threads = 0);

} // namespace workflow
