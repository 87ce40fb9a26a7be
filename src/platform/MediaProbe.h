#pragma once

#include <QString>

// The length of a media file in milliseconds as its container tells it: 0
// when the file is media of unknown length, -1 when FFmpeg cannot open it as
// media at all. Reads only the file's header (milliseconds).
qint64 ProbeMediaLengthMs(const QString& path);
