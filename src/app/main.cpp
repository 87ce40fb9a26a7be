#include "BatchConvert.h"
#include "CommandLine.h"
#include "Dialogs.h"
#include "FfmpegEngine.h"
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

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLineRequest request = ParseCommandLine(arguments);
    QTextStream out(stdout);
    QTextStream err(stderr);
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
            // No display is needed to convert, and the toolkit's own chatter
            // stays out of the report.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            qInstallMessageHandler(
                [](QtMsgType type, const QMessageLogContext&, const QString& message) {
                    if (type == QtCriticalMsg || type == QtFatalMsg)
                        std::fprintf(stderr, "%s\n", qPrintable(message));
                });
            break;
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
    // VIDTROVE_FFMPEG names another ffmpeg program (a build of one's own).
    const QString ffmpeg = qEnvironmentVariable("VIDTROVE_FFMPEG", QStringLiteral("ffmpeg"));
    services.createEngine = [ffmpeg] {
        return std::unique_ptr<VideoEngine>(new FfmpegEngine(ffmpeg));
    };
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

    if (request.mode == CommandLineRequest::Convert)
        return RunBatchConversion(request, arguments, services, out, err);

    Startup startup(services);
    if (!startup.Run(arguments))
        return startup.exitCode();
    return QApplication::exec();
}
