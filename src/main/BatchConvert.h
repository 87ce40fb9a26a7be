#pragma once

#include "CommandLine.h"

#include <QStringList>

#include <functional>
#include <memory>

class QTextStream;
class VideoEngine;

// Converts without windows, as "vidtrove --convert" asks: the same checks
// when files are added, the same conversion run with the real engine, one
// line per item on `out` and a summary; problems go to `err`. Answers the
// exit status: 0 when every item converted, 1 when any item failed, was
// refused or skipped, 2 when the request cannot be carried out at all (no
// such list, scenario or destination). `createEngine` makes the engine of
// each runner. The run's questions are answered by the request's options.
int RunBatchConversion(const CommandLineRequest& request, const QStringList& arguments,
                       const std::function<std::unique_ptr<VideoEngine>()>& createEngine,
                       QTextStream& out, QTextStream& err);
