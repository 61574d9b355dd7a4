#include "workflow/save_result.h"

#include "imagefiles/image_loader.h"
#include "imaging/image.h"

namespace workflow {
namespace {

// A BMP file holds B, G, R rows bottom-up whatever the picture's layout: the picture is
// written as it is.
bool WriteBmp(const std::string& file, const rastra::GDIImage& picture) {
    rastra::SimpleImageLoader loader;
    return picture.IsValid() && loader.Save(file, picture, rastra::ffBMP, 100, false);
}

bool Write(const std::string& file, rastra::GDIImage& picture, const Metadata& metadata,
           const SaveOptions& options) {
    if (options.Format == FileType::Bmp)
        return WriteBmp(file, picture);
    if (!picture.IsValid())
        return false;
    rastra::SimpleImageLoader loader;
    if (!picture.ConvertFormat(rastra::ifRGB))
        return false;
    if (options.Format == FileType::Jpg) {
        loader.SetApp1(metadata.App1);
        return loader.Save(file, picture, rastra::ffJPEG, options.Quality,
                           options.KeepExif && metadata.HasExif());
    }
    if (!picture.ChangeOrientation(rastra::orBottomUp))
        return false;
    return loader.Save(file, picture, rastra::ffPNG, 100, false);
}

} // namespace

Status SaveInPlace(const std::string& file, rastra::GDIImage& picture, const Metadata& metadata,
                   const SaveOptions& options) {
    if (Write(file, picture, metadata, options))
        return {};
    return Fail(Reason::CannotWrite, "cannot write " + file);
}

Status SaveCopy(const std::string& file, const rastra::GDIImage& picture, const Metadata& metadata,
                const SaveOptions& options) {
    if (options.Format == FileType::Bmp) {
        if (WriteBmp(file, picture))
            return {};
        return Fail(Reason::CannotWrite, "cannot write " + file);
    }
    rastra::GDIImage copy;
    copy.Assign(picture);
    return SaveInPlace(file, copy, metadata, options);
}

} // namespace workflow
