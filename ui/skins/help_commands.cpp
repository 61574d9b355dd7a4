#include "ui/skins/help_commands.h"

#include "ui/skins/product_info.h"
#include "ui/skins/program_directory.h"
#include "ui/skins/shell_open.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

namespace {

bool AskDesktopForChmHandler() {
#if defined(Q_OS_WIN)
    return true; // Windows opens CHM files itself.
#else
    // The desktop's default application for the help file's type, as xdg-open would
    // find it; no answer (or no xdg-mime at all) means nothing would open it.
    const QString type = QMimeDatabase().mimeTypeForFile(HelpFilePath()).name();
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
           !query.readAllStandardOutput().trimmed().isEmpty();
#endif
}

ChmHandlerProbe& Probe() {
    static ChmHandlerProbe probe = AskDesktopForChmHandler;
    return probe;
}

} // namespace

bool ChmHandlerAvailable() {
    return Probe()();
}

ChmHandlerProbe SetChmHandlerProbe(ChmHandlerProbe probe) {
    ChmHandlerProbe previous = std::move(Probe());
    Probe() = probe ? std::move(probe) : ChmHandlerProbe(AskDesktopForChmHandler);
    return previous;
}

QString HtmlHelpPath() {
    return ProgramDirectory() + QLatin1String("help/index.htm");
}

QString HelpFilePath() {
    return ProgramDirectory() + QLatin1String(kHelpFileName);
}

QString TutorialFilePath() {
    return ProgramDirectory() + QLatin1String(kTutorialFileName);
}

void OpenHelp() {
    const QString chm = HelpFilePath();
    const QString html = HtmlHelpPath();
    const bool useHtml =
        QFileInfo::exists(html) && (!QFileInfo::exists(chm) || !ChmHandlerAvailable());
    ShellOpen(QUrl::fromLocalFile(useHtml ? html : chm));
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
