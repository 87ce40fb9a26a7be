/*
 * Runs a finished run's end events against the Services it is given. A null sound or shell service
 * simply skips that event. The turn-off countdown comes last, so DoEndEvents only returns once it
 * has ended.
 */
#include "EndEvents.h"

#include "Options.h"
#include "PowerOff.h"
#include "ProductIdentity.h"
#include "Services.h"
#include "Shell.h"
#include "Sound.h"
#include "mdlShutDown.h"

#include <QCheckBox>

EndEvents::EndEvents(Services& services, MainWindowHost* host)
    : m_services(services), m_host(host) {}

void EndEvents::DoEndEvents(bool chkPlaySound, bool chkOpenDestinationFolder,
                            bool chkTurnOffComputer, const std::function<void()>& folderAction,
                            bool aborted, bool jobError) {
    // An aborted run skips everything, the countdown included.
    if (aborted)
        return;
    if (chkPlaySound && m_services.sound)
        m_services.sound->PlayAsync(g_Options.Events.SoundPath);
    if (chkOpenDestinationFolder && folderAction)
        folderAction();
    if (g_Options.Events.chkNoticeApp && m_services.shell) {
        // Trimmed first, so a box holding only blanks or newlines starts nothing.
        const QString commandLine = g_Options.Events.txtAppNotice.trimmed();
        if (!commandLine.isEmpty())
            m_services.shell->RunCommandLine(commandLine);
    }
    // The countdown uses the configured tick length, normally 1000 ms, so 30 ticks take 30
    // seconds.
    if (!jobError && chkTurnOffComputer)
        BeginTurnOff(kTurnOffSeconds, m_services, m_host, m_tickMs);
}

void EndEvents::PresetCheckBoxes(QCheckBox* chkPlaySound, QCheckBox* chkOpenDestinationFolder,
                                 QCheckBox* chkTurnOffComputer, PowerOff* powerOff) {
    if (chkPlaySound)
        chkPlaySound->setChecked(g_Options.Events.chkPlaySound);
    if (chkOpenDestinationFolder)
        chkOpenDestinationFolder->setChecked(g_Options.Events.chkOpenDestFolder);
    if (chkTurnOffComputer) {
        // Without a power-off service the box stays disabled and unchecked, whatever the options
        // hold.
        const bool offered = powerOff && powerOff->CanPowerOff();
        chkTurnOffComputer->setEnabled(offered);
        chkTurnOffComputer->setChecked(offered && g_Options.Events.chkTurnOffComputer);
    }
}
