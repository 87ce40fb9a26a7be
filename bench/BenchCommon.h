#pragma once
// Helpers shared by the benchmark programs: generating media with ffmpeg and
// printing the result line.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace Bench {

// Runs a program to its end; true when it exited with 0.
inline bool Run(const QString& program, const QStringList& arguments, int timeoutMs = 600000) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, arguments);
    if (!p.waitForFinished(timeoutMs))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// ffmpeg -y -loglevel error <arguments>
inline bool Ffmpeg(const QStringList& arguments) {
    return Run(QStringLiteral("ffmpeg"),
               QStringList{"-y", "-hide_banner", "-loglevel", "error", "-nostdin"} + arguments);
}

inline void Say(const QString& text) {
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

// The last line of every benchmark.
inline void Result(const QString& name, const QStringList& pairs) {
    Say(QStringLiteral("RESULT name=%1 %2").arg(name, pairs.join(QLatin1Char(' '))));
}

}  // namespace Bench
