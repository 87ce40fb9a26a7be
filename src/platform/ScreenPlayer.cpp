#include "ScreenPlayer.h"

#include "AvsScript.h"
#include "ScriptRender.h"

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
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                          QStringLiteral("error"), QStringLiteral("-window_title"),
                          file.fileName()};
    if (IsAvsScriptPath(path)) {
        // An effects script plays as the filter graph it renders to.
        const ScriptGraph script = RenderAvsScript(file.absoluteFilePath());
        if (!script.ok)
            return false;
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("--")
                  << script.playerGraph;
    } else {
        // An absolute path starts with "/", so it is neither an option nor a
        // protocol name; "--" ends the options all the same.
        arguments << QStringLiteral("--") << file.absoluteFilePath();
    }
    QProcess player;
    player.setProgram(program);
    player.setArguments(arguments);
    player.setStandardInputFile(QProcess::nullDevice());
    player.setStandardOutputFile(QProcess::nullDevice());
    player.setStandardErrorFile(QProcess::nullDevice());
    return player.startDetached();
}
