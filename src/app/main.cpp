#include "Dialogs.h"
#include "Messages.h"
#include "PowerOff.h"
#include "Services.h"
#include "Shell.h"
#include "Sound.h"
#include "Startup.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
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

    Startup startup(services);
    if (!startup.Run(QApplication::arguments()))
        return startup.exitCode();
    return QApplication::exec();
}
