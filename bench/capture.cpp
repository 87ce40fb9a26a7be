// bench/run capture: what a 10-second camera capture costs in CPU.
//
// The test pattern camera (640x480, 30 frames a second) is connected as the
// camera window does it, previewed for 10 s, then captured for 10 s into an
// AVI with sound from a private sound server's default input, once with each
// compression. Reported: the CPU seconds of the device reader (the ffmpeg
// process) and of this program (the preview) over each 10 s, and what making
// the test pattern alone costs (a real camera does not).
#include "BenchCommon.h"
#include "TestSoundServer.h"
#include "V4l2CameraDevice.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

namespace {

double SelfCpu() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec +
           u.ru_stime.tv_usec / 1e6;
}

double ChildrenCpu() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec +
           u.ru_stime.tv_usec / 1e6;
}

// The CPU seconds of this program's running ffmpeg children.
double FfmpegChildrenCpu() {
    const double tick = double(sysconf(_SC_CLK_TCK));
    double total = 0;
    const QString me = QString::number(getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromLatin1(stat.readAll());
        const qsizetype close = line.lastIndexOf(QLatin1Char(')'));
        if (close < 0 || !line.mid(line.indexOf(QLatin1Char('(')) + 1).startsWith("ffmpeg"))
            continue;
        const QStringList f = line.mid(close + 2).split(QLatin1Char(' '));
        // After the name: state, ppid, ..., utime (12th), stime (13th).
        if (f.size() > 12 && f.at(1) == me)
            total += (f.at(11).toDouble() + f.at(12).toDouble()) / tick;
    }
    return total;
}

struct Cost {
    double reader = 0;
    double app = 0;
};

Cost Measure(int ms) {
    const double reader0 = FfmpegChildrenCpu(), app0 = SelfCpu();
    QTest::qWait(ms);
    return {FfmpegChildrenCpu() - reader0, SelfCpu() - app0};
}

QString Seconds(double v) {
    return QString::number(v, 'f', 2);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString work = QString::fromLocal8Bit(argv[1]);
    constexpr int kMs = 10000;
    qputenv("VIDTROVE_TEST_CAMERA", "1");
    TestSoundServer sound;
    if (!sound.running()) {
        Bench::Say(QStringLiteral("no sound server: ") + sound.error());
        return 1;
    }

    // The test pattern alone, at a camera's pace.
    double before = ChildrenCpu();
    Bench::Ffmpeg({"-re", "-f", "lavfi", "-i", "testsrc2=size=640x480:rate=30", "-t", "10", "-f",
                   "null", "-"});
    const double pattern = ChildrenCpu() - before;

    V4l2CameraDevice camera;
    camera.resize(369, 249);
    const QStringList drivers = camera.Drivers();
    camera.Connect(int(drivers.size()) - 1);
    if (!QTest::qWaitFor([&] { return camera.framesShown() > 0; }, 30000)) {
        Bench::Say(QStringLiteral("no preview"));
        return 1;
    }
    const Cost preview = Measure(kMs);
    Bench::Say(QStringLiteral("preview 10 s: reader %1 s, program %2 s")
                   .arg(Seconds(preview.reader), Seconds(preview.app)));

    QStringList results{QStringLiteral("pattern_cpu_s=") + Seconds(pattern),
                        QStringLiteral("preview_reader_cpu_s=") + Seconds(preview.reader),
                        QStringLiteral("preview_app_cpu_s=") + Seconds(preview.app)};
    const struct {
        const char* key;
        CaptureCompression compression;
    } runs[] = {{"mjpeg", CaptureCompression::Mjpeg}, {"mpeg4", CaptureCompression::Mpeg4}};
    for (const auto& run : runs) {
        CameraSettings settings = camera.settings();
        settings.compression = run.compression;
        camera.setSettings(settings);
        const QString file = work + QStringLiteral("/capture-%1.avi").arg(run.key);
        camera.SetCaptureFile(file);
        QSignalSpy done(&camera, &CameraDevice::CaptureDone);
        QElapsedTimer startup;
        startup.start();
        camera.StartCapture(15, false, 30, true, false, true, true, true, -1);
        if (!QTest::qWaitFor([&] { return camera.captureRecording(); }, 30000)) {
            Bench::Say(QStringLiteral("the capture did not start"));
            return 1;
        }
        const qint64 startMs = startup.elapsed();
        const Cost capture = Measure(kMs);
        camera.StopCapture();
        if (!done.wait(30000) && done.isEmpty()) {
            Bench::Say(QStringLiteral("the capture did not end"));
            return 1;
        }
        const double mb = QFileInfo(file).size() / 1048576.0;
        Bench::Say(QStringLiteral("capture 10 s (%1): reader %2 s, program %3 s, %4 MB, "
                                  "started in %5 ms")
                       .arg(QLatin1String(run.key), Seconds(capture.reader), Seconds(capture.app),
                            Seconds(mb))
                       .arg(startMs));
        results << QStringLiteral("%1_reader_cpu_s=%2").arg(run.key, Seconds(capture.reader))
                << QStringLiteral("%1_app_cpu_s=%2").arg(run.key, Seconds(capture.app))
                << QStringLiteral("%1_cpu_percent=%2")
                       .arg(run.key,
                            QString::number((capture.reader + capture.app) * 100.0 / (kMs / 1000.0),
                                            'f', 0))
                << QStringLiteral("%1_mb=%2").arg(run.key, Seconds(mb))
                << QStringLiteral("%1_start_ms=%2").arg(run.key).arg(startMs);
        QTest::qWaitFor([&] { return camera.framesShown() > 0 && !camera.IsCapturing(); }, 30000);
    }
    camera.Disconnect();
    Bench::Result(QStringLiteral("capture"), results);
    return 0;
}
