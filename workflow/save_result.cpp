#include "workflow/save_result.h"

#include "imagefiles/image_loader.h"
#include "imagefiles/write_failure.h"
#include "imaging/image.h"
#include "workflow/save_metadata.h"

namespace workflow {
namespace {

// "cannot write FILE: No space left on device", with the system's reason when it gave one.
Status CannotWrite(const std::string& file) {
    return Fail(Reason::CannotWrite, rastra::DescribeWriteFailure(file));
}

// A BMP file holds B, G, R rows bottom-up whatever the picture's layout: the picture is
// written as it is.
bool WriteBmp(const std::string& file, const rastra::GDIImage& picture, rastra::Replace replace) {
    rastra::SimpleImageLoader loader;
    loader.SetReplace(replace);
    return picture.IsValid() && loader.Save(file, picture, rastra::ffBMP, 100, false);
}

bool Write(const std::string& file, rastra::GDIImage& picture, const Metadata& metadata,
           const SaveOptions& options) {
    if (options.Format == FileType::Bmp)
        return WriteBmp(file, picture, options.Replace);
    if (!picture.IsValid())
        return false;
    rastra::SimpleImageLoader loader;
    loader.SetReplace(options.Replace);
    if (!picture.ConvertFormat(rastra::ifRGB))
        return false;
    std::vector<std::string> leftOut;
    OutputMetadata carried =
        ChooseMetadata(metadata, options, picture.m_nWidth, picture.m_nHeight, leftOut);
    if (options.LeftOut != nullptr)
        options.LeftOut->insert(options.LeftOut->end(), leftOut.begin(), leftOut.end());
    loader.SetOutputMetadata(std::move(carried.Jpeg), std::move(carried.Png));
    // A grey photo stays grey: a third of the data, and no colour a viewer could invent.
    rastra::GDIImage grey;
    const bool asGrey = options.GreyStaysGrey && metadata.Source.grey && GreyCopy(picture, grey);
    rastra::GDIImage& written = asGrey ? grey : picture;
    if (options.Format == FileType::Jpg)
        return loader.Save(file, written, rastra::ffJPEG, options.Quality, false);
    if (!written.ChangeOrientation(rastra::orBottomUp))
        return false;
    rastra::PngWriteSettings png;
    png.compression = options.PngCompression;
    png.threads = options.Threads;
    png.progress = options.Progress;
    png.progressHandle = options.ProgressHandle;
    loader.SetPngSettings(png);
    return loader.Save(file, written, rastra::ffPNG, 100, false);
}

} // namespace

Status SaveInPlace(const std::string& file, rastra::GDIImage& picture, const Metadata& metadata,
                   const SaveOptions& options) {
    if (Write(file, picture, metadata, options))
        return {};
    return CannotWrite(file);
}

Status SaveCopy(const std::string& file, const rastra::GDIImage& picture, const Metadata& metadata,
                const SaveOptions& options) {
    if (options.Format == FileType::Bmp) {
        if (WriteBmp(file, picture, options.Replace))
            return {};
        return CannotWrite(file);
    }
    rastra::GDIImage copy;
    copy.Assign(picture);
    return SaveInPlace(file, copy, metadata, options);
}

} // namespace workflow
