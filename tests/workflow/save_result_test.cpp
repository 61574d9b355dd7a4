// Saving by format: a copy and the picture itself give the same file, the file holds the
// picture's pixels, and the JPEG carries the source's APP1 block only when asked.
#include "workflow_fixture.h"

#include <fstream>

#include "imagefiles/image_loader.h"
#include "workflow/save_result.h"

namespace wftest {
namespace {

using workflow::FileType;

// The loaded file's pixels in the working layout.
Picture LoadWorking(const fs::path& file, int format, rastra::ByteBuffer* app1 = nullptr) {
    rastra::SimpleImageLoader loader;
    auto picture = std::make_unique<rastra::GDIImage>();
    EXPECT_TRUE(loader.Load(file.string(), *picture, format, true));
    if (app1 != nullptr)
        loader.GetApp1(*app1);
    picture->ChangeOrientation(rastra::orTopDown);
    picture->ConvertFormat(rastra::ifBGR);
    return picture;
}

class SaveResult : public WorkflowTest {};

TEST_F(SaveResult, ACopyAndThePictureItselfGiveTheSameFileOfTheSamePixels) {
    const struct {
        FileType type;
        int format;
        bool lossless;
    } types[] = {{FileType::Bmp, rastra::ffBMP, true},
                 {FileType::Jpg, rastra::ffJPEG, false},
                 {FileType::Png, rastra::ffPNG, true}};
    for (const auto& t : types) {
        for (const int orientation : {rastra::orTopDown, rastra::orBottomUp}) {
            SCOPED_TRACE(testing::Message()
                         << "format " << t.format << " orientation " << orientation);
            const Picture picture = Pattern(29, 17, rastra::ifBGR, orientation);
            const Picture before = Pattern(29, 17, rastra::ifBGR, orientation);
            workflow::SaveOptions options;
            options.Format = t.type;
            options.Replace = rastra::Replace::Yes;
            const fs::path copied = m_Dir / "copy", inPlace = m_Dir / "in-place";
            ASSERT_TRUE(workflow::SaveCopy(copied.string(), *picture, {}, options));
            EXPECT_TRUE(SamePixels(*picture, *before));
            ASSERT_TRUE(workflow::SaveInPlace(inPlace.string(), *picture, {}, options));
            EXPECT_EQ(ReadBytes(copied), ReadBytes(inPlace));
            if (t.lossless) {
                before->ChangeOrientation(rastra::orTopDown);
                EXPECT_TRUE(SamePixels(*LoadWorking(copied, t.format), *before));
            }
        }
    }
}

TEST_F(SaveResult, TheJpegCarriesTheExifBlockWhenKeptAndThereIsOne) {
    const rastra::ByteBuffer exif = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42};
    const struct { bool keep, have; } cases[] = {{true, true}, {false, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "keep " << c.keep << " have " << c.have);
        workflow::Metadata metadata;
        if (c.have)
            metadata.App1 = exif;
        workflow::SaveOptions options;
        options.Format = FileType::Jpg;
        options.Quality = 80;
        options.KeepExif = c.keep;
        options.Replace = rastra::Replace::Yes;
        const fs::path file = m_Dir / "out.jpg";
        ASSERT_TRUE(workflow::SaveCopy(file.string(), *Pattern(16, 16), metadata, options));
        rastra::ByteBuffer read;
        LoadWorking(file, rastra::ffJPEG, &read);
        EXPECT_EQ(read, c.keep && c.have ? exif : rastra::ByteBuffer());
    }
}

TEST_F(SaveResult, QualityDecidesTheJpegsBytes) {
    workflow::SaveOptions low, high;
    low.Format = high.Format = FileType::Jpg;
    low.Quality = 10;
    const Picture picture = Pattern(64, 48);
    ASSERT_TRUE(workflow::SaveCopy((m_Dir / "low.jpg").string(), *picture, {}, low));
    ASSERT_TRUE(workflow::SaveCopy((m_Dir / "high.jpg").string(), *picture, {}, high));
    EXPECT_LT(ReadBytes(m_Dir / "low.jpg").size(), ReadBytes(m_Dir / "high.jpg").size());
}

TEST_F(SaveResult, AFileThatCannotBeWrittenIsNamed) {
    const std::string file = (m_Dir / "no-such-folder" / "out.png").string();
    for (const FileType type : {FileType::Bmp, FileType::Jpg, FileType::Png}) {
        workflow::SaveOptions options;
        options.Format = type;
        const workflow::Status failed = workflow::SaveCopy(file, *Pattern(8, 8), {}, options);
        EXPECT_EQ(failed.Why, workflow::Reason::CannotWrite);
        EXPECT_EQ(failed.Text(), "cannot write " + file + ": No such file or directory");
    }
}

TEST_F(SaveResult, AnExistingFileStaysUnlessReplacingIsAllowed) {
    const fs::path file = m_Dir / "there.png";
    std::ofstream(file) << "mine";
    workflow::SaveOptions options;
    const workflow::Status refused = workflow::SaveCopy(file.string(), *Pattern(8, 8), {}, options);
    EXPECT_EQ(refused.Text(), file.string() + " exists");
    EXPECT_EQ(ReadBytes(file), "mine");
    options.Replace = rastra::Replace::Yes;
    EXPECT_TRUE(workflow::SaveCopy(file.string(), *Pattern(8, 8), {}, options));
    EXPECT_NE(ReadBytes(file), "mine");
}

} // namespace
} // namespace wftest
