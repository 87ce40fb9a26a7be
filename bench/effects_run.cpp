// Part of bench/run effects: the creator's Run, timed from the click to the
// first frame that the player window shows (the moment ffplay maps its window
// on the X server named by DISPLAY). Arguments: the work folder and the clips.
// Prints the median of five runs in milliseconds as its last line.
#include "AddFiles.h"
#include "AppFolder.h"
#include "BenchCommon.h"
#include "BenchHost.h"
#include "FfmpegEngine.h"
#include "ItemsGrid.h"
#include "MpvScreenPlayer.h"
#include "ProductIdentity.h"
#include "SettingsStore.h"
#include "gavs_frmMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace {
// The id of a visible window titled `title`, or 0.
qint64 VisibleWindow(const QString& title) {
    // Runs xdotool to search the visible windows by name; the pattern is anchored with ^ and $ so
    // only a title equal to `title` matches.
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                   QStringLiteral("--name"), QStringLiteral("^") + title + QStringLiteral("$")});
    // If xdotool finds nothing, fails or takes more than 2 s, its output is empty and the
    // conversion below yields 0.
    xdotool.waitForFinished(2000);
    return QString::fromLatin1(xdotool.readAllStandardOutput())
        .section(QLatin1Char('\n'), 0, 0)
        .toLongLong();
}

// Asks xdotool which process owns the window and sends that process SIGTERM; when no pid comes
// back the parse gives 0 and nothing is killed.
void CloseWindow(qint64 window) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("getwindowpid"), QString::number(window)});
    xdotool.waitForFinished(2000);
    const qint64 pid = QString::fromLatin1(xdotool.readAllStandardOutput()).trimmed().toLongLong();
    if (pid > 0)
        ::kill(pid_t(pid), SIGTERM);
}
}  // namespace

// Needs the work folder and at least one clip; otherwise it exits with 2.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    FillProductIdentity();
    const QString work = QString::fromLocal8Bit(argv[1]);
    QStringList clips;
    for (int i = 2; i < argc; ++i) clips << QString::fromLocal8Bit(argv[i]);
    // The program's folders and settings file are pointed at a run-home folder under the work
    // folder, and the settings file is installed for the program's root key, its General key and
    // the AviSynth key.
    const QString home = work + QStringLiteral("/run-home");
    QDir().mkpath(home);
    const QString settings = home + QStringLiteral("/settings.reg");
    InstallAppPaths({home, settings, QString()});
    const QString root = SettingsStore::ProgramKeyRoot();
    SettingsStore::InstallSettingsFile(
        settings, {root, root + QStringLiteral("\\General"), QStringLiteral("SOFTWARE\\AviSynth")});
    SettingsStore avs;
    avs.KeyRoot = QStringLiteral("SOFTWARE\\AviSynth");
    // Writes "ffmpeg" as the unnamed value of the AviSynth key in that settings file.
    avs.SetRegistryValue(QString(), QStringLiteral("ffmpeg"), SettingsStore::REG_SZ);

    AnsweringMessages messages;
    Services services;
    services.messages = &messages;
    services.createEngine = [] { return std::make_unique<FfmpegEngine>(); };
    services.createScreenPlayer = [] { return std::make_unique<MpvScreenPlayer>(); };
    BenchHost host(services);
    // The creator window is built on the same services and host, so it shares the host's main
    // engine used for adding the clips.
    gavs_frmMain creator(services, host);
    creator.show();
    AddVideoFilesToList(clips, creator.cGrid1(), &creator, host.mainEngine(), services);
    // Three effect lines are written into column 2 of the second grid's rows 1 to 3; EnsureRows
    // grows the grid to row j + 1 first so the cell exists.
    const QStringList effects = {
        QStringLiteral("Crop (videoclip, 16, 8, -16, -8)"),
        QStringLiteral("Subtitle (videoclip, \"Vidtrove\", x=40, y=120, size=48)"),
        QStringLiteral("FadeIn (videoclip, 50, color=0, fps=24.0)")};
    for (int j = 0; j < effects.size(); ++j) {
        creator.cGrid2()->gridModel()->EnsureRows(j + 1);
        creator.cGrid2()->setCellText(j + 1, 2, effects.at(j));
    }
    if (creator.cGrid1()->Rows() != clips.size()) {
        std::fprintf(stderr, "the clips were not added\n");
        return 1;
    }

    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        creator.cToolbar1_ButtonClick(4);  // Run
        qint64 window = 0;
        // Polls every 10 ms for up to 15 s; each poll starts an xdotool process, so its own cost
        // is part of the measured time.
        while (!(window = VisibleWindow(QStringLiteral("effects.avs"))) && t.elapsed() < 15000)
            QThread::msleep(10);
        // Read after the loop, so the time includes the xdotool call that found the window.
        const double ms = t.nsecsElapsed() / 1e6;
        if (!window) {
            std::fprintf(stderr, "no player window appeared\n");
            return 1;
        }
        std::printf("run %d: %.0f ms\n", run + 1, ms);
        times.push_back(ms);
        // After closing, the 300 ms pause keeps the next run's search from finding the old player
        // window, which carries the same title.
        CloseWindow(window);
        QThread::msleep(300);
    }
    // Median sorts the five times and takes index 2, the middle value.
    std::printf("%.0f\n", Median(times));
    return 0;
}
