#pragma once

#include <functional>

class MainWindowHost;
class PowerOff;
class QCheckBox;
struct Services;

// The end-of-job events every job window runs when a run ends: the
// notification sound, the window's folder action (its destination folder, or
// the CD tray for the burner), the notice application and, when no error was
// reported during the run, the turn-off countdown.
class EndEvents {
public:
    // `host` is the main window the countdown closes after powering off.
    explicit EndEvents(Services& services, MainWindowHost* host = nullptr);

    // The length of one second of the countdown in milliseconds (tests
    // shorten it).
    void setTickInterval(int ms) { m_tickMs = ms; }

    // Runs the events for the job window's three check boxes, in order: sound
    // (g_Options' sound path, not waited for), `folderAction`, the notice
    // application (g_Options' command line, started without a shell and not
    // waited for) and, unless the run reported an error (`jobError`), the
    // 30-second countdown. An aborted run runs none of them. Returns when the
    // countdown window has closed; every failing step is skipped silently.
    void DoEndEvents(bool chkPlaySound, bool chkOpenDestinationFolder, bool chkTurnOffComputer,
                     const std::function<void()>& folderAction, bool aborted = false,
                     bool jobError = false);

    // Sets a job window's "Events when done:" boxes from the options, as each
    // job window does when it loads; "Turn off computer" is disabled and
    // cleared where the system does not allow this user to power off. Any box
    // may be null.
    static void PresetCheckBoxes(QCheckBox* chkPlaySound, QCheckBox* chkOpenDestinationFolder,
                                 QCheckBox* chkTurnOffComputer, PowerOff* powerOff);

    // The seconds the countdown starts from.
    static constexpr int kTurnOffSeconds = 30;

private:
    Services& m_services;
    MainWindowHost* m_host;
    int m_tickMs = 1000;
};
