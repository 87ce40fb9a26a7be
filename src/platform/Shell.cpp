#include "Shell.h"

#include "AppFolder.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

QString HelpPagePath(const QString& topic) {
    const QString page =
        topic.isEmpty() ? QStringLiteral("index.html") : QUrl::fromPercentEncoding(topic.toUtf8());
    return AppFolder() + QStringLiteral("help/") + page;
}

namespace {
// Hands a URL to the desktop's opener. xdg-open starts whatever the desktop
// has for the URL and says by its exit status when nothing could take it
// (no file manager or browser installed); a handler that keeps it running
// (a terminal program, some browsers) counts as opened.
bool OpenUrl(const QUrl& url) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url);
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(3000)) {
        delete process;
        return false;
    }
    if (process->waitForFinished(2000)) {
        const bool opened =
            process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        delete process;
        return opened;
    }
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return true;
}
}  // namespace

bool DesktopShell::OpenDocument(const QString& pathOrUrl) {
    const QUrl url(pathOrUrl);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("mailto"))
        return OpenUrl(url);
    return QFileInfo::exists(pathOrUrl) && OpenUrl(QUrl::fromLocalFile(pathOrUrl));
}

bool DesktopShell::RunCommandLine(const QString& commandLine) {
    QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty())
        return false;
    const QString program = words.takeFirst();
    return QProcess::startDetached(program, words);
}

bool DesktopShell::OpenHelpTopic(const QString& topic) {
    return OpenDocument(HelpPagePath(topic));
}

bool DesktopShell::OpenTextFile(const QString& path) {
    return OpenDocument(path);
}
