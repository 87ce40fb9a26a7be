// bench/run probe: opens 1,000 files with the engine's OpenSource and with one
// ffprobe run per file; ratio = ffprobe's time / ours (higher is better).
#include "BenchCommon.h"
#include "FfmpegEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

// Makes five 2-second clips with ffmpeg in the work folder. It then makes `count` symbolic links
// that cycle through the clips, and times one engine OpenSource call per link, counting each
// nonzero return as a failure. Unless the third argument is "engine", it then times one ffprobe
// process per link and reports ffprobe's time divided by the engine's. In engine-only mode it
// instead times 200 opens of each clip and returns 0 before ffprobe runs, whatever the failure
// count. Otherwise the exit code is 1 when a clip cannot be made or any open failed.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString work = app.arguments().value(1, QStringLiteral("."));
    const int count = app.arguments().value(2, QStringLiteral("1000")).toInt();
    // "engine" as third argument: time the engine only, per kind of clip.
    const bool engineOnly = app.arguments().value(3) == QLatin1String("engine");

    // Five kinds of clip, 2 seconds each, as users add them.
    const QString v = QStringLiteral("testsrc2=size=320x240:rate=25:duration=2");
    const QString a = QStringLiteral("sine=frequency=440:sample_rate=44100:duration=2");
    struct Clip {
        QString name;
        QStringList args;
    };
    const QList<Clip> clips{
        {"clip.mp4",
         {"-f", "lavfi", "-i", v, "-f", "lavfi", "-i", a, "-c:v", "libx264", "-c:a", "aac"}},
        {"clip.avi",
         {"-f", "lavfi", "-i", v, "-f", "lavfi", "-i", a, "-c:v", "mpeg4", "-c:a", "libmp3lame"}},
        {"clip.mkv",
         {"-f", "lavfi", "-i", v, "-f", "lavfi", "-i", a, "-c:v", "libx264", "-c:a", "libvorbis"}},
        {"clip.mp3", {"-f", "lavfi", "-i", a, "-c:a", "libmp3lame"}},
        {"clip.wav", {"-f", "lavfi", "-i", a}},
    };
    for (const Clip& c : clips) {
        // The "file:" prefix makes ffmpeg treat the whole argument as a local path, even when the
        // work folder's name contains a colon.
        if (!Bench::Ffmpeg(c.args + QStringList{"file:" + work + "/" + c.name})) {
            Bench::Say("could not make " + c.name);
            return 1;
        }
    }
    QStringList files;
    for (int i = 0; i < count; ++i) {
        // i % 5 hands out the kinds in turn, so item 0 is clip.mp4, item 3 clip.mp3 and item 5
        // clip.mp4 again.
        const Clip& c = clips.at(i % clips.size());
        const QString link =
            QStringLiteral("%1/item %2 %3").arg(work).arg(i, 4, 10, QLatin1Char('0')).arg(c.name);
        // The result is ignored, so a link already left by an earlier run in the same folder stays
        // and is used as it is.
        QFile::link(work + "/" + c.name, link);
        files << link;
    }

    FfmpegEngine engine;
    QElapsedTimer timer;
    timer.start();
    int failures = 0;
    // The comparison yields a bool, which adds 1 for each nonzero return.
    for (const QString& f : files) failures += engine.OpenSource(f) != 0;
    const double ours = timer.nsecsElapsed() / 1e9;
    Bench::Say(QStringLiteral("engine: %1 files in %2 s (%3 ms each), %4 failed")
                   .arg(count)
                   .arg(ours, 0, 'f', 3)
                   .arg(ours * 1000 / count, 0, 'f', 2)
                   .arg(failures));

    if (engineOnly) {
        for (const Clip& c : clips) {
            timer.restart();
            // This opens each original clip rather than the links, so it gives a per-kind figure
            // for repeated opens of one file.
            for (int i = 0; i < 200; ++i) engine.OpenSource(work + "/" + c.name);
            Bench::Say(QStringLiteral("%1: %2 ms")
                           .arg(c.name)
                           .arg(timer.nsecsElapsed() / 1e6 / 200, 0, 'f', 3));
        }
        return 0;
    }

    timer.restart();
    // Each ffprobe run's outcome is not checked; the time counted includes starting one process
    // per file.
    for (const QString& f : files)
        Bench::Run(QStringLiteral("ffprobe"),
                   {"-v", "error", "-show_format", "-show_streams", "file:" + f});
    const double theirs = timer.nsecsElapsed() / 1e9;
    Bench::Say(QStringLiteral("ffprobe: %1 files in %2 s (%3 ms each)")
                   .arg(count)
                   .arg(theirs, 0, 'f', 3)
                   .arg(theirs * 1000 / count, 0, 'f', 2));

    // For 1000 files, 12 s for ffprobe against 0.4 s for the engine gives ratio=30.0 and
    // engine_ms=0.400.
    Bench::Result("probe", {QStringLiteral("ratio=%1").arg(theirs / ours, 0, 'f', 1),
                            QStringLiteral("files=%1").arg(count),
                            QStringLiteral("engine_ms=%1").arg(ours * 1000 / count, 0, 'f', 3),
                            QStringLiteral("ffprobe_ms=%1").arg(theirs * 1000 / count, 0, 'f', 2),
                            QStringLiteral("failed=%1").arg(failures)});
    return failures == 0 ? 0 : 1;
}
