#pragma once

#include <QString>

// Turning the machine off at the end of a job.
class PowerOff {
public:
    struct Result {
        bool Accepted = false;
        QString Message;  // why it was refused, for the user
    };

    virtual ~PowerOff() = default;
    // Whether this user may power the machine off now.
    virtual bool CanPowerOff() = 0;
    // Asks the system to power off. Returns at once; a refusal comes back
    // with a message for the user.
    virtual Result RequestPowerOff() = 0;
};

// The name of the settings value (under the program's "Events" key) that
// names another command line to run instead of powering off, for a user who
// prefers to suspend or hibernate ("systemctl suspend"). Empty or missing:
// the machine is powered off through systemd-logind.
inline constexpr char kPowerOffCommandValue[] = "PowerOffCommand";

// The real power-off: systemd-logind over the system D-Bus (CanPowerOff, then
// PowerOff without interactive authentication), or the command line named by
// Events\PowerOffCommand, started without a shell and not waited for. The
// setting is read at every call.
class LogindPowerOff : public PowerOff {
public:
    // True when logind answers "yes" to CanPowerOff, or, with a command set,
    // when its program can be found and run.
    bool CanPowerOff() override;
    Result RequestPowerOff() override;

    // The command line stored under Events\PowerOffCommand (trimmed).
    static QString ConfiguredCommand();
};
