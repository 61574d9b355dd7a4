// quellmark-make-sample: writes the synthetic sample scene as a strongly compressed JPEG
// with a small EXIF block, for trying the repair and for tests and benchmarks.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/sample_exif.h"
#include "cli/sample_scene.h"
#include "imagefiles/image_loader.h"
#include "imaging/image.h"

namespace {

int Usage(const char* problem) {
    if (problem != nullptr)
        std::fprintf(stderr, "quellmark-make-sample: %s\n", problem);
    std::fprintf(stderr, "Usage: quellmark-make-sample OUT.jpg [--size WxH] [--quality Q]\n"
                         "  --size WxH     picture size in pixels (default 1024x768)\n"
                         "  --quality Q    JPEG quality 1..100 (default 12)\n");
    return 2;
}

bool ParseInt(const char* text, long lo, long hi, long& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

bool ParseSize(const std::string& text, long& w, long& h) {
    const auto x = text.find('x');
    if (x == std::string::npos)
        return false;
    // 65500 is the largest side a baseline JPEG file can hold.
    return ParseInt(text.substr(0, x).c_str(), 1, 65500, w) &&
           ParseInt(text.substr(x + 1).c_str(), 1, 65500, h);
}

} // namespace

int main(int argc, char** argv) {
    std::string out;
    long width = 1024, height = 768, quality = 12;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            Usage(nullptr);
            return 0;
        }
        if (arg == "--size" || arg == "--quality") {
            if (i + 1 >= argc)
                return Usage("an option needs a value");
            const std::string value = argv[++i];
            const bool ok = arg == "--size" ? ParseSize(value, width, height)
                                            : ParseInt(value.c_str(), 1, 100, quality);
            if (!ok)
                return Usage(("invalid value '" + value + "' for " + arg).c_str());
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage(("unknown option " + arg).c_str());
        } else if (out.empty()) {
            out = arg;
        } else {
            return Usage("only one output file can be given");
        }
    }
    if (out.empty())
        return Usage("no output file given");
    if (static_cast<double>(width) * static_cast<double>(height) * 3.0 > 1024.0 * 1024 * 1024)
        return Usage("the picture would be larger than 1 GiB");

    const int w = static_cast<int>(width), h = static_cast<int>(height);
    const std::vector<unsigned char> rgb = sample::DrawSampleScene(w, h);
    rastra::GDIImage picture;
    picture.Create(w, h, rastra::ifRGB, rastra::st8, rastra::orTopDown);
    if (!picture.IsValid()) {
        std::fprintf(stderr, "quellmark-make-sample: not enough memory for %dx%d\n", w, h);
        return 1;
    }
    for (int y = 0; y < h; ++y)
        std::memcpy(picture.m_ppRows[y], &rgb[static_cast<std::size_t>(y) * w * 3],
                    static_cast<std::size_t>(w) * 3);

    rastra::SimpleImageLoader loader;
    loader.SetReplace(rastra::Replace::Yes);
    loader.SetApp1(sample::BuildSampleExif("Synthetic sample scene " + std::to_string(w) + "x" +
                                           std::to_string(h)));
    if (!loader.Save(out, picture, rastra::ffJPEG, static_cast<int>(quality), true)) {
        std::fprintf(stderr, "quellmark-make-sample: %s: cannot write the file\n", out.c_str());
        return 1;
    }
    return 0;
}
