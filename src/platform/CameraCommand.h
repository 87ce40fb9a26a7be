#pragma once

#include "V4l2Cameras.h"

#include <QSize>
#include <QString>
#include <QStringList>

// The video compressions an AVI capture can be written with.
enum class CaptureCompression {
    Mjpeg = 0,         // MJPEG: a camera's own JPEG frames are stored as they come
    Mpeg4 = 1,         // MPEG-4 Part 2 (Xvid compatible)
    Uncompressed = 2,  // YUY2
};

// The choices of the device's dialogs.
struct CameraSettings {
    CameraMode mode;
    double rate = 30;
    int input = 0;
    CaptureCompression compression = CaptureCompression::Mjpeg;
    int audioRate = 44100;
    int audioChannels = 2;
};

// What one run of the device reader does.
struct ReaderJob {
    // Preview frames (RGB 24 bit, previewSize) on standard output; an empty
    // size gives no preview.
    QSize previewSize;
    double previewRate = 15;
    // Capture into this file (none when empty).
    QString captureFile;
    bool captureAudio = false;
    int timeLimitSeconds = 0;  // 0: none
    qint64 maxBytes = 0;       // 0: none
};

// The ffmpeg arguments that read `camera` with `settings` and do `job`: one
// process opens the device and feeds both the file and the preview.
QStringList CameraReaderArguments(const CameraInfo& camera, const CameraSettings& settings,
                                  const ReaderJob& job);

// The largest even size with `frame`'s shape that fits in `area`.
QSize PreviewSizeFor(const QSize& frame, const QSize& area);

// What a failed reader run means, from the last lines ffmpeg printed.
struct ReaderFailure {
    int number = 0;  // a CameraDevice::ErrorNumber
    QString text;
};
ReaderFailure ClassifyReaderFailure(const QString& ffmpegOutput, const CameraInfo& camera,
                                    const ReaderJob& job);
