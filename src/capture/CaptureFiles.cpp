/*
 * Checks that a finished recording names an existing file holding more than a header before it is
 * added, and reports either problem as information. Also builds a path in a user folder, with the
 * home folder as fallback.
 */
#include "CaptureFiles.h"

#include "Messages.h"

#include <QDir>
#include <QWidget>
#include <QFileInfo>

bool RecordingReadyToAdd(Messages& messages, QWidget* owner, const QString& path,
                         const QString& missingPrefix) {
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile()) {
        messages.Information(missingPrefix + path + QStringLiteral(" was not found."), QString(),
                             owner);
        return false;
    }
    // A file of exactly 64 bytes is still reported as empty.
    if (file.size() <= 64) {
        messages.Information(QStringLiteral("The file:") + path + QStringLiteral(" is empty."),
                             QString(), owner);
        return false;
    }
    return true;
}

QString FileInUserFolder(const QString& folder, const QString& name) {
    QString base = folder;
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = QDir::homePath();
    while (base.endsWith(QLatin1Char('/')) && base.size() > 1) base.chop(1);
    return base + QLatin1Char('/') + name;
}
