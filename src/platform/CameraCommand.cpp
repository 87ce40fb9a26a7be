/*
 * Builds the ffmpeg command line for one camera reader run, and turns that run's error output into
 * a CameraDevice error number and message. CameraReaderArguments lays out its parts in a fixed
 * order: the global flags, the video input (a lavfi test pattern or a v4l2 device), an optional
 * pulse sound input, an optional AVI capture output, and an optional raw RGB preview on standard
 * output. Because of this, one process feeds both outputs from the same device. PreviewSizeFor
 * gives the size a job's preview uses. ClassifyReaderFailure reads the same camera and job back to
 * decide which failure the printed lines point to, checking the most specific causes first.
 */
#include "CameraCommand.h"

#include "CameraDevice.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Six significant digits with trailing zeros dropped: 30 gives "30", and 30000/1001 gives "29.97".
QString Number(double v) {
    return QString::number(v, 'g', 6);
}

QStringList InputArguments(const CameraInfo& camera, const CameraSettings& s) {
    // Example: a 640 by 480 mode gives "640x480". The test source always uses this text; the
    // device input adds it only for a valid size.
    const QString size = QStringLiteral("%1x%2").arg(s.mode.size.width()).arg(s.mode.size.height());
    if (camera.testCamera) {
        // The test camera runs at a camera's pace.
        const QString source =
            s.input == 1 ? QStringLiteral("smptebars") : QStringLiteral("testsrc2");
        // -re makes ffmpeg read the generated input at its frame rate instead of as fast as it
        // can. Input 1 picks the colour bars and any other input picks the moving pattern.
        // Example: input 0 at 1280x720 and 25 gives "testsrc2=size=1280x720:rate=25".
        return {QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                QStringLiteral("-i"),
                QStringLiteral("%1=size=%2:rate=%3").arg(source, size, Number(s.rate))};
    }
    // These options come before -i because ffmpeg applies input options to the next input named.
    QStringList a{QStringLiteral("-f"), QStringLiteral("v4l2"),
                  QStringLiteral("-thread_queue_size"), QStringLiteral("512")};
    // An empty pixel format or an invalid size leaves that option out, so ffmpeg and the driver
    // choose it.
    if (!s.mode.pixelFormat.isEmpty())
        a << QStringLiteral("-input_format") << s.mode.pixelFormat;
    if (s.mode.size.isValid())
        a << QStringLiteral("-video_size") << size;
    a << QStringLiteral("-framerate") << Number(s.rate);
    // -channel is passed only when the camera lists more than one input; with a single input the
    // option is left out.
    if (camera.inputs.size() > 1)
        a << QStringLiteral("-channel") << QString::number(s.input);
    a << QStringLiteral("-i") << camera.path;
    return a;
}

// Mpeg4 writes quality 3 tagged XVID and Uncompressed writes packed yuyv422. Mjpeg falls through
// to the choice below.
QStringList VideoCodecArguments(const CameraSettings& s) {
    switch (s.compression) {
        case CaptureCompression::Mpeg4:
            return {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"),
                    QStringLiteral("3"),    QStringLiteral("-vtag"), QStringLiteral("XVID")};
        case CaptureCompression::Uncompressed:
            return {QStringLiteral("-c:v"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                    QStringLiteral("yuyv422")};
        case CaptureCompression::Mjpeg:
            break;
    }
    // When the camera already sends MJPEG, the frames are stored as they are. Any other pixel
    // format is encoded to MJPEG at quality 3 in yuvj420p.
    if (s.mode.pixelFormat == QLatin1String("mjpeg"))
        return {QStringLiteral("-c:v"), QStringLiteral("copy")};
    return {QStringLiteral("-c:v"), QStringLiteral("mjpeg"),    QStringLiteral("-q:v"),
            QStringLiteral("3"),    QStringLiteral("-pix_fmt"), QStringLiteral("yuvj420p")};
}

// The lines that say something, without ffmpeg's "[demuxer @ 0x...]" prefixes.
QStringList MeaningfulLines(const QString& output) {
    QStringList lines;
    // Splits on any run of CR and LF, so lines that end in a carriage return count separately and
    // blank lines vanish.
    for (QString line :
         output.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        line = line.trimmed();
        // The prefix is cut after its first "] ", so "[video4linux2,v4l2 @ 0x55] ioctl failed"
        // becomes "ioctl failed". A line starting with "[" but without that separator is kept
        // whole.
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype end = line.indexOf(QLatin1String("] "));
            if (end > 0)
                line = line.mid(end + 2).trimmed();
        }
        // A line that held only a prefix is empty by now and is dropped.
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

}  // namespace

QStringList CameraReaderArguments(const CameraInfo& camera, const CameraSettings& settings,
                                  const ReaderJob& job) {
    // -loglevel error limits standard error to errors, which is the text ClassifyReaderFailure
    // later reads.
    QStringList a{QStringLiteral("-hide_banner"), QStringLiteral("-nostats"),
                  QStringLiteral("-loglevel"), QStringLiteral("error")};
    a << InputArguments(camera, settings);
    // Sound is recorded only with a capture file, so a preview-only run never opens the sound
    // input.
    const bool capture = !job.captureFile.isEmpty();
    const bool audio = capture && job.captureAudio;
    // The sound becomes ffmpeg's second input (index 1), after the video at index 0, which the
    // "1:a" map below relies on.
    if (audio)
        a << QStringLiteral("-thread_queue_size") << QStringLiteral("1024") << QStringLiteral("-f")
          << QStringLiteral("pulse") << QStringLiteral("-sample_rate")
          << QString::number(settings.audioRate) << QStringLiteral("-channels")
          << QString::number(settings.audioChannels) << QStringLiteral("-stream_name")
          << QStringLiteral("Camera capture") << QStringLiteral("-i") << QStringLiteral("default");
    if (capture) {
        // The explicit maps send exactly the camera's video, and with audio the sound, to the AVI.
        // The preview output maps 0:v again on its own.
        a << QStringLiteral("-map") << QStringLiteral("0:v");
        if (audio)
            a << QStringLiteral("-map") << QStringLiteral("1:a");
        a << VideoCodecArguments(settings);
        if (audio)
            a << QStringLiteral("-c:a") << QStringLiteral("pcm_s16le");
        // Each limit is added only when positive: -t stops after that many seconds and -fs at that
        // many bytes.
        if (job.timeLimitSeconds > 0)
            a << QStringLiteral("-t") << QString::number(job.timeLimitSeconds);
        if (job.maxBytes > 0)
            a << QStringLiteral("-fs") << QString::number(job.maxBytes);
        // The "file:" prefix makes ffmpeg take the name as a plain file even if it contains a
        // colon. -y replaces an existing file without asking.
        a << QStringLiteral("-f") << QStringLiteral("avi") << QStringLiteral("-y")
          << QStringLiteral("file:") + job.captureFile;
    }
    // Example: a 320x240 preview at rate 15 gives "fps=15,scale=320:240", and 230400 bytes per
    // frame on standard output.
    if (job.previewSize.isValid() && !job.previewSize.isEmpty()) {
        a << QStringLiteral("-map") << QStringLiteral("0:v") << QStringLiteral("-vf")
          << QStringLiteral("fps=%1,scale=%2:%3")
                 .arg(Number(job.previewRate))
                 .arg(job.previewSize.width())
                 .arg(job.previewSize.height())
          << QStringLiteral("-pix_fmt") << QStringLiteral("rgb24") << QStringLiteral("-f")
          << QStringLiteral("rawvideo") << QStringLiteral("pipe:1");
    }
    return a;
}

// Example: a 1920x1080 frame in a 500x300 area scales to 500x281, which is then rounded down to
// 500x280.
QSize PreviewSizeFor(const QSize& frame, const QSize& area) {
    // With nothing to fit, the answer is the smallest even size.
    if (frame.isEmpty() || area.isEmpty())
        return QSize(2, 2);
    QSize fitted = frame.scaled(area, Qt::KeepAspectRatio);
    // & ~1 rounds each side down to an even number, and qMax keeps each side at least 2.
    fitted.setWidth(qMax(2, fitted.width() & ~1));
    fitted.setHeight(qMax(2, fitted.height() & ~1));
    return fitted;
}

ReaderFailure ClassifyReaderFailure(const QString& ffmpegOutput, const CameraInfo& camera,
                                    const ReaderJob& job) {
    const QStringList lines = MeaningfulLines(ffmpegOutput);
    const QString all = lines.join(QLatin1Char('\n'));
    // The last meaningful line serves as the reason wherever no more specific line is found.
    const QString last = lines.isEmpty() ? QStringLiteral("no reason given") : lines.last();
    const bool capture = !job.captureFile.isEmpty();
    // Returns the first line containing the text, or an empty text when no line does.
    auto mentions = [&](const QString& what) {
        for (const QString& l : lines)
            if (l.contains(what))
                return l;
        return QString();
    };

    // File problems are checked first, and only for captures: any line naming the capture file, or
    // a full disk reported anywhere.
    if (capture) {
        const QString fileLine = mentions(job.captureFile);
        if (!fileLine.isEmpty() || all.contains(QLatin1String("No space left on device")))
            return {CameraDevice::FileNotWritable,
                    QStringLiteral("The capture file %1 cannot be written: %2")
                        .arg(job.captureFile, fileLine.isEmpty() ? last : fileLine)};
    }
    // A busy device counts wherever it is reported, ahead of the device-path checks.
    if (all.contains(QLatin1String("Device or resource busy")))
        return {CameraDevice::DeviceBusy,
                QStringLiteral("The camera %1 is in use by another program.").arg(camera.name)};
    // "Permission denied" counts only on a line naming the device path. "No such device" counts
    // anywhere in the output.
    if (!camera.path.isEmpty()) {
        const QString deviceLine = mentions(camera.path);
        if (deviceLine.contains(QLatin1String("Permission denied")))
            return {CameraDevice::DeviceNotAllowed,
                    QStringLiteral("You may not use the camera %1 (%2): ask to be made a member "
                                   "of the video group.")
                        .arg(camera.name, camera.path)};
        if (deviceLine.contains(QLatin1String("No such file")) ||
            deviceLine.contains(QLatin1String("No such device")) ||
            all.contains(QLatin1String("No such device")))
            return {CameraDevice::DeviceMissing,
                    QStringLiteral("The camera %1 (%2) is not connected any more.")
                        .arg(camera.name, camera.path)};
    }
    // Sound checks apply only when audio was requested.
    if (capture && job.captureAudio) {
        // ffmpeg names the sound input "default" and its reader "pulse".
        const QString inputLine = mentions(QStringLiteral("default: "));
        // The raw output is searched because MeaningfulLines has already cut the "[pulse @"
        // prefixes off the lines.
        if (!inputLine.isEmpty() || ffmpegOutput.contains(QLatin1String("[pulse @")))
            return {CameraDevice::SoundUnavailable,
                    QStringLiteral("The sound input cannot be recorded (%1). Capture without "
                                   "\"Include Audio\", or check the sound settings.")
                        .arg(inputLine.isEmpty() ? last : inputLine)};
    }
    // Anything unrecognised is CaptureFailed during a capture and DeviceLost for a preview-only
    // run.
    if (capture)
        return {CameraDevice::CaptureFailed, QStringLiteral("The capture stopped: ") + last};
    return {CameraDevice::DeviceLost,
            QStringLiteral("The camera %1 stopped sending pictures: %2").arg(camera.name, last)};
}
