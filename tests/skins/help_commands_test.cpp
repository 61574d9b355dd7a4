// The help commands and the about box's links hand the right targets to the shell.
#include "ui/skins/help_commands.h"

#include "shell_capture.h"
#include "ui/skins/program_directory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Command {
    const char* name;
    void (*run)();
    const char* localFile; // in the program's directory, or nullptr for an address
    const char* address;
};

TEST(HelpCommands, OpenTheirTargetsThroughTheShell) {
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    SetProgramDirectory(program.path());
    const Command commands[] = {
        {"Help", OpenHelp, "readme.chm", nullptr},
        {"Tutorial", OpenTutorial, "quellmark.htm", nullptr},
        {"WebSite", OpenWebSite, nullptr, "https://quellmark.example.org/"},
        {"SupportMail", OpenSupportMail, nullptr, "mailto:support@quellmark.example.org"},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        ShellCapture shell;
        command.run();
        ASSERT_EQ(shell.opened.size(), 1);
        const QUrl& url = shell.opened.front();
        if (command.localFile) {
            EXPECT_TRUE(url.isLocalFile());
            EXPECT_EQ(url.toLocalFile(), program.path() + "/" + command.localFile);
        } else {
            EXPECT_EQ(url.toString(), QLatin1String(command.address));
        }
    }
    SetProgramDirectory(QString());
}

TEST(HelpCommands, PathsFollowTheProgramDirectory) {
    SetProgramDirectory(QString());
    EXPECT_EQ(HelpFilePath(), QCoreApplication::applicationDirPath() + "/readme.chm");
    EXPECT_EQ(TutorialFilePath(), QCoreApplication::applicationDirPath() + "/quellmark.htm");
}

struct HelpCase {
    bool chm;     // readme.chm is in the program's directory
    bool html;    // and help/index.htm beside it
    bool handler; // the desktop has a program for CHM files
    const char* opened;
};

TEST(HelpCommands, HelpFallsBackToTheHtmlPagesWhereNothingReadsChm) {
    const HelpCase cases[] = {
        {true, true, true, "readme.chm"},      {true, true, false, "help/index.htm"},
        {false, true, true, "help/index.htm"}, {true, false, false, "readme.chm"},
        {false, false, false, "readme.chm"},
    };
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(c.opened);
        QTemporaryDir program;
        ASSERT_TRUE(program.isValid());
        SetProgramDirectory(program.path());
        if (c.chm) {
            QFile file(program.filePath("readme.chm"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        if (c.html) {
            ASSERT_TRUE(QDir(program.path()).mkpath("help"));
            QFile file(program.filePath("help/index.htm"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        const ChmHandlerProbe previous = SetChmHandlerProbe([&c] { return c.handler; });
        ShellCapture shell;
        OpenHelp();
        ASSERT_EQ(shell.opened.size(), 1);
        EXPECT_EQ(shell.opened.front().toLocalFile(), program.path() + "/" + c.opened);
        SetChmHandlerProbe(previous);
        SetProgramDirectory(QString());
    }
}

TEST(HelpCommands, TheBuildPutsTheHtmlPagesBesideTheHelpFile) {
    SetProgramDirectory(QString());
    EXPECT_EQ(HtmlHelpPath(), QCoreApplication::applicationDirPath() + "/help/index.htm");
    EXPECT_TRUE(QFileInfo::exists(HtmlHelpPath()));
    EXPECT_TRUE(QFileInfo::exists(QCoreApplication::applicationDirPath() + "/help/help.css"));
}

} // namespace
