#pragma once
// "Resize and Save as ...": the result picture resampled to the size chosen in the
// "Image Size" dialog and handed to the save routine; the window keeps its picture.

#include <memory>

namespace rastra {
class GDIImage;
}

// The largest side the command offers.
inline constexpr int kResizeMaxSize = 5000;

// A new picture of width x height made from `picture` (which is lent to an image
// adapter for the time and comes back unchanged) by the method code: 0 nearest,
// 1 bilinear, 2 bicubic; a picture narrower or lower than 4 pixels always by nearest.
// Any other code ("Stretch Image:" off) stretches nothing: the picture stands at its
// own size in the top-left corner, cut off where the new size is smaller, on white
// where it is larger. Null when the new picture cannot be made.
std::unique_ptr<rastra::GDIImage> ResizedPicture(rastra::GDIImage& picture, int width, int height,
                                                 int method);
