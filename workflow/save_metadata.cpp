#include "workflow/save_metadata.h"

#include "imaging/image.h"

namespace workflow {

OutputMetadata ChooseMetadata(const Metadata& metadata, const SaveOptions& options, int width,
                              int height, std::vector<std::string>& leftOut) {
    OutputMetadata out;
    switch (options.Metadata) {
    case Carried::Nothing:
        break;
    case Carried::Exif1AndProfile: {
        // The first APP1 block goes as it was read, whatever it holds; of the rest only
        // the colour profile, so the colours stay what the camera meant.
        if (options.KeepExif && metadata.HasExif())
            out.Jpeg.push_back({rastra::kMarkerApp1, metadata.App1});
        rastra::MetadataChoice profile = rastra::MetadataChoice::Nothing();
        profile.icc = true;
        for (rastra::JpegSegment& s : rastra::JpegSegmentsFor(metadata.Source, profile, leftOut))
            out.Jpeg.push_back(std::move(s));
        std::vector<std::string> again; // the same profile: named once
        out.Png = rastra::PngChunksFor(metadata.Source, profile, again);
        break;
    }
    case Carried::Everything: {
        rastra::MetadataChoice all;
        all.exif = options.KeepExif;
        if (options.Resized) {
            all.resizedWidth = width;
            all.resizedHeight = height;
        }
        out.Jpeg = rastra::JpegSegmentsFor(metadata.Source, all, leftOut);
        std::vector<std::string> again;
        out.Png = rastra::PngChunksFor(metadata.Source, all, again);
        break;
    }
    }
    return out;
}

bool GreyCopy(const rastra::GDIImage& rgb, rastra::GDIImage& grey) {
    if (!rgb.IsValid() || rgb.m_nFormat != rastra::ifRGB || rgb.m_nSampleType != rastra::st8)
        return false;
    for (int y = 0; y < rgb.m_nHeight; ++y) {
        const unsigned char* p = rgb.m_ppRows[y];
        for (int x = 0; x < rgb.m_nWidth; ++x, p += 3)
            if (p[0] != p[1] || p[1] != p[2])
                return false;
    }
    rastra::GDIImage made;
    made.Create(rgb.m_nWidth, rgb.m_nHeight, rastra::ifGray, rastra::st8, rgb.m_nOrientation);
    if (!made.IsValid())
        return false;
    for (int y = 0; y < rgb.m_nHeight; ++y) {
        const unsigned char* p = rgb.m_ppRows[y];
        unsigned char* q = made.m_ppRows[y];
        for (int x = 0; x < rgb.m_nWidth; ++x)
            q[x] = p[3 * x];
    }
    grey.Assign(made);
    return grey.IsValid();
}

} // namespace workflow
