#include "workflow_fixture.h"

#include "engine/gaussian_noise.h"
#include "engine/jpeg_fixer.h"
#include "engine/parameters.h"
#include "imagefiles/image_loader.h"
#include "testkit/file_bytes.h"
#include "testkit/jpeg_encoding.h"
#include "testkit/test_pictures.h"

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

std::string ReadBytes(const fs::path& file) {
    return testkit::ReadFileString(file.string());
}

std::string Planes(const JPEG::DJpegFixer& engine) {
    std::string bytes;
    const std::size_t size = static_cast<std::size_t>(engine.PaddedWidth) *
                             static_cast<std::size_t>(engine.PaddedHeight);
    for (int p = 0; p < 3; ++p)
        if (engine.SourcePlane(p) != nullptr)
            bytes.append(reinterpret_cast<const char*>(engine.SourcePlane(p)), size);
    return bytes;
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
    m_Folder = std::make_unique<testkit::TempFolder>();
    m_Dir = m_Folder->Dir();
}

void WorkflowTest::TearDown() {
    m_Folder.reset();
}

fs::path WorkflowTest::MakeJpeg(const std::string& name, int width, int height,
                                const rastra::ByteBuffer* exif) {
    testkit::JpegRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.quality = 25;
    recipe.pixels = testkit::ScenePixels(width, height);
    if (exif != nullptr && !exif->empty())
        recipe.markers.push_back({JPEG_APP0 + 1, *exif});
    const fs::path path = m_Dir / name;
    EXPECT_TRUE(testkit::WriteJpeg(path.string(), recipe));
    return path;
}

} // namespace wftest
