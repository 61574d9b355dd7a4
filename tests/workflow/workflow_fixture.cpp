#include "tests/workflow/workflow_fixture.h"

#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/gaussian_noise.h"
#include "engine/jpeg_fixer.h"
#include "engine/parameters.h"
#include "imagefiles/image_loader.h"

namespace wftest {

Picture Pattern(int width, int height, int format, int orientation) {
    auto made = std::make_unique<rastra::GDIImage>();
    made->Create(width, height, format, rastra::st8, orientation);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                made->m_ppRows[y][3 * x + c] =
                    static_cast<unsigned char>((x * 37 + y * 91 + c * 50) % 256);
    return made;
}

bool SamePixels(const rastra::Image& a, const rastra::Image& b) {
    if (a.m_nWidth != b.m_nWidth || a.m_nHeight != b.m_nHeight || a.m_nFormat != b.m_nFormat ||
        a.m_nOrientation != b.m_nOrientation)
        return false;
    const std::size_t rowBytes = std::size_t(a.m_nWidth) * rastra::ChannelCount(a.m_nFormat);
    for (int y = 0; y < a.m_nHeight; ++y)
        if (std::memcmp(a.m_ppRows[y], b.m_ppRows[y], rowBytes) != 0)
            return false;
    return true;
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Picture PlainRepair(const fs::path& jpeg, const workflow::SliderPositions& p, std::uint32_t seed) {
    rastra::SimpleImageLoader loader;
    rastra::GDIImage source;
    EXPECT_TRUE(loader.Load(jpeg.string(), source, rastra::ffJPEG, false));
    source.ChangeOrientation(rastra::orTopDown);
    source.ConvertFormat(rastra::ifBGR);
    JPEG::DJpegFixer fixer;
    EXPECT_TRUE(fixer.LoadPicture(source, jpeg.string()));
    fixer.SetParameters(
        JPEG::ParametersFromSliders(p.Blotch, p.Artifacts, p.Contrast, p.Crispness));
    fixer.ProcessAll();
    auto result = std::make_unique<rastra::GDIImage>();
    result->Assign(source);
    Randomizer::SetUniformState(seed);
    EXPECT_TRUE(fixer.RenderAll(result.get()));
    return result;
}

void WorkflowTest::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "quellmark-workflow-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_Dir = pattern;
}

void WorkflowTest::TearDown() {
    std::error_code ec;
    fs::remove_all(m_Dir, ec);
}

fs::path WorkflowTest::MakeJpeg(const std::string& name, int width, int height,
                                const rastra::ByteBuffer* exif) {
    rastra::GDIImage picture;
    picture.Create(width, height, rastra::ifRGB, rastra::st8, rastra::orTopDown);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = picture.m_ppRows[y];
        for (int x = 0; x < width; ++x) {
            const unsigned hash = (unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u);
            const int texture = int(hash % 23u);
            const bool disc =
                (x - width / 3) * (x - width / 3) + (y - height / 2) * (y - height / 2) <
                (height / 4) * (height / 4);
            row[3 * x + 0] = static_cast<unsigned char>(disc ? 220 - texture : (x * 255) / width);
            row[3 * x + 1] = static_cast<unsigned char>(disc ? 60 : (y * 255) / height);
            row[3 * x + 2] = static_cast<unsigned char>(((x / 16 + y / 16) % 2) * 90 + texture);
        }
    }
    const fs::path path = m_Dir / name;
    rastra::SimpleImageLoader loader;
    if (exif != nullptr)
        loader.SetApp1(*exif);
    EXPECT_TRUE(loader.Save(path.string(), picture, rastra::ffJPEG, 25, exif != nullptr));
    return path;
}

} // namespace wftest
