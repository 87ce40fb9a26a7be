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
void report(const Shell::Opened& done, bool opened) {
    if (done)
        done(opened);
}
}  // namespace

DesktopShell::DesktopShell(const QString& opener) : m_opener(opener) {}

DesktopShell::~DesktopShell() {
    // An opener still running goes on by itself (the document may yet open);
    // nobody is told how it ended.
    for (QProcess* process : m_pending.findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        process->disconnect();
        process->setParent(nullptr);
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    }
}

// Hands a URL to the opener. xdg-open starts whatever the desktop has for the
// URL and says by its exit status whether something took it (no file manager
// or browser installed, or one that failed to start, gives a status other
// than 0); how long that takes is the desktop's business, so the status is
// awaited from the event loop.
void DesktopShell::openUrl(const QUrl& url, Opened done) {
    const QString opener =
        m_opener.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("xdg-open")) : m_opener;
    if (opener.isEmpty()) {
        report(done, QDesktopServices::openUrl(url));
        return;
    }
    auto* process = new QProcess(&m_pending);
    process->setProgram(opener);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, done](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         report(done, status == QProcess::NormalExit && code == 0);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, done](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;  // finished follows
                         process->deleteLater();
                         report(done, false);
                     });
    process->start();
}

void DesktopShell::OpenDocument(const QString& pathOrUrl, Opened done) {
    const QUrl url(pathOrUrl);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("mailto")) {
        openUrl(url, std::move(done));
        return;
    }
    if (!QFileInfo::exists(pathOrUrl)) {
        report(done, false);
        return;
    }
    openUrl(QUrl::fromLocalFile(pathOrUrl), std::move(done));
}

bool DesktopShell::RunCommandLine(const QString& commandLine) {
    QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty())
        return false;
    const QString program = words.takeFirst();
    return QProcess::startDetached(program, words);
}

void DesktopShell::OpenHelpTopic(const QString& topic, Opened done) {
    OpenDocument(HelpPagePath(topic), std::move(done));
}

void DesktopShell::OpenTextFile(const QString& path, Opened done) {
    OpenDocument(path, std::move(done));
}
