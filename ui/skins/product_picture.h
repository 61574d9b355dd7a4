// The product picture of the about box (100 × 81): a small landscape whose left
// half is blocky, as a heavily compressed JPEG looks, and whose right half is
// smooth, as Quellmark leaves it. Painted in code, so no image file is shipped.
#pragma once

#include <QImage>

inline constexpr int kProductPictureWidth = 100;
inline constexpr int kProductPictureHeight = 81;

QImage ProductPicture();
