// The desktop's saves carry the opened photo's colour profile: JPEG files get its APP2
// chunks after the APP1 block (when the EXIF box keeps it), PNG files an iCCP chunk; the
// EXIF box rules the APP1 block as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/ui/ui_fixture.h"

#include "testkit/file_bytes.h"
#include "testkit/jpeg_encoding.h"
#include "testkit/metadata_segments.h"
#include "ui/jpg_quality_dialog.h"
#include "ui/main_form.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace {

using testkit::Bytes;
using Marker = testkit::JpegMarker;

bool Same(const std::vector<Marker>& a, const std::vector<Marker>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Marker& x, const Marker& y) {
        return x.code == y.code && x.payload == y.payload;
    });
}

Bytes Read(const QString& name) {
    return testkit::ReadFile(QFile::encodeName(name).toStdString());
}

using SaveProfileTest = UiTest;

TEST_F(SaveProfileTest, SavesKeepTheColourProfile) {
    const Marker exif{0xE1, testkit::ExifPayload(48, 32, 1, false)};
    const std::vector<Marker> icc = testkit::IccChunks(testkit::IccProfile(90000), 2);
    const Marker comment{0xFE, testkit::CommentPayload()};
    testkit::JpegRecipe recipe = testkit::PatternJpeg(48, 32, 3, 40);
    recipe.markers = {comment, icc[1], exif, icc[0]};
    const QString source = Path("profiled.jpg");
    testkit::WriteFile(QFile::encodeName(source).toStdString(), testkit::EncodeJpeg(recipe));
    OpenThroughDialog(source);
    ASSERT_TRUE(MainForm->m_bImageLoaded);

    for (const bool keepExif : {true, false}) {
        SCOPED_TRACE(keepExif);
        QTimer::singleShot(0, [keepExif] {
            JPGQuality->chkPreserveEXIF->setChecked(keepExif);
            JPGQuality->TeButton1->click();
        });
        const QString out = Path(keepExif ? "with.jpg" : "without.jpg");
        SaveThroughDialog(out, 2);
        std::vector<Marker> expected = icc;
        if (keepExif)
            expected.insert(expected.begin(), exif);
        EXPECT_TRUE(Same(testkit::MetadataSegments(Read(out)), expected));
    }
    SaveThroughDialog(Path("saved.png"), 3);
    EXPECT_EQ(testkit::AncillaryChunkTypes(Read(Path("saved.png"))),
              std::vector<std::string>{"iCCP"});
    SaveThroughDialog(Path("saved.bmp"), 1);
    EXPECT_TRUE(m_messages.isEmpty());
}

} // namespace
