#include "Dialogs.h"
#include "FfmpegEngine.h"
#include "Messages.h"
#include "PowerOff.h"
#include "MpvScreenPlayer.h"
#include "QtMediaPlayer.h"
#include "Services.h"
#include "Shell.h"
#include "Sound.h"
#include "Startup.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char** argv) {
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
    services.createMediaPlayer = [](QWidget* host) -> std::unique_ptr<MediaPlayer> {
        return std::make_unique<QtMediaPlayer>(host);
    };
    services.createScreenPlayer = []() -> std::unique_ptr<ScreenPlayer> {
        return std::make_unique<MpvScreenPlayer>();
    };
    services.createEngine = [] { return std::unique_ptr<VideoEngine>(new FfmpegEngine); };

    Startup startup(services);
    if (!startup.Run(QApplication::arguments()))
        return startup.exitCode();
    return QApplication::exec();
}
