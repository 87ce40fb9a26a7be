// bench/run startup: the program's start-up to its main window, with a
// 1,000-item list opened at load (the list's file and its sources are made
// first). Measures Startup::Run (splash, options, main window, scenario
// editor, lists, first list opened) five times in fresh application folders
// and prints the median; target: under 0.5 s.
#include "BenchCommon.h"
#include "BenchHost.h"
#include "FfmpegEngine.h"
#include "Helpers.h"
#include "ItemsListFile.h"
#include "Startup.h"
#include "frmMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString work = app.arguments().value(1, QStringLiteral("."));
    const int items = app.arguments().value(2, QStringLiteral("1000")).toInt();

    const QString clip = work + QStringLiteral("/clip.avi");
    if (!Bench::Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:duration=2", "file:" + clip})) {
        Bench::Say("could not make the clip");
        return 1;
    }
    std::vector<ItemRecord> records(static_cast<size_t>(items));
    for (int i = 0; i < items; ++i) {
        ItemRecord& r = records[static_cast<size_t>(i)];
        r.setIcon(COL_INC, ICON_MARKED);
        r.setIcon(COL_TYPE, ICON_VIDEO);
        r.setText(COL_FILE, QStringLiteral("clip %1.avi").arg(i));
        r.setText(COL_TIME, QStringLiteral("0:00:02"));
        r.setText(COL_SIZE, QStringLiteral("80.5 KB"));
        r.setText(COL_PROGRESS, QStringLiteral("Ready."));
        r.setText(COL_SOURCE, clip);
        r.setText(COL_RANGE, QStringLiteral("All"));
        r.setText(COL_RANGE_ALL, QStringLiteral("1"));
        r.setText(COL_FILE_INFO, QStringLiteral("Video: mpeg4, 160x120, 25\r\nAudio: , , , MONO"));
        r.setText(COL_PERCENT, QStringLiteral("0"));
    }
    const QByteArray listBytes = ItemsListBytes(records);

    AnsweringMessages messages;
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        const QString home = QStringLiteral("%1/home%2/").arg(work).arg(round);
        QDir().mkpath(home + QStringLiteral("Main"));
        QFile list(home + QStringLiteral("Main/My Videos.flst"));
        list.open(QIODevice::WriteOnly);
        list.write(listBytes);
        list.close();
        // The installation step (first start) is not part of what is timed.
        Startup::PrepareEnvironment({"vidtrove", "--home", home});

        Services services;
        services.messages = &messages;
        services.createEngine = [] { return std::unique_ptr<VideoEngine>(new FfmpegEngine); };
        Startup startup(services);
        QElapsedTimer timer;
        timer.start();
        frmMain* main = startup.Run({"vidtrove", "--home", home});
        QApplication::processEvents();
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (!main || main->cGrid1()->Rows() != items) {
            Bench::Say(QStringLiteral("the list did not open (%1 rows)").arg(main ? main->cGrid1()->Rows() : -1));
            return 1;
        }
        times.push_back(seconds);
        Bench::Say(QStringLiteral("round %1: %2 s").arg(round).arg(seconds, 0, 'f', 3));
        main->hide();
    }
    std::sort(times.begin(), times.end());
    Bench::Result("startup", {QStringLiteral("seconds=%1").arg(times[times.size() / 2], 0, 'f', 3),
                              QStringLiteral("items=%1").arg(items)});
    return 0;
}
