// quellmark-demo: reads a picture through the loader, turns it into the program's working
// layout and writes it back as BMP, JPEG (with the source's EXIF block) and PNG, the way
// the save command prepares each format.
#include <cstdio>
#include <string>

#include "imagefiles/image_loader.h"
#include "imaging/image.h"

namespace {

bool Write(const std::string& name, const rastra::GDIImage& working, int format,
           const rastra::ByteBuffer& exif) {
    rastra::GDIImage copy;
    copy.Assign(working);
    if (!copy.IsValid())
        return false;
    // A grey picture stays grey, as in the save command; the writer decides whether it
    // can take it.
    copy.ConvertFormat(rastra::ifRGB);
    rastra::SimpleImageLoader loader;
    loader.SetReplace(rastra::Replace::Yes);
    if (format == rastra::ffPNG && !copy.ChangeOrientation(rastra::orBottomUp))
        return false;
    if (format == rastra::ffJPEG) {
        loader.SetApp1(exif);
        return loader.Save(name, copy, rastra::ffJPEG, 90, true);
    }
    return loader.Save(name, copy, format, 100, false);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: quellmark-demo IN.jpg OUTBASE\n"
                             "Writes OUTBASE.bmp, OUTBASE.jpg and OUTBASE.png.\n");
        return 2;
    }
    const std::string in = argv[1], base = argv[2];
    rastra::SimpleImageLoader loader;
    rastra::GDIImage picture;
    if (!loader.Load(in, picture, rastra::ffByName, true)) {
        std::fprintf(stderr, "quellmark-demo: %s: cannot read the picture\n", in.c_str());
        return 1;
    }
    rastra::ByteBuffer exif;
    loader.GetApp1(exif);
    picture.ChangeOrientation(rastra::orTopDown);
    picture.ConvertFormat(rastra::ifBGR);
    std::printf("read %s: %d x %d pixels, EXIF block of %zu bytes\n", in.c_str(), picture.m_nWidth,
                picture.m_nHeight, exif.size());

    int status = 0;
    const struct {
        const char* Ext;
        int Format;
    } outputs[] = {{".bmp", rastra::ffBMP}, {".jpg", rastra::ffJPEG}, {".png", rastra::ffPNG}};
    for (const auto& o : outputs) {
        const std::string name = base + o.Ext;
        if (Write(name, picture, o.Format, exif)) {
            std::printf("wrote %s\n", name.c_str());
        } else {
            std::fprintf(stderr, "quellmark-demo: %s: cannot write the file\n", name.c_str());
            status = 1;
        }
    }
    return status;
}
