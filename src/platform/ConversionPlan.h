#pragma once

#include "MediaProbe.h"
#include "ScriptRender.h"

#include <QString>
#include <QStringList>

// The engine's settings for one item, as plain values (see VideoEngine).
struct ConversionSettings {
    int convertTo = 1, videoCodec = 1, videoResolution = 1, videoRate = 1, videoAspect = 1;
    int videoFPS = 1, audioCodec = 1, audioRate = 1, audioChannels = 0;
    int videoBitrate = -1, videoMinRate = -1, videoMaxRate = -1, videoBufferSize = -1;
    int videoQMin = -1, videoQMax = -1;
    double videoFPSx = -1;
    int audioBitrate = -1, audioSampleRate = -1;

    double start = 0, length = 0;  // seconds; length 0 = to the end
    double sizeLimitMB = 0;        // megabytes of 1,048,576 bytes; 0 = no limit
    // The share of the limit the plan aims at: 1 at first, less when an
    // output came out too large and is converted again.
    double sizeBudget = 1.0;
    bool writeTags = false;
    QString title, author, comment;
};

// What to run for one item, or why it cannot be converted.
struct ConversionPlan {
    bool ok = false;
    QString error;  // first line names the format and codec when !ok

    QStringList arguments;                      // ffmpeg's arguments, the program name excluded
    QString muxer, videoEncoder, audioEncoder;  // encoder "" = no such stream
    bool expectVideo = false, expectAudio = false;
    double expectedSeconds = 0;  // length of the range that gets converted
    int width = 0, height = 0;   // output frame size, 0 when unchanged/none
    int sampleRate = 0;          // output sample rate, 0 when unchanged/none
    QStringList adaptations;     // what had to change to suit codec or container
    qint64 limitBytes = 0;       // the size limit in bytes, 0 = none
};

// The size limit in bytes for a number of megabytes (0 = no limit).
qint64 SizeLimitBytes(double megabytes);

// Builds the ffmpeg command line that converts `source` (probed as `info`)
// to `output` with `settings`. With `script` the source is an effects script:
// its inputs and filter graph are read instead, the range is cut from what
// the graph makes, and "copy" stores the frames and samples as they are.
// Pure apart from looking up encoder capabilities in libavcodec; never
// touches files.
ConversionPlan PlanConversion(const ConversionSettings& settings, const MediaInfo& info,
                              const QString& source, const QString& output,
                              const ScriptGraph* script = nullptr);
