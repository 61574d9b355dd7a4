// Reading the ".mskn" format: header directives, the style sheet after them, and
// files that are not skins.
#include "ui/skins/skin_definition.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct HeaderCase {
    const char* name;
    const char* text;
    const char* expectedSheet;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const HeaderCase& c, std::ostream* out) {
    *out << c.name;
}

class SkinHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(SkinHeader, SplitsHeaderFromStyleSheet) {
    const SkinDefinition skin = ParseSkin(QString::fromUtf8(GetParam().text));
    EXPECT_TRUE(skin.loaded);
    EXPECT_EQ(skin.styleSheet.toStdString(), GetParam().expectedSheet);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SkinHeader,
    testing::Values(HeaderCase{"Empty", "", ""},
                    HeaderCase{"SheetOnly", "QWidget { color: red; }", "QWidget { color: red; }"},
                    HeaderCase{"HeaderThenSheet", "@name Test\n@palette Window #102030;\nQLabel {}",
                               "QLabel {}"},
                    HeaderCase{"CommentsInHeaderDropped",
                               "/* about\n this skin */\n@name X\n/* c */ QMenu {}", "QMenu {}"},
                    HeaderCase{"ByteOrderMarkAndCrLf", "\xEF\xBB\xBF@name X\r\n\r\nQMenu {}",
                               "QMenu {}"},
                    HeaderCase{"IdSelectorIsSheetNotHeader", "#Filter { color: red; }",
                               "#Filter { color: red; }"},
                    HeaderCase{"UnterminatedCommentKept", "@name X\n/* open", "/* open"},
                    HeaderCase{"HeaderOnly", "@palette Base white\n", ""}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

TEST(SkinPalette, SetsNamedRolesAndGroupsOnly) {
    const SkinDefinition skin = ParseSkin(QStringLiteral("@name  Steel grey \n"
                                                         "@palette Window #102030;\n"
                                                         "@palette highlight red\n"
                                                         "@palette Disabled:WindowText #808080\n"
                                                         "QWidget {}"));
    EXPECT_EQ(skin.name, QStringLiteral("Steel grey"));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        EXPECT_EQ(skin.palette.color(group, QPalette::Window), QColor(0x10, 0x20, 0x30));
        EXPECT_EQ(skin.palette.color(group, QPalette::Highlight), QColor(Qt::red));
    }
    EXPECT_EQ(skin.palette.color(QPalette::Disabled, QPalette::WindowText),
              QColor(0x80, 0x80, 0x80));
    // Roles the file does not name stay unresolved, so the style's own colours show.
    EXPECT_FALSE(skin.palette.isBrushSet(QPalette::Active, QPalette::Base));
    EXPECT_FALSE(skin.palette.isBrushSet(QPalette::Active, QPalette::WindowText));
}

TEST(SkinPalette, IgnoresLinesItDoesNotUnderstand) {
    const char* lines[] = {"@palette Window notacolour",
                           "@palette NoSuchRole #ffffff",
                           "@palette Current:Window #ffffff",
                           "@palette NColorRoles #ffffff",
                           "@palette Window",
                           "@palette Window #fff extra",
                           "@unknown directive",
                           "@palette Sideways:Window #ffffff"};
    for (const char* line : lines) {
        const SkinDefinition skin = ParseSkin(QString::fromLatin1(line) + "\nQWidget {}");
        SCOPED_TRACE(line);
        EXPECT_EQ(skin.palette.resolveMask(), QPalette().resolveMask());
        EXPECT_EQ(skin.styleSheet, QStringLiteral("QWidget {}"));
    }
}

TEST(SkinFile, FilesThatAreNotSkinsAreNotLoaded) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile big(dir.filePath("big.mskn"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(kMaxSkinFileBytes + 1));
    big.close();

    const QString names[] = {dir.filePath("missing.mskn"), dir.path(), big.fileName()};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const SkinDefinition skin = ReadSkinFile(name);
        EXPECT_FALSE(skin.loaded);
        EXPECT_TRUE(skin.styleSheet.isEmpty());
    }
}

TEST(SkinFile, ReadsUtf8File) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("s.mskn"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("@palette Button #abcdef\nQLabel { qproperty-text: \"\xC3\xA9\"; }");
    file.close();
    const SkinDefinition skin = ReadSkinFile(file.fileName());
    EXPECT_TRUE(skin.loaded);
    EXPECT_EQ(skin.palette.color(QPalette::Button), QColor(0xab, 0xcd, 0xef));
    EXPECT_EQ(skin.styleSheet, QString::fromUtf8("QLabel { qproperty-text: \"\xC3\xA9\"; }"));
}

} // namespace
