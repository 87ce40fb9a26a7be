// bench/run add [files]: 1,000 media files (by default) are added to an open
// items list through AddVideoFilesToList with the real engine, on the
// offscreen platform: each is probed, checked for duplicates and appended,
// and the list is saved once at the end.
#include "BenchCommon.h"
#include "BenchHost.h"
#include "FfmpegEngine.h"
#include "ItemsListFile.h"
#include "Options.h"
#include "ProductIdentity.h"

#include <QApplication>
#include <QDir>
#include <QFile>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FillProductIdentity();
    if (argc < 2)
        return 2;
    const QString work = QString::fromLocal8Bit(argv[1]);
    const int count = argc > 2 ? std::max(1, atoi(argv[2])) : 1000;

    const QString media = work + QStringLiteral("/media/");
    const QString folder = work + QStringLiteral("/Main/");
    QDir().mkpath(media);
    QDir().mkpath(folder);
    g_Options.General.txtToPath = folder;

    // One short clip with picture and sound, copied under `count` names.
    const QString clip = media + QStringLiteral("clip.mp4");
    if (!Bench::Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=3", "-f",
                        "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3", "-ac",
                        "2", "-shortest", "file:" + clip})) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        return 1;
    }
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = media + QStringLiteral("take %1.mp4").arg(i, 5, 10, QLatin1Char('0'));
        if (!QFile::copy(clip, path))
            return 1;
        paths << path;
    }

    AnsweringMessages messages;
    Services services;
    services.messages = &messages;
    services.createEngine = [] { return std::make_unique<FfmpegEngine>(); };
    BenchHost host(services);
    host.window().show();
    host.lists().setTree();
    host.lists().OpenFirstList();
    QApplication::processEvents();

    QElapsedTimer t;
    t.start();
    host.AddFilesToList(paths);
    QApplication::processEvents();
    const double seconds = t.nsecsElapsed() / 1e9;

    const int rows = host.cGrid1()->Rows();
    if (rows != count || messages.asked != 0) {
        std::fprintf(stderr, "added %d of %d files, %d questions\n", rows, count, messages.asked);
        return 1;
    }
    std::printf("%d files added in %.3f s (%.2f ms per file)\n", count, seconds,
                seconds * 1000 / count);
    Bench::Result(QStringLiteral("add"), {QStringLiteral("seconds=%1").arg(seconds, 0, 'f', 3)});
    return 0;
}
