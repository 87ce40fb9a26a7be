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
    // Asks the system to power off.
    virtual Result RequestPowerOff() = 0;
};
