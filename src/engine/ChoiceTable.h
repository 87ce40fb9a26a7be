#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

// Every choice of a converting scenario and what the engine makes of it: the
// ffmpeg muxer and encoders, and the numbers a rate or sample choice stands
// for. An entry is known by its text, never by its place in its list: the
// texts are the scenario editor's list entries (the editor's lists are made
// from them) and the words scenario files store, so never change one. The
// editor shows each list in this order, so new entries go at the end.
//
// Encoder names of the form below are used throughout:
//   ""      the format's own default
//   "none"  the stream is left out ("Empty", or a format without video)
//   "copy"  the source's stream is copied unchanged ("Same ... Codec")
namespace ChoiceTable {

inline const QString kDefault;
inline const QString kNone = QStringLiteral("none");
inline const QString kCopy = QStringLiteral("copy");

struct FormatChoice {
    QString text{};               // the scenario editor's entry
    QString muxer{};              // ffmpeg -f name
    QString extension{};          // usual file extension, without the dot
    QString videoEncoder{};       // default video encoder, kNone for audio formats
    QString audioEncoder{};       // default audio encoder
    QStringList videoEncoders{};  // encoders whose streams the container can hold
    QStringList audioEncoders{};
    // Sample rates the container accepts for any codec but those listed in
    // freeRateEncoders (empty = any rate).
    QList<int> sampleRates{};
    QStringList freeRateEncoders{};
};

struct VideoCodecChoice {
    QString text{};
    QString encoder{};      // kDefault, kNone, kCopy or an ffmpeg encoder
    QString aviTag{};       // FourCC to write in AVI files, empty for the encoder's own
    QStringList options{};  // extra encoder options
};

struct ResolutionChoice {
    QString text{};
    int width = 0;  // 0 = keep the source's size
    int height = 0;
    int innerWidth = 0;  // letterbox: the picture's size inside width x height
    int innerHeight = 0;
};

struct VideoRateChoice {
    QString text{};
    int bitrate = -1;     // kbit/s
    int minRate = -1;     // kbit/s
    int maxRate = -1;     // kbit/s
    int bufferSize = -1;  // kbit
    int qMin = -1;        // quantiser on the MPEG scale, 1 (best) to 31
    int qMax = -1;
    bool sameAsSource = false;
};

struct AspectChoice {
    QString text{};
    QString aspect{};  // ffmpeg -aspect value, empty = keep
};

struct FrameRateChoice {
    QString text{};
    int num = 0;  // 0 = keep the source's rate
    int den = 1;
    bool manual = false;  // the rate comes from VideoFPSx
};

struct AudioCodecChoice {
    QString text{};
    QString encoder{};  // kDefault, kNone, kCopy or an ffmpeg encoder
};

struct AudioRateChoice {
    QString text{};
    int bitrate = -1;  // kbit/s
};

struct SampleRateChoice {
    QString text{};
    int sampleRate = -1;  // Hz
};

const QList<FormatChoice>& Formats();          // 23
const QList<VideoCodecChoice>& VideoCodecs();  // 22
const QList<ResolutionChoice>& Resolutions();  // 23
const QList<VideoRateChoice>& VideoRates();    // 19
const QList<AspectChoice>& Aspects();          // 8
const QList<FrameRateChoice>& FrameRates();    // 12
const QList<AudioCodecChoice>& AudioCodecs();  // 20
const QList<AudioRateChoice>& AudioRates();    // 13
const QList<SampleRateChoice>& SampleRates();  // 7
const QStringList& ChannelChoices();           // 3

// The entry of that text; the first entry ("As Default") for a text that is
// no entry, so that a stale or damaged scenario still converts.
const FormatChoice& FormatNamed(const QString& text);
const VideoCodecChoice& VideoCodecNamed(const QString& text);
const ResolutionChoice& ResolutionNamed(const QString& text);
const VideoRateChoice& VideoRateNamed(const QString& text);
const AspectChoice& AspectNamed(const QString& text);
const FrameRateChoice& FrameRateNamed(const QString& text);
const AudioCodecChoice& AudioCodecNamed(const QString& text);
const AudioRateChoice& AudioRateNamed(const QString& text);
const SampleRateChoice& SampleRateNamed(const QString& text);
// The channels a channel choice asks for: 1 ("Mono"), 2 ("Stereo"), or 0
// for the source's ("As Default", or a text that is no entry).
int ChannelsNamed(const QString& text);

// True for encoders whose quality is set on the MPEG quantiser scale (1-31).
bool UsesMpegQuantiser(const QString& encoder);

// Frame sizes an encoder accepts, as a list of exact sizes (empty = any size),
// and the multiple both sides must be of.
QList<QSize> FixedFrameSizes(const QString& encoder);
int FrameSizeMultiple(const QString& encoder);
// The largest frame an encoder makes (an invalid size when it has no bound
// below today's picture sizes): larger choices are scaled down to fit.
QSize MaxFrameSize(const QString& encoder);

// Frame rates an encoder accepts as {num, den} pairs, when it takes only a
// fixed set; empty when the encoder takes any rate (or lists them itself).
QList<QPair<int, int>> FixedFrameRates(const QString& encoder);

// Valid bit rates (kbit/s) of an encoder that accepts only a fixed set at the
// given sample rate; empty when any rate works.
QList<int> FixedAudioBitrates(const QString& encoder, int sampleRate);

// True for the encoders whose pictures must be 4:2:0 for common players
// (an RGB source would otherwise give 4:4:4).
bool PlaysOnlyIn420(const QString& encoder);

// The options that set a constant quality for an encoder, from a quality on
// the scale of x264's rate factor (0 best, 51 worst); empty for encoders set
// otherwise (the MPEG quantiser, Theora).
QStringList ConstantQuality(const QString& encoder, int h264RateFactor);

// The bit rate (kbit/s) an audio encoder gets when the scenario names none;
// -1 for the encoder's own choice.
int DefaultAudioBitrate(const QString& encoder);

// True for audio encoders that take no bit rate: PCM and FLAC.
bool IsLossless(const QString& encoder);

// What a container holds beside one picture and one sound, by the muxer the
// plan chose ("mp4" for QuickTime files in their MPEG-4 form).
//
// Several audio tracks, where the players of the format let one choose among
// them; elsewhere (AVI, Windows Media, Flash, MPEG program streams, mobile
// and audio-only formats) only the main sound goes in.
bool HoldsManyAudioTracks(const QString& muxer);
// The encoder text subtitles become in the container ("mov_text", "srt",
// "webvtt"), empty where it holds none.
QString TextSubtitleEncoder(const QString& muxer);
// Text subtitle codecs the container keeps as they are.
QStringList TextSubtitlesKept(const QString& muxer);
// Whether subtitles made of pictures may be copied into the container (when
// it knows their codec).
bool HoldsBitmapSubtitles(const QString& muxer);
// Whether the container keeps attached files (the fonts of styled subtitles).
bool HoldsAttachments(const QString& muxer);
// How a container keeps a cover picture (an "attached picture"): as a
// picture stream marked as such beside the sound (MP3, FLAC, MPEG-4 without
// a picture of its own), as an attached file (Matroska), or not at all.
enum class CoverKeeping { None, Stream, AttachedFile };
CoverKeeping KeepsCover(const QString& muxer);
// Containers with no field for the recording time but a date tag: the
// recording day goes there.
bool KeepsDateOnly(const QString& muxer);

// PCM encoders of the same sample size as `encoder` (itself first), so that a
// container that cannot hold one variant gets another; empty when `encoder`
// is not PCM.
QStringList PcmVariants(const QString& encoder);

}  // namespace ChoiceTable
