#include "Shell.h"

#include "AppFolder.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

QString HelpPagePath(const QString& topic) {
    const QString page =
        topic.isEmpty() ? QStringLiteral("index.html") : QUrl::fromPercentEncoding(topic.toUtf8());
    return AppFolder() + QStringLiteral("help/") + page;
}

bool DesktopShell::OpenDocument(const QString& pathOrUrl) {
    const QUrl url(pathOrUrl);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("mailto"))
        return QDesktopServices::openUrl(url);
    return QFileInfo::exists(pathOrUrl) &&
           QDesktopServices::openUrl(QUrl::fromLocalFile(pathOrUrl));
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
