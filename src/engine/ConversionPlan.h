#pragma once

#include "ConversionJob.h"
#include "MediaProbe.h"
#include "ScriptRender.h"

#include <QSize>
#include <QString>
#include <QStringList>

// A job as the plan takes it: with the share of the size limit aimed at on
// this attempt (the engine converts again with less when an output came out
// too large or was cut short).
struct ConversionSettings : ConversionJob {
    ConversionSettings() = default;
    ConversionSettings(const ConversionJob& job) : ConversionJob(job) {}
    // The share of the limit the plan aims at: 1 at first, less when an
    // output came out too large and is converted again.
    double sizeBudget = 1.0;
    // The share of that the rates aim at: less when the hard stop at the
    // limit cut an output short and it is converted again.
    double rateBudget = 1.0;
    // The source's cover picture as a file of its own, for a container that
    // takes it only as an attached file (ConversionPlan::coverStream asks
    // for it); empty when there is none. The engine fills it in.
    QString coverFile;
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
    int audioTracks = 0;         // the audio and subtitle tracks the output holds
    int subtitleTracks = 0;
    // What the format could not take of the source (tracks left out), in
    // words for the user.
    QStringList notes;
    // The source's stream whose cover picture the output takes as an
    // attached file (settings.coverFile), -1 for none.
    int coverStream = -1;
};

// The size limit in bytes for a number of megabytes (0 = no limit).
qint64 SizeLimitBytes(double megabytes);

// Builds the ffmpeg command line that converts `source` (probed as `info`)
// to `output` with `settings` (its own source and output are not read: the
// engine converts into a temporary file). With `script` the source is an effects script:
// its inputs and filter graph are read instead, the range is cut from what
// the graph makes, and "copy" stores the frames and samples as they are.
// Pure apart from looking up encoder capabilities in libavcodec; never
// touches files.
ConversionPlan PlanConversion(const ConversionSettings& settings, const MediaInfo& info,
                              const QString& source, const QString& output,
                              const ScriptGraph* script = nullptr);

// The stages PlanConversion is made of, in the order it runs them. Each takes
// the few values it decides on and gives back its part of the command line
// with what it had to adapt, so that each can be checked on its own.
namespace PlanStages {

// The length of the range that gets converted: from `start` for `length`
// seconds (0 = to the end), within the source.
double RangeSeconds(double sourceSeconds, double start, double length);

// The inputs and the range: the source (or a script's inputs, the range then
// cut from what its graph makes).
QStringList InputArguments(const QString& source, double start, double length,
                           const ScriptGraph* script);

// The encoder of each stream: an ffmpeg encoder, ChoiceTable::kNone when the
// stream is left out or ChoiceTable::kCopy; `error` tells why the choices
// cannot work in the format.
struct Streams {
    QString video, audio;
    QStringList adaptations;
    QString error;
};
Streams ChooseStreams(const ConversionSettings& settings, const MediaInfo& info, bool script);

// The tracks that go along with the picture: the sound's tracks (every one
// where the container holds several, else the main one), the subtitle tracks
// the container takes (text made into its own kind, pictures copied), and
// the attached files that belong with styled subtitles, the cover pictures
// (JPEG and PNG) where the container keeps them. A script makes one sound
// and nothing else. `notes` say what was left out and why.
struct Tracks {
    QList<MediaTrack> audio;  // in output order
    struct Subtitle {
        MediaTrack track;
        QString encoder;  // an ffmpeg encoder or ChoiceTable::kCopy
    };
    QList<Subtitle> subtitles;
    QList<int> attachments;
    // Cover pictures copied as pictures marked as attached, and the one a
    // container takes only as an attached file (stream -1: none).
    QList<MediaTrack> covers;
    MediaTrack attachedCover;
    QStringList notes;
};
Tracks PlanTracks(const Streams& streams, const MediaInfo& info,
                  const ChoiceTable::FormatChoice& format, const QString& muxer, bool script);

// The main sound of `info` as a track (made from its numbers when the tracks
// are not listed).
MediaTrack MainAudioTrack(const MediaInfo& info);

// A size limit as a budget for the range: the limit and the share aimed at in
// bytes, the audio's expected rate and the caps the rates get (kbit/s, 0 for
// no cap). A lossy sound is lowered to fit beside the picture; `error` tells
// when streams whose rate cannot be lowered (raw samples, copies) do not fit.
struct SizeBudget {
    qint64 limitBytes = 0;
    qint64 aimBytes = 0;
    int audioKbps = 0;
    int audioCapKbps = 0;
    int videoCapKbps = 0;
    QString error;
};
// Every track of `audioTracks` (the main sound when empty) counts.
SizeBudget PlanSizeBudget(const ConversionSettings& settings, const MediaInfo& info,
                          const Streams& streams, double seconds,
                          const QList<MediaTrack>& audioTracks = {});

// The video encoder and what goes with it in the container (options, tags,
// pixel format).
QStringList VideoEncoderArguments(const ChoiceTable::VideoCodecChoice& videoCodec,
                                  const QString& encoder, const QString& muxer);

// Whether a picture of pixels `sar` wide (to 1 high) keeps its shape in the
// output: Flash files store no pixel shape, MPEG-1 a set of them, MPEG-2 only
// frames of 4:3, 16:9 and 2.21:1.
bool KeepsPixelShape(const QString& encoder, const QString& muxer, double sar, QSize frame);

// The frame size: the chosen one or the source's as shown (turned), then
// what the encoder demands. The picture keeps its shown shape: through the
// pixels' shape where the output stores it, else in square pixels (with bars
// in a fixed frame), unless the scenario chooses an aspect. With a
// `frameAspect` (and no aspect chosen) the frame is shown at that shape
// where the output can store its pixel shape (else in square pixels), and
// the picture is fitted inside with bars. Interlaced sources are
// deinterlaced first. `filters` make the picture, `frame` is the output's
// size.
struct Geometry {
    QSize frame, picture;
    QStringList filters;
    QStringList adaptations;
};
Geometry PlanGeometry(const QString& encoder, const QString& muxer, const MediaInfo& info,
                      const ChoiceTable::ResolutionChoice& resolution, bool aspectChosen,
                      double frameAspect = 0);

// The frame rate: manual, chosen, or the source's; then what the encoder
// takes. `write` when the output's rate must be set: `filter` (FFmpeg's fps
// filter) then makes it. With the source's rate a source of varying rate
// keeps each frame's time where the container stores it (`arguments`), gets
// the standard rate that keeps its closest frames apart from an encoder of
// fixed rates (MPEG-1/2), and its average rate elsewhere.
struct FrameTiming {
    int num = 0, den = 1;
    bool write = false;
    QString filter;
    QStringList arguments;
    QStringList adaptations;
};
FrameTiming PlanFrameTiming(const QString& encoder, const QString& muxer,
                            const ChoiceTable::FrameRateChoice& frameRate, double manualFps,
                            const MediaInfo& info);

// The display aspect the scenario chooses.
QStringList AspectArguments(const ChoiceTable::AspectChoice& aspect);

// Rate control: a bit rate when one is known (chosen, the source's, or the
// size limit's cap), else a constant quality.
QStringList RateControlArguments(const QString& encoder, const ConversionSettings& settings,
                                 qint64 sourceVideoBitrate, int videoCapKbps);

// The audio stream's sample rate, channels and bit rate, the bit rate at most
// `capKbps` when that is set (a size budget). `sampleRate` is the rate
// written, 0 when the source's is kept.
struct Audio {
    QStringList arguments;
    int sampleRate = 0;
    QStringList adaptations;
};
Audio PlanAudio(const QString& encoder, const ConversionSettings& settings, const MediaInfo& info,
                int capKbps = 0);

// The hard stop (-fs) under a size budget: room for what the encoders still
// hold when it triggers and for the index written after it.
qint64 HardStopBytes(const SizeBudget& budget, const QString& muxer, double seconds, bool video,
                     bool audio);

// The sound's encoder and numbers for every track: once for all when they
// come out alike, else for each output track. The first track's sample rate
// and adaptations stand for all.
Audio AudioTrackArguments(const QString& encoder, const ConversionSettings& settings,
                          const MediaInfo& info, const QList<MediaTrack>& tracks, int capKbps = 0);

// What the source says about itself: its global tags with the recording time
// and place, its chapters, and the tags of each track (FFmpeg keeps those of
// the tracks); a track's title where QuickTime players read it, and the
// recording day where the container has only a date. Nothing for a script.
QStringList MetadataArguments(const MediaInfo& info, const Tracks& tracks, const QString& muxer,
                              bool script);

// The tags to write: the item's own, after the source's, so that they win.
QStringList TagArguments(const ConversionSettings& settings, const QString& muxer);

// The muxer for the format with these streams (MPEG-2 in a program stream,
// QuickTime with compressed sound in its MPEG-4 form).
QString ChooseMuxer(const ChoiceTable::FormatChoice& format, const QString& videoEncoder,
                    const QString& audioEncoder, const MediaInfo& info);

// The container's own options.
QStringList ContainerArguments(const QString& muxer, const ChoiceTable::FormatChoice& format);

}  // namespace PlanStages
