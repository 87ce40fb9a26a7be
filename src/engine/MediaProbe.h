#pragma once

#include <QList>
#include <QString>

#include <cmath>

// One audio or subtitle track of a file, as its tags and flags describe it.
struct MediaTrack {
    int stream = -1;  // the stream's index in the file
    QString codec;    // FFmpeg's short name
    QString language, title;
    bool isDefault = false, forced = false;
    bool bitmap = false;  // subtitles made of pictures (DVD, Blu-ray, DVB)
    int sampleRate = 0, channels = 0;
    qint64 bitrate = 0;

    // How a message names it: its language and title, else its number.
    QString describe() const;
};

// What an in-process look at a media file found. Codec names are FFmpeg's
// short names ("mpeg4", "mp3"); numbers are 0 when unknown.
struct MediaInfo {
    QString formatName;  // the demuxer's short name, e.g. "avi", "mov,mp4,m4a,3gp,3g2,mj2"
    double durationSeconds = 0;

    bool hasVideo = false;
    int videoStream = -1;  // index of the stream described below
    QString videoCodec;
    int width = 0;
    int height = 0;
    int sarNum = 0;  // sample (pixel) aspect ratio, 0 when unknown
    int sarDen = 1;
    int fpsNum = 0;  // average (or else nominal) frame rate as a fraction
    int fpsDen = 1;
    // The rate every frame's time is a multiple of (FFmpeg's r_frame_rate);
    // differs from the average when frames come at varying rates.
    int baseFpsNum = 0;
    int baseFpsDen = 1;
    // The rate of the closest frames, where the frames' times were read
    // (MeasureVariableRate), else 0.
    int fastestFpsNum = 0;
    int fastestFpsDen = 1;
    // The unit the video stream counts its frames' times in (seconds as a
    // fraction), 0 when unknown.
    int timeBaseNum = 0;
    int timeBaseDen = 1;
    bool interlaced = false;  // coded as fields (top or bottom first)
    int rotation = 0;         // clockwise degrees the picture is turned when shown: 0, 90, 180, 270
    qint64 videoBitrate = 0;  // bits per second
    double videoDurationSeconds = 0;  // the video stream's own length, else the file's

    // The main sound: the first audio track marked as the default, else the
    // first one. Formats that hold one audio track take this one.
    bool hasAudio = false;
    int audioStream = -1;
    QString audioCodec;
    int sampleRate = 0;
    int channels = 0;
    qint64 audioBitrate = 0;

    // Every audio and subtitle track in file order (the main sound among
    // them), the attached files (fonts of styled subtitles), the number of
    // chapters. An effects script has none of these.
    QList<MediaTrack> audioTracks, subtitleTracks;
    // Streams of data beside them (timecodes, a camera's places and
    // movements), in file order.
    QList<MediaTrack> dataTracks;
    QList<int> attachments;
    // Pictures that go with the file rather than make its picture: a cover
    // ("attached picture"), codec "mjpeg" or "png" as a rule.
    QList<MediaTrack> covers;
    int chapters = 0;

    // Global metadata (keys in lower case as FFmpeg reports them).
    QString title, artist, comment;
    QString creationTime, date;  // when it was recorded (ISO 8601), the "date" tag
    QString location;            // where (ISO 6709), under the key any phone uses

    // Width over height as shown, pixel shape included.
    double displayAspect() const {
        if (height <= 0)
            return 0;
        const double sar = sarNum > 0 && sarDen > 0 ? double(sarNum) / sarDen : 1.0;
        return width * sar / height;
    }
    double fps() const { return fpsDen > 0 ? double(fpsNum) / fpsDen : 0; }
    // Frames at varying rates: the average is off the base rate by more than
    // a per cent.
    bool variableRate() const {
        if (fpsNum <= 0 || fpsDen <= 0 || baseFpsNum <= 0 || baseFpsDen <= 0)
            return false;
        const double base = double(baseFpsNum) / baseFpsDen;
        return std::abs(base - fps()) > 0.01 * base;
    }
    // Width and height as shown, after the rotation.
    bool turned() const { return rotation == 90 || rotation == 270; }
};

// Limits that keep a probe short whatever the file holds.
struct ProbeLimits {
    qint64 probeSizeBytes = 5 * 1024 * 1024;  // bytes read to find the format and streams
    qint64 analyzeMicroseconds = 5'000'000;   // stream time looked at for stream details
    int timeLimitMs = 5000;                   // wall time before the probe gives up
    // How much of a Matroska picture MeasureVariableRate reads: a span of
    // its time, and at most these bytes (whole groups of pictures are read
    // past either).
    double measureSeconds = 30;
    qint64 measureBytes = 48 * 1024 * 1024;
};

// Opens `path` with libavformat and reads its streams. Only regular files are
// opened (a FIFO or a device could block or never end). An effects script
// (".avs") is rendered instead (ScriptRender.h) and described as the media it
// makes; `error` then tells why a script cannot be rendered. Answers 0 and fills
// `info` on success, otherwise a negative FFmpeg error number; `error` then
// holds its text. Blocks the calling thread for at most about timeLimitMs.
int ProbeMediaFile(const QString& path, MediaInfo& info, QString* error = nullptr,
                   const ProbeLimits& limits = {});

// Matroska and WebM keep no frame count, so the probe takes a clip's rate
// from its first frames, and a clip that changes its rate later reads as one
// of constant rate. For such a file with a picture, and for any file whose
// rate varies, reads the times of its frames over limits.measureSeconds of
// the clip (at most limits.measureBytes, then on to the end of a group of
// pictures, all within timeLimitMs) and sets `info`'s fastest rate to that of
// the closest frames. When a Matroska clip's times show a varying rate, its
// rate becomes their average, so that info.variableRate() tells. Steps that
// are all the rate the file declares (gaps in a constant rate aside) are a
// constant rate. A conversion asks this before planning; adding files does
// not (it reads more than the probe).
void MeasureVariableRate(const QString& path, MediaInfo& info, const ProbeLimits& limits = {});

// The bytes of the cover picture in `stream` of `path` (as
// MediaInfo::covers lists it), empty when it cannot be read or is larger
// than `maxBytes`.
QByteArray ReadCoverPicture(const QString& path, int stream, qint64 maxBytes = 16 * 1024 * 1024);

// Reads every packet of `path` (no decoding) and answers the time the last one
// ends, in seconds: the length of a file whose header does not tell it. 0
// when the end was not reached within timeLimitMs.
double ScanMediaDuration(const QString& path, int timeLimitMs = 30000);

// The same for the first video stream alone: from its earliest frame to the
// end of its last; 0 when there is none or the end was not reached.
double ScanPictureSeconds(const QString& path, int timeLimitMs = 30000);

// The length of a media file in milliseconds as a quick probe finds it: 0 when
// the file is media of unknown length, -1 when it cannot be opened as media.
qint64 ProbeMediaLengthMs(const QString& path);

// The media libraries print nothing of their own (warnings about a damaged
// file, say) to standard error: for a program whose output is its report.
void SilenceMediaLibraryLog();
