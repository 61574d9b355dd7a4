// The help commands and the about box's links hand the right targets to the shell.
#include "ui/skins/help_commands.h"

#include "shell_capture.h"
#include "ui/skins/program_directory.h"

#include <QCoreApplication>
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

} // namespace
