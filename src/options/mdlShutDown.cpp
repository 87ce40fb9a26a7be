#include "mdlShutDown.h"

#include "frmTurnOff.h"

void BeginTurnOff(qint32 seconds, Services& services, MainWindowHost* host, int tickMs) {
    // No parent: the countdown is centred on the screen and must outlive any
    // job window that is closed while it runs.
    frmTurnOff countdown(services, host, nullptr, tickMs);
    countdown.StartShutDown(seconds);
    if (countdown.isCounting())
        countdown.exec();
}
