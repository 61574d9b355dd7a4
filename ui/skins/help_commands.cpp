#include "ui/skins/help_commands.h"

#include "ui/skins/product_info.h"
#include "ui/skins/program_directory.h"
#include "ui/skins/shell_open.h"

#include <QUrl>

QString HelpFilePath() {
    return ProgramDirectory() + QLatin1String(kHelpFileName);
}

QString TutorialFilePath() {
    return ProgramDirectory() + QLatin1String(kTutorialFileName);
}

void OpenHelp() {
    ShellOpen(QUrl::fromLocalFile(HelpFilePath()));
}

void OpenTutorial() {
    ShellOpen(QUrl::fromLocalFile(TutorialFilePath()));
}

void OpenWebSite() {
    ShellOpen(QUrl(QLatin1String(kWebSiteUrl)));
}

void OpenSupportMail() {
    ShellOpen(QUrl(QLatin1String("mailto:") + QLatin1String(kSupportAddress)));
}
