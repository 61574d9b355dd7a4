// The name "Save as ..." writes and the file type it preselects.

#include "ui/save_name.h"

#include <gtest/gtest.h>

TEST(SaveName, TheChosenTypesExtensionReplacesATypedOne) {
    const struct {
        const char* chosen;
        int type;
        const char* written;
    } cases[] = {
        {"/p/photo.jpeg", 2, "/p/photo.jpg"},
        {"/p/photo.jpeg", 3, "/p/photo.png"},
        {"/p/photo.jpg", 1, "/p/photo.bmp"},
        {"/p/photo", 2, "/p/photo.jpg"},
        {"/p/photo.tar.gz", 3, "/p/photo.tar.png"},
        {"/p/photo.", 1, "/p/photo.bmp"},
        {"/p/photo.PNG", 3, "/p/photo.png"},
        {"/p/photo", 7, "/p/photo.bmp"},
        // A full stop in a folder name does not start an extension.
        {"/p/my.photos/result", 1, "/p/my.photos/result.bmp"},
        {"/p/my.photos/result.x", 2, "/p/my.photos/result.jpg"},
        {"relative.name/pic", 3, "relative.name/pic.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(SaveFileName(c.chosen, c.type).toStdString(), c.written);
    }
}

TEST(SaveName, DefaultExtensionPreselectsOnlyExactMatches) {
    const struct {
        const char* ext;
        int type;
    } cases[] = {{"bmp", 1}, {".bmp", 1}, {".jpg", 2},  {".png", 3},
                 {"jpg", 1}, {".JPG", 1}, {".jpeg", 1}, {"", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        EXPECT_EQ(FileTypeForDefaultExt(c.ext), c.type);
    }
}
