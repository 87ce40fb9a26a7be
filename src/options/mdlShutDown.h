#pragma once

#include <QtGlobal>

class MainWindowHost;
class QWidget;
struct Services;

// Loads the turn-off countdown, starts it with `seconds` and shows it
// modally: returns once the countdown window has closed (cancelled, or the
// power-off requested). `tickMs` is the length of one counted second.
void BeginTurnOff(qint32 seconds, Services& services, MainWindowHost* host, int tickMs = 1000);
