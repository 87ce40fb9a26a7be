#include "BatchConvert.h"
#include "ByteNames.h"
#include "CommandLine.h"
#include "Dialogs.h"
#include "FfmpegEngine.h"
#include "Helpers.h"
#include "LinuxCdBurner.h"
#include "QtMessages.h"
#include "MpvScreenPlayer.h"
#include "PathLinks.h"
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
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The engine the program converts with: VIDTROVE_FFMPEG names another ffmpeg
// program (a build of one's own).
std::function<std::unique_ptr<VideoEngine>()> EngineFactory() {
    const QString ffmpeg = qEnvironmentVariable("VIDTROVE_FFMPEG", QStringLiteral("ffmpeg"));
    return [ffmpeg] { return std::unique_ptr<VideoEngine>(new FfmpegEngine(ffmpeg)); };
}

// What the program prints, with the links to names that are not UTF-8 text
// written as the names the user gave. A file still, so that a terminal is
// known as one.
class ShownNamesOutput : public QFile {
public:
    ShownNamesOutput(std::FILE* file, const ByteNameLinks& links) : m_links(links) {
        open(file, QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 writeData(const char* data, qint64 size) override {
        if (m_links.isEmpty())
            return QFile::writeData(data, size);
        const QByteArray shown =
            m_links.Shown(QString::fromUtf8(data, static_cast<qsizetype>(size))).toUtf8();
        return QFile::writeData(shown.constData(), shown.size()) == shown.size() ? size : -1;
    }

private:
    const ByteNameLinks& m_links;
};

// The argument at `at` is a name that is not UTF-8 text: the path "vidtrove
// --convert" reaches it by (ByteNames.h), or empty with the reason in `why`.
// A destination's folder is made when it is not there yet.
QString ReachByteName(char** argv, int at, ByteNameLinks& links, QString* why) {
    QByteArray value(argv[at]);
    QByteArray option = at > 1 ? QByteArray(argv[at - 1]) : QByteArray();
    if (value.startsWith("--")) {
        // --option=VALUE
        const qsizetype equals = value.indexOf('=');
        if (equals < 0 || !IsValidUtf8(value.left(equals)))
            return QString();
        option = value.left(equals);
        value = value.mid(equals + 1);
        const QString reached = links.Reach(value, option == "--to", why);
        return reached.isEmpty() ? QString() : QString::fromUtf8(option) + QLatin1Char('=') + reached;
    }
    return links.Reach(value, option == "--to", why);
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
    return RunBatchConversion(request, arguments, EngineFactory(), out, err);
}

}  // namespace

int main(int argc, char** argv) {
    // Links that a killed run of this user left behind go first.
    PathLinks::RemoveStale();
    // Names that are not UTF-8 text are reached through links while
    // converting without windows (and those of lists, by either mode); what
    // is printed names them as given.
    ByteNameLinks links;
    ShownNamesOutput shownOut(stdout, links);
    ShownNamesOutput shownErr(stderr, links);
    QTextStream out(&shownOut);
    QTextStream err(&shownErr);
    const bool converting = std::any_of(argv + std::min(argc, 1), argv + argc, [](const char* a) {
        return std::strcmp(a, "--convert") == 0;
    });
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && !IsValidUtf8(QByteArrayView(argv[i]))) {
            QString why;
            const QString reached =
                converting ? ReachByteName(argv, i, links, &why) : QString();
            if (!reached.isEmpty()) {
                arguments << reached;
                continue;
            }
            // The windows keep names in lists and settings, where a link
            // that lasts one run would not do: refused by name.
            err << "vidtrove: the argument \"" << DecodeText(QByteArrayView(argv[i]))
                << "\" is not UTF-8 text";
            if (converting) {
                err << ", and no file or folder of that name can be reached";
                if (!why.isEmpty())
                    err << " (" << why << ")";
                err << "." << Qt::endl;
            } else {
                err << "; the windows read and write only file names that are." << Qt::endl
                    << "Convert it with --convert, or rename it first (for example: convmv -f "
                       "latin1 -t utf8 --notest NAME)."
                    << Qt::endl;
            }
            return 2;
        }
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    CommandLineRequest request = ParseCommandLine(arguments);
    // Lists read later may bring links of their own.
    request.shownPath = [&links](const QString& path) { return links.Shown(path); };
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

    // Without a display the toolkit would abort with its own words about
    // plugins: say what is missing and what works without one.
    qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
                std::fprintf(stderr,
                             "vidtrove: no display was found, so the window cannot open (DISPLAY "
                             "and WAYLAND_DISPLAY name none that answers).\n"
                             "Converting needs no display: vidtrove --convert FILE... (see "
                             "vidtrove --help).\n");
                std::_Exit(2);
            }
            // The platform's own attempts are said above in one line.
            if (context.category && std::strncmp(context.category, "qt.qpa", 6) == 0)
                return;
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
        });
    QApplication app(argc, argv);
    qInstallMessageHandler(nullptr);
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
