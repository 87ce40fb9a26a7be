#pragma once

#include "FfmpegEngine.h"

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

// What the engine reported for one item.
struct ConvertRun {
    bool done = false;  // ConvertDone arrived (exactly once)
    int doneCount = 0;
    QList<int> errorCodes;
    QStringList errorMessages;
    QList<double> percents;
    double lastPosition = -1;
    bool percent100BeforeDone = false;  // a 100 arrived and something followed it
};

// Prepares `job` and starts the engine, and runs the event loop until
// ConvertDone (or the timeout). `whileRunning` is called for every progress
// event, e.g. to abort mid-way.
ConvertRun RunConversion(FfmpegEngine& engine, const ConversionJob& job, int timeoutMs = 60000,
                         const std::function<void(double percent)>& whileRunning = {});

// Files in `folder` whose names start with "." (the engine's temporary files).
QStringList HiddenFiles(const QString& folder);
