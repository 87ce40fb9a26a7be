// bench/run convert: a batch of five 20-second 720p clips converted through
// the engine (each item started from the previous item's ConvertDone, as the
// conversion window does) against the same ffmpeg command lines run back to
// back; ratio = ours / theirs (lower is better, 1.0 = no overhead).
//
// Options after the work folder: the format choice (default 1, AVI) and the
// number of clips (default 5).
#include "BenchCommon.h"
#include "FfmpegEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString work = app.arguments().value(1, QStringLiteral("."));
    const int format = app.arguments().value(2, QStringLiteral("1")).toInt();
    const int count = app.arguments().value(3, QStringLiteral("5")).toInt();

    QStringList sources;
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("%1/source%2.mp4").arg(work).arg(i);
        const QStringList args{
            "-f",
            "lavfi",
            "-i",
            QStringLiteral("testsrc2=size=1280x720:rate=25:duration=20"),
            "-f",
            "lavfi",
            "-i",
            QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=20").arg(300 + 100 * i),
            "-c:v",
            "libx264",
            "-preset",
            "veryfast",
            "-c:a",
            "aac",
            "-ac",
            "2",
            "file:" + path};
        if (!Bench::Ffmpeg(args)) {
            Bench::Say("could not make " + path);
            return 1;
        }
        sources << path;
    }

    // Ours: the engine, one item after the other.
    FfmpegEngine engine;
    engine.setConvertTo(format);
    QList<QStringList> commandLines;
    int next = 0, errors = 0;
    QElapsedTimer timer;
    std::function<void()> startNext = [&] {
        if (next >= sources.size()) {
            app.quit();
            return;
        }
        const QString source = sources.at(next);
        engine.OpenSource(source);
        engine.setSourceFile(source);
        engine.setDestinationFile(QStringLiteral("%1/ours%2.out").arg(work).arg(next));
        engine.setWriteTags(true);
        ++next;
        engine.Prepare();
        engine.Start();
        commandLines << engine.LastArguments();
    };
    QObject::connect(&engine, &VideoEngine::ConvertError, [&](int code, const QString& message) {
        ++errors;
        Bench::Say(QStringLiteral("error %1: %2").arg(code).arg(message));
    });
    QObject::connect(&engine, &VideoEngine::ConvertDone, startNext);
    timer.start();
    QTimer::singleShot(0, startNext);
    app.exec();
    const double ours = timer.nsecsElapsed() / 1e9;
    Bench::Say(QStringLiteral("engine: %1 clips in %2 s").arg(count).arg(ours, 0, 'f', 2));

    // Theirs: the very same command lines, back to back.
    timer.restart();
    for (int i = 0; i < commandLines.size(); ++i) {
        QStringList args = commandLines.at(i);
        args.last() = QStringLiteral("file:%1/theirs%2.out").arg(work).arg(i);
        if (!Bench::Run(QStringLiteral("ffmpeg"), args))
            ++errors;
    }
    const double theirs = timer.nsecsElapsed() / 1e9;
    Bench::Say(QStringLiteral("ffmpeg: %1 clips in %2 s").arg(count).arg(theirs, 0, 'f', 2));

    Bench::Result("convert", {QStringLiteral("ratio=%1").arg(ours / theirs, 0, 'f', 3),
                              QStringLiteral("clips=%1").arg(count),
                              QStringLiteral("engine_s=%1").arg(ours, 0, 'f', 2),
                              QStringLiteral("ffmpeg_s=%1").arg(theirs, 0, 'f', 2),
                              QStringLiteral("errors=%1").arg(errors)});
    return errors == 0 ? 0 : 1;
}
