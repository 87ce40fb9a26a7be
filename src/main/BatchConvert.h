#pragma once

#include "CommandLine.h"

#include <QStringList>

class QTextStream;
struct Services;

// Converts without windows, as "vidtrove --convert" asks: the same checks
// when files are added, the same conversion run with the real engine, one
// line per item on `out` and a summary; problems go to `err`. Answers the
// exit status: 0 when every item converted, 1 when any item failed, was
// refused or skipped, 2 when the request cannot be carried out at all (no
// such list, scenario or destination). `services` needs its engine; its
// message seam is replaced by one that prints and answers by the request.
int RunBatchConversion(const CommandLineRequest& request, const QStringList& arguments,
                       Services& services, QTextStream& out, QTextStream& err);
