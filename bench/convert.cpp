// bench/run convert: a batch of five 20-second 720p clips converted through
// the engine (open, prepare, start, wait for ConvertDone, as the conversion
// window does for each item) against the same ffmpeg command lines run
// directly; ratio = ours / theirs (lower is better, 1.0 = no overhead).
//
// Options after the work folder: the format choice (default 1, AVI) and the
// number of clips (default 5).
#include "BenchCommon.h"
#include "FfmpegEngine.h"
#include "JobPicks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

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

    // Clip by clip, ours then theirs, so that a change in the machine's load
    // during the run weighs on both sides alike.
    FfmpegEngine engine;
    ConversionJob job;
    job.format = Pick::Format(format);
    job.writeTags = true;
    int errors = 0;
    QObject::connect(&engine, &VideoEngine::ConvertError, [&](int code, const QString& message) {
        ++errors;
        Bench::Say(QStringLiteral("error %1: %2").arg(code).arg(message));
    });
    QObject::connect(&engine, &VideoEngine::ConvertDone, &app, &QCoreApplication::quit);
    double ours = 0, theirs = 0;
    QElapsedTimer timer;
    for (int i = 0; i < sources.size(); ++i) {
        // Ours: what the conversion window does for one item.
        timer.start();
        engine.OpenSource(sources.at(i));
        job.source = sources.at(i);
        job.output = QStringLiteral("%1/ours%2.out").arg(work).arg(i);
        engine.Prepare(job);
        engine.Start();
        app.exec();
        ours += timer.nsecsElapsed() / 1e9;

        // Theirs: the very same command line.
        QStringList args = engine.LastArguments();
        args.last() = QStringLiteral("file:%1/theirs%2.out").arg(work).arg(i);
        timer.start();
        if (!Bench::Run(QStringLiteral("ffmpeg"), args))
            ++errors;
        theirs += timer.nsecsElapsed() / 1e9;
        Bench::Say(QStringLiteral("clip %1: engine %2 s, ffmpeg %3 s")
                       .arg(i)
                       .arg(ours, 0, 'f', 2)
                       .arg(theirs, 0, 'f', 2));
    }

    Bench::Result("convert", {QStringLiteral("ratio=%1").arg(ours / theirs, 0, 'f', 3),
                              QStringLiteral("clips=%1").arg(count),
                              QStringLiteral("engine_s=%1").arg(ours, 0, 'f', 2),
                              QStringLiteral("ffmpeg_s=%1").arg(theirs, 0, 'f', 2),
                              QStringLiteral("errors=%1").arg(errors)});
    return errors == 0 ? 0 : 1;
}
