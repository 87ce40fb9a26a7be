#include "BatchConvert.h"
#include "CommandLine.h"
#include "Dialogs.h"
#include "FfmpegEngine.h"
#include "Helpers.h"
#include "LinuxCdBurner.h"
#include "Messages.h"
#include "MpvScreenPlayer.h"
#include "PowerOff.h"
#include "ProductIdentity.h"
#include "PulseWaveRecorder.h"
#include "QtMediaPlayer.h"
#include "Services.h"
#include "Shell.h"
#include "Sound.h"
#include "Startup.h"
#include "V4l2CameraDevice.h"
#include "frmMain.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

namespace {

// The engine the program converts with: VIDTROVE_FFMPEG names another ffmpeg
// program (a build of one's own).
std::function<std::unique_ptr<VideoEngine>()> EngineFactory() {
    const QString ffmpeg = qEnvironmentVariable("VIDTROVE_FFMPEG", QStringLiteral("ffmpeg"));
    return [ffmpeg] { return std::unique_ptr<VideoEngine>(new FfmpegEngine(ffmpeg)); };
}

// "vidtrove --convert": no window, no display, no platform plugin; the
// toolkit's own chatter stays out of the report.
int ConvertWithoutWindows(int argc, char** argv, const QStringList& arguments,
                          const CommandLineRequest& request, QTextStream& out, QTextStream& err) {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vidtrove"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vidtrove"));
    Services services;
    services.createEngine = EngineFactory();
    return RunBatchConversion(request, arguments, services, out, err);
}

}  // namespace

int main(int argc, char** argv) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        // A name that is not UTF-8 text would reach the file system changed
        // (a file not found, a new folder named with U+FFFD): refused by name.
        if (i > 0 && !IsValidUtf8(QByteArrayView(argv[i]))) {
            err << "vidtrove: the argument \"" << DecodeText(QByteArrayView(argv[i]))
                << "\" is not UTF-8 text; Vidtrove reads and writes only file names that are."
                << Qt::endl
                << "Rename it first (for example: convmv -f latin1 -t utf8 --notest NAME)."
                << Qt::endl;
            return 2;
        }
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const CommandLineRequest request = ParseCommandLine(arguments);
    switch (request.mode) {
        case CommandLineRequest::Help:
            out << CommandLineHelp();
            return 0;
        case CommandLineRequest::Version:
            FillProductIdentity();
            out << AppTitle() << " (" << ProductIdentity.ProductBuildVersion << ")" << Qt::endl;
            return 0;
        case CommandLineRequest::Error:
            err << "vidtrove: " << request.error << Qt::endl
                << "Try 'vidtrove --help'." << Qt::endl;
            return 2;
        case CommandLineRequest::Convert:
            return ConvertWithoutWindows(argc, argv, arguments, request, out, err);
        case CommandLineRequest::Windows:
            break;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vidtrove"));
    QApplication::setOrganizationName(QStringLiteral("Vidtrove"));

    QtMessages messages;
    QtDialogs dialogs;
    DesktopShell shell;
    QtSound sound;
    LogindPowerOff powerOff;
    Services services;
    services.messages = &messages;
    services.dialogs = &dialogs;
    services.shell = &shell;
    services.sound = &sound;
    services.powerOff = &powerOff;
    const QString ffmpeg = qEnvironmentVariable("VIDTROVE_FFMPEG", QStringLiteral("ffmpeg"));
    services.createEngine = EngineFactory();
    services.createMediaPlayer = [](QWidget* host) -> std::unique_ptr<MediaPlayer> {
        return std::make_unique<QtMediaPlayer>(host);
    };
    services.createScreenPlayer = []() -> std::unique_ptr<ScreenPlayer> {
        return std::make_unique<MpvScreenPlayer>();
    };
    services.createWaveRecorder = []() -> std::unique_ptr<WaveRecorder> {
        return std::make_unique<PulseWaveRecorder>();
    };
    services.createCameraDevice = [ffmpeg](QWidget* parent) -> CameraDevice* {
        return new V4l2CameraDevice(parent, ffmpeg);
    };
    services.createCdBurner = []() -> std::unique_ptr<AudioCdBurner> {
        return std::make_unique<LinuxCdBurner>();
    };

    Startup startup(services);
    if (!startup.Run(arguments))
        return startup.exitCode();
    return QApplication::exec();
}
