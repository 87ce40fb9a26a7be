#include "ScreenPlayer.h"

#include <QFileInfo>
#include <QProcess>

QString UnquotePath(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
        return t.mid(1, t.size() - 2);
    return t;
}

bool PlayFileInOwnWindow(const QString& program, const QString& path) {
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile() || !file.isReadable() || program.isEmpty())
        return false;
    QProcess player;
    player.setProgram(program);
    // An absolute path starts with "/", so it is neither an option nor a
    // protocol name; "--" ends the options all the same.
    player.setArguments({QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                         QStringLiteral("error"), QStringLiteral("-window_title"), file.fileName(),
                         QStringLiteral("--"), file.absoluteFilePath()});
    player.setStandardInputFile(QProcess::nullDevice());
    player.setStandardOutputFile(QProcess::nullDevice());
    player.setStandardErrorFile(QProcess::nullDevice());
    return player.startDetached();
}
