// "cmake --install" into a temporary prefix lays out the program's directory
// (executable, skins, help, tutorial), the bin/ link and the desktop files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "testkit/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class InstallLayout : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = std::make_unique<testkit::TempFolder>();
        s_prefix = fs::path(s_folder->Dir()) / "prefix";
        const std::string command = std::string("\"") + QUELLMARK_CMAKE + "\" --install \"" +
                                    QUELLMARK_BUILD_DIR + "\" --prefix \"" + s_prefix.string() +
                                    "\" > \"" + (s_prefix.string() + ".log") + "\" 2>&1";
        s_status = std::system(command.c_str());
    }
    static void TearDownTestSuite() { s_folder.reset(); }
    void SetUp() override { ASSERT_EQ(s_status, 0) << "see " << s_prefix.string() << ".log"; }

    static std::unique_ptr<testkit::TempFolder> s_folder;
    static fs::path s_prefix;
    static int s_status;
};

std::unique_ptr<testkit::TempFolder> InstallLayout::s_folder;
fs::path InstallLayout::s_prefix;
int InstallLayout::s_status = -1;

TEST_F(InstallLayout, ProgramDirectoryHoldsSkinsAndHelp) {
    const fs::path app = s_prefix / "lib" / "quellmark";
    for (const char* skin : {"alien.mskn", "cell_shaded.mskn", "jezz.mskn", "steel.mskn",
                             "wbmania.mskn", "xp_blue.mskn", "xp_metal.mskn", "xp_stead.mskn"}) {
        EXPECT_TRUE(fs::is_regular_file(app / "themes" / skin)) << skin;
        EXPECT_GT(fs::file_size(app / "themes" / skin), 0u) << skin;
    }
    EXPECT_TRUE(fs::is_regular_file(app / "quellmark.htm"));
    // The help pages a browser opens where nothing reads readme.chm.
    EXPECT_TRUE(fs::is_regular_file(app / "help" / "index.htm"));
    EXPECT_TRUE(fs::is_regular_file(app / "help" / "help.css"));
    if (QUELLMARK_HAS_CHM) {
        EXPECT_TRUE(fs::is_regular_file(app / "readme.chm"));
    }
}

TEST_F(InstallLayout, ExecutablesAndTheBinLink) {
    if (QUELLMARK_HAS_GUI) {
        const fs::path program = s_prefix / "lib" / "quellmark" / "quellmark";
        const fs::path link = s_prefix / "bin" / "quellmark";
        EXPECT_TRUE(fs::is_regular_file(program));
        EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);
        ASSERT_TRUE(fs::is_symlink(link));
        EXPECT_TRUE(fs::read_symlink(link).is_relative());
        EXPECT_TRUE(fs::equivalent(link, program));
    }
    if (QUELLMARK_HAS_CLI) {
        EXPECT_TRUE(fs::is_regular_file(s_prefix / "bin" / "quellmark-cli"));
    }
}

TEST_F(InstallLayout, DesktopIntegrationFiles) {
    const fs::path share = s_prefix / "share";
    EXPECT_TRUE(fs::is_regular_file(share / "applications" / "org.example.Quellmark.desktop"));
    EXPECT_TRUE(fs::is_regular_file(share / "metainfo" / "org.example.Quellmark.metainfo.xml"));
    EXPECT_TRUE(fs::is_regular_file(share / "icons" / "hicolor" / "scalable" / "apps" /
                                    "org.example.Quellmark.svg"));
}

} // namespace
