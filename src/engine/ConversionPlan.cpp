#include "ConversionPlan.h"

#include "ChoiceTable.h"

#include <QHash>
#include <QRegularExpression>
#include <QSize>

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/rational.h>
}

using namespace ChoiceTable;

namespace {
QString number(double value) {
    return QString::number(value, 'f', 3);
}

const AVCodec* encoderNamed(const QString& name) {
    return avcodec_find_encoder_by_name(name.toLatin1().constData());
}

// Whether a stream of the named codec may be copied into the format: when one
// of the format's own encoders makes that codec, or, for the general-purpose
// containers, when FFmpeg knows the container holds it.
bool formatHoldsCodec(const FormatChoice& format, bool video, const QString& codecName) {
    const AVCodecDescriptor* codec =
        avcodec_descriptor_get_by_name(codecName.toLatin1().constData());
    if (!codec)
        return false;
    for (const QString& name : video ? format.videoEncoders : format.audioEncoders) {
        const AVCodec* encoder = encoderNamed(name);
        if (encoder && encoder->id == codec->id)
            return true;
    }
    static const QStringList general{"avi", "asf", "mov",      "mp4", "3gp",
                                     "3g2", "wav", "matroska", "webm"};
    if (!general.contains(format.muxer))
        return false;
    const QString name = QLatin1String(codec->name);
    // FFmpeg writes any codec with a RIFF tag into a WAV file, but what it
    // (or any player) reads back from one is PCM and a few others: AAC,
    // Vorbis or ALAC copied there make a file nothing decodes.
    if (format.muxer == QLatin1String("wav")) {
        static const QStringList readable{"mp1", "mp2", "mp3", "ac3", "eac3", "flac"};
        if (!readable.contains(name) && !name.startsWith(QLatin1String("pcm_")) &&
            !name.startsWith(QLatin1String("adpcm_")))
            return false;
    }
    // Pairs FFmpeg's tables allow but its writer refuses when it starts
    // (Opus and FLAC in QuickTime, FLAC in MP4 without experimental
    // features), or writes so that its own reader fails on every packet
    // (FLAC in AVI and ASF).
    static const QHash<QString, QStringList> unwritable{
        {QStringLiteral("mov"), {QStringLiteral("opus"), QStringLiteral("flac")}},
        {QStringLiteral("mp4"), {QStringLiteral("flac")}},
        {QStringLiteral("avi"), {QStringLiteral("flac")}},
        {QStringLiteral("asf"), {QStringLiteral("flac")}},
    };
    if (unwritable.value(format.muxer).contains(name))
        return false;
    const AVOutputFormat* muxer =
        av_guess_format(format.muxer.toLatin1().constData(), nullptr, nullptr);
    return muxer && avformat_query_codec(muxer, codec->id, FF_COMPLIANCE_NORMAL) == 1;
}

int nearestOf(const QList<int>& allowed, int wanted) {
    int best = allowed.first();
    for (int v : allowed) {
        const int d = std::abs(v - wanted), bestD = std::abs(best - wanted);
        if (d < bestD || (d == bestD && v > best))
            best = v;
    }
    return best;
}

int even(double v, int multiple) {
    const int r = int(std::lround(v / multiple)) * multiple;
    return std::max(multiple, r);
}

// The allowed size closest to `wanted` in area (on a log scale).
QSize nearestSize(const QList<QSize>& sizes, QSize wanted) {
    QSize best = sizes.first();
    const double area = double(std::max(1, wanted.width())) * std::max(1, wanted.height());
    double bestD = 1e300;
    for (const QSize& s : sizes) {
        const double d = std::abs(std::log(double(s.width()) * s.height() / area));
        if (d < bestD) {
            bestD = d;
            best = s;
        }
    }
    return best;
}

// An H.264 quantiser near the given MPEG-scale quantiser.
int h264Quantiser(int mpegQ) {
    return std::clamp(int(std::lround(12 + 6 * std::log2(std::max(1, mpegQ)))), 0, 51);
}

// Vorbis quality whose nominal stereo rate is nearest the wanted kbit/s.
QString vorbisQuality(int kbps) {
    static const int nominal[] = {64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 500};
    int best = 0;
    for (int q = 0; q <= 10; ++q)
        if (std::abs(nominal[q] - kbps) < std::abs(nominal[best] - kbps))
            best = q;
    return QString::number(best);
}

struct Rate {
    int num = 0, den = 1;
    double value() const { return den ? double(num) / den : 0; }
};

Rate nearestSupportedRate(const QList<Rate>& supported, Rate wanted) {
    Rate best;
    double bestD = 1e300;
    for (const Rate& r : supported) {
        const double d = std::abs(r.value() - wanted.value());
        if (d < bestD) {
            bestD = d;
            best = r;
        }
    }
    return best;
}

QList<Rate> supportedRates(const QString& encoderName) {
    QList<Rate> rates;
    for (const auto& [num, den] : FixedFrameRates(encoderName)) rates << Rate{num, den};
    if (rates.isEmpty()) {
        const AVCodec* encoder = encoderNamed(encoderName);
        if (encoder && encoder->supported_framerates)
            for (const AVRational* r = encoder->supported_framerates; r->num; ++r)
                rates << Rate{r->num, r->den};
    }
    return rates;
}
}  // namespace

qint64 SizeLimitBytes(double megabytes) {
    if (!(megabytes > 0) || !std::isfinite(megabytes))
        return 0;
    return std::max<qint64>(1, qint64(std::floor(std::min(megabytes, 1e9) * 1024 * 1024)));
}

namespace PlanStages {
namespace {
// The least rates a size budget gives a re-encoded picture or sound (kbit/s).
constexpr int kMinVideoKbps = 16;
constexpr int kMinAudioKbps = 32;
}  // namespace

double RangeSeconds(double sourceSeconds, double start, double length) {
    const double available = std::max(0.0, sourceSeconds - std::max(0.0, start));
    return length > 0 ? std::min(length, available) : available;
}

QStringList InputArguments(const QString& source, double start, double length,
                           const ScriptGraph* script) {
    QStringList a;
    if (script) {
        for (const QString& input : script->inputs) a << "-i" << QStringLiteral("file:") + input;
        // The range is cut from what the graph makes.
        if (start > 0)
            a << "-ss" << number(start);
        if (length > 0)
            a << "-t" << number(length);
    } else {
        if (start > 0)
            a << "-ss" << number(start);
        a << "-i" << QStringLiteral("file:") + source;
        if (length > 0)
            a << "-t" << number(length);
    }
    return a;
}

Streams ChooseStreams(const ConversionSettings& s, const MediaInfo& info, bool script) {
    const FormatChoice& format = s.format;
    Streams out;
    auto refuse = [&out](const QString& why) {
        out.error = why;
        return out;
    };

    QString video = s.videoCodec.encoder;
    const bool videoChosen = video != kDefault;
    if (video == kDefault)
        video = format.videoEncoder;
    // Audio formats carry no video, whatever the video codec choice says.
    if (!info.hasVideo || format.videoEncoder == kNone)
        video = kNone;
    // A script's frames come out of a filter graph: copying them stores them
    // uncompressed.
    if (script && video == kCopy)
        video = QStringLiteral("rawvideo");
    if (video == kCopy ||
        (script && video == QLatin1String("rawvideo") && !format.videoEncoders.contains(video))) {
        if (!formatHoldsCodec(format, true, info.videoCodec))
            return refuse(QStringLiteral("The source's video codec \"%1\" cannot be copied into "
                                         "\"%2\" files.")
                              .arg(info.videoCodec, format.text));
    } else if (video != kNone && !format.videoEncoders.contains(video)) {
        return refuse(QStringLiteral("The video codec \"%1\" cannot be stored in \"%2\" files.")
                          .arg(videoChosen ? s.videoCodec.text : video, format.text));
    }

    QString audio = s.audioCodec.encoder;
    const QString audioText = s.audioCodec.text;
    if (audio == kDefault)
        audio = format.audioEncoder;
    if (!info.hasAudio)
        audio = kNone;
    if (script && audio == kCopy)
        audio = QStringLiteral("pcm_s16le");
    if (audio == kCopy ||
        (script && audio == QLatin1String("pcm_s16le") && !format.audioEncoders.contains(audio))) {
        if (!formatHoldsCodec(format, false, info.audioCodec))
            return refuse(QStringLiteral("The source's audio codec \"%1\" cannot be copied into "
                                         "\"%2\" files.")
                              .arg(info.audioCodec, format.text));
        // A Flash movie's sound runs at 44.1 kHz or its halves only.
        static const QList<int> flashRates{44100, 22050, 11025};
        if (audio == kCopy && format.muxer == QLatin1String("swf") &&
            !flashRates.contains(info.sampleRate))
            return refuse(QStringLiteral("The source's audio codec \"%1\" at %2 Hz cannot be "
                                         "copied into \"%3\" files: they take 44100, 22050 or "
                                         "11025 Hz.")
                              .arg(info.audioCodec)
                              .arg(info.sampleRate)
                              .arg(format.text));
    } else if (audio != kNone && !format.audioEncoders.contains(audio)) {
        // Raw PCM: the container's own variant of the same sample size.
        QString fitting;
        for (const QString& variant : PcmVariants(audio)) {
            if (format.audioEncoders.contains(variant)) {
                fitting = variant;
                break;
            }
        }
        if (fitting.isEmpty())
            return refuse(QStringLiteral("The audio codec \"%1\" cannot be stored in \"%2\" files.")
                              .arg(audioText, format.text));
        out.adaptations << QStringLiteral("audio codec %1 instead of %2").arg(fitting, audio);
        audio = fitting;
    }

    // A Flash movie's header is finished by its last picture: without one the
    // file stays unfinished.
    if (video == kNone && audio != kNone && format.muxer == QLatin1String("swf")) {
        if (!info.hasVideo)
            return refuse(QStringLiteral("Cannot convert to \"%1\": the source has no video, and "
                                         "these files cannot be finished without a picture.")
                              .arg(format.text));
        return refuse(QStringLiteral("The video codec \"%1\" cannot be used for \"%2\" files: "
                                     "they cannot be finished without a picture.")
                          .arg(s.videoCodec.text, format.text));
    }

    if (video == kNone && audio == kNone) {
        if (format.videoEncoder == kNone && !info.hasAudio)
            return refuse(QStringLiteral("Cannot convert to \"%1\": the source has no audio.")
                              .arg(format.text));
        return refuse(QStringLiteral("Cannot convert to \"%1\": no video or audio stream is left "
                                     "with the chosen codecs.")
                          .arg(format.text));
    }
    out.video = video;
    out.audio = audio;
    return out;
}

MediaTrack MainAudioTrack(const MediaInfo& info) {
    for (const MediaTrack& t : info.audioTracks)
        if (t.stream == info.audioStream)
            return t;
    MediaTrack t;
    t.stream = info.audioStream;
    t.codec = info.audioCodec;
    t.isDefault = true;
    t.sampleRate = info.sampleRate;
    t.channels = info.channels;
    t.bitrate = info.audioBitrate;
    return t;
}

namespace {
QString describeAll(const QList<MediaTrack>& tracks) {
    QStringList names;
    for (const MediaTrack& t : tracks) names << t.describe();
    return names.join(QStringLiteral(", "));
}

bool muxerTakes(const QString& muxer, const QString& codecName) {
    const AVCodecDescriptor* codec =
        avcodec_descriptor_get_by_name(codecName.toLatin1().constData());
    const AVOutputFormat* format = av_guess_format(muxer.toLatin1().constData(), nullptr, nullptr);
    return codec && format && avformat_query_codec(format, codec->id, FF_COMPLIANCE_NORMAL) == 1;
}

bool isQuickTime(const QString& muxer);

bool canDecode(const QString& codecName) {
    const AVCodecDescriptor* codec =
        avcodec_descriptor_get_by_name(codecName.toLatin1().constData());
    return codec && avcodec_find_decoder(codec->id);
}
}  // namespace

Tracks PlanTracks(const Streams& streams, const MediaInfo& info, const FormatChoice& format,
                  const QString& muxer, bool script) {
    Tracks out;
    if (script)
        return out;

    if (streams.audio != kNone && info.hasAudio) {
        const MediaTrack main = MainAudioTrack(info);
        QList<MediaTrack> leftOut;
        if (HoldsManyAudioTracks(muxer) && format.videoEncoder != kNone &&
            info.audioTracks.size() > 1) {
            // The scenario's codec and numbers go for every track; a copy
            // only for the tracks the container can hold as they are.
            for (const MediaTrack& t : info.audioTracks) {
                if (streams.audio == kCopy && t.stream != main.stream &&
                    !formatHoldsCodec(format, false, t.codec))
                    leftOut << t;
                else
                    out.audio << t;
            }
            if (!leftOut.isEmpty())
                out.notes << QStringLiteral(
                                 "Audio tracks left out: %1 (their codec cannot be copied into "
                                 "\"%2\" files).")
                                 .arg(describeAll(leftOut), format.text);
        } else {
            out.audio << main;
            for (const MediaTrack& t : info.audioTracks)
                if (t.stream != main.stream)
                    leftOut << t;
            if (!leftOut.isEmpty())
                out.notes << QStringLiteral(
                                 "Only the default audio track (%1) was converted: \"%2\" "
                                 "files hold one. Left out: %3.")
                                 .arg(main.describe(), format.text, describeAll(leftOut));
        }
    }

    // Text subtitles become the container's own kind unless it keeps them as
    // they are; subtitles made of pictures can only be copied.
    const QString textEncoder = TextSubtitleEncoder(muxer);
    const QStringList kept = TextSubtitlesKept(muxer);
    QList<MediaTrack> leftOut;
    for (const MediaTrack& t : info.subtitleTracks) {
        QString encoder;
        if (t.bitmap) {
            if (HoldsBitmapSubtitles(muxer) && muxerTakes(muxer, t.codec))
                encoder = kCopy;
        } else if (kept.contains(t.codec)) {
            encoder = kCopy;
        } else if (!textEncoder.isEmpty() && canDecode(t.codec)) {
            encoder = textEncoder;
        }
        if (encoder.isEmpty())
            leftOut << t;
        else
            out.subtitles << Tracks::Subtitle{t, encoder};
    }
    // MPEG-4 and QuickTime files always show one subtitle track (their
    // writer marks the first when none is): said, as it is not the source's.
    if (isQuickTime(muxer) && !out.subtitles.isEmpty() &&
        std::none_of(out.subtitles.begin(), out.subtitles.end(),
                     [](const Tracks::Subtitle& t) { return t.track.isDefault; }))
        out.notes << QStringLiteral(
                         "No subtitle track of the source is shown by default, but \"%1\" files "
                         "show their first one.")
                         .arg(format.text);
    // A sound file without subtitles goes without saying.
    if (!leftOut.isEmpty() && (streams.video != kNone || !textEncoder.isEmpty()))
        out.notes << QStringLiteral("Subtitle tracks left out: %1 (\"%2\" files cannot hold %3).")
                         .arg(describeAll(leftOut), format.text,
                              textEncoder.isEmpty() ? QStringLiteral("subtitles")
                                                    : QStringLiteral("these"));
    if (HoldsAttachments(muxer))
        out.attachments = info.attachments;
    else if (!info.attachments.isEmpty() && streams.video != kNone)
        out.notes << QStringLiteral(
                         "Attached files left out: %1 (the fonts of the subtitles, say; \"%2\" "
                         "files cannot hold them).")
                         .arg(info.attachments.size())
                         .arg(format.text);

    // Covers go with the sound; only JPEG and PNG pictures are taken
    // everywhere that keeps one.
    QList<MediaTrack> pictures, otherCovers;
    for (const MediaTrack& t : info.covers)
        (t.codec == QLatin1String("mjpeg") || t.codec == QLatin1String("png") ? pictures
                                                                              : otherCovers)
            << t;
    if (!info.covers.isEmpty()) {
        const CoverKeeping keeping = KeepsCover(muxer);
        QString why;
        if (pictures.isEmpty()) {
            why = QStringLiteral("\"%1\" files take JPEG and PNG pictures only").arg(format.text);
        } else if (keeping == CoverKeeping::AttachedFile) {
            out.attachedCover = pictures.takeFirst();
            why = QStringLiteral("\"%1\" files keep one").arg(format.text);
        } else if (keeping == CoverKeeping::Stream && streams.video == kNone) {
            out.covers = pictures;
            pictures.clear();
        } else if (keeping == CoverKeeping::Stream) {
            why = QStringLiteral("\"%1\" files with a picture of their own keep none")
                      .arg(format.text);
        } else {
            why = QStringLiteral("\"%1\" files cannot hold one").arg(format.text);
        }
        const QList<MediaTrack> leftOut = pictures + otherCovers;
        if (leftOut.size() == 1)
            out.notes << QStringLiteral("Cover picture left out (%1).").arg(why);
        else if (!leftOut.isEmpty())
            out.notes << QStringLiteral("Cover pictures left out: %1 (%2).")
                             .arg(describeAll(leftOut), why);
    }
    // Data that goes along with a picture (timecodes, a camera's places and
    // movements) is no track a player shows: never copied, and named.
    if (!info.dataTracks.isEmpty() && streams.video != kNone)
        out.notes << QStringLiteral(
                         "Data tracks left out: %1 (timecodes and the like, which no "
                         "player shows).")
                         .arg(describeAll(info.dataTracks));
    return out;
}

SizeBudget PlanSizeBudget(const ConversionSettings& s, const MediaInfo& info,
                          const Streams& streams, double seconds,
                          const QList<MediaTrack>& audioTracks) {
    // A size limit is a budget: the rates are capped so that the whole range
    // fits. The engine checks the result and converts again with a smaller
    // budget when it is still over, or when the hard stop cut it short.
    SizeBudget budget;
    budget.limitBytes = SizeLimitBytes(s.sizeLimitMB);
    budget.aimBytes = qint64(double(budget.limitBytes) * std::clamp(s.sizeBudget, 0.01, 1.0));
    if (budget.aimBytes <= 0 || seconds <= 0)
        return budget;
    const QString& audio = streams.audio;
    const QString& video = streams.video;
    // What the whole range may take per second, and that with room for the
    // container and the encoders' swings.
    const double limitKbps =
        double(budget.aimBytes) * std::clamp(s.rateBudget, 0.01, 1.0) * 8 / 1000 / seconds;
    const double budgetKbps = limitKbps * 0.9;

    // Every audio track takes the scenario's rate; copies and raw samples
    // keep their own.
    const QList<MediaTrack> sounds =
        audioTracks.isEmpty() ? QList<MediaTrack>{MainAudioTrack(info)} : audioTracks;
    const int trackCount = int(sounds.size());
    int audioKbps = 0;
    bool fixedAudio = false;  // a rate that cannot be lowered
    if (audio == kCopy) {
        for (const MediaTrack& t : sounds) {
            audioKbps += t.bitrate > 0 ? int(t.bitrate / 1000) : 192;
            fixedAudio = fixedAudio || t.bitrate > 0;
        }
    } else if (audio != kNone) {
        if (IsLossless(audio)) {
            for (const MediaTrack& t : sounds) {
                const int rate = s.audioSampleRate > 0 ? s.audioSampleRate
                                                       : (t.sampleRate > 0 ? t.sampleRate : 48000);
                const int channels = s.audioChannels == 1 || s.audioChannels == 2
                                         ? s.audioChannels
                                         : std::max(1, t.channels);
                const bool eightBit =
                    audio == QLatin1String("pcm_u8") || audio == QLatin1String("pcm_s8") ||
                    audio == QLatin1String("pcm_alaw") || audio == QLatin1String("pcm_mulaw");
                audioKbps += rate * channels * (eightBit ? 8 : 16) / 1000;
            }
            // FLAC packs the samples by about half; only raw samples have a
            // rate known before converting.
            if (audio == QLatin1String("flac"))
                audioKbps /= 2;
            else
                fixedAudio = true;
        } else {
            int trackKbps = s.audioBitrate > 0 ? s.audioBitrate : s.audioRate.bitrate;
            if (trackKbps <= 0)
                trackKbps = 192;
            // Under a tight limit the sound gets at most half of it beside a
            // picture (all of it without one), but no less than speech needs.
            const int share = int(video != kNone ? budgetKbps / 2 : budgetKbps) / trackCount;
            if (trackKbps > share) {
                trackKbps = std::max(kMinAudioKbps, share);
                budget.audioCapKbps = trackKbps;
            }
            audioKbps = trackKbps * trackCount;
        }
    }
    budget.audioKbps = audioKbps;

    // The least the picture can take: a copy keeps its rate, an encoder goes
    // down to a floor.
    int videoKbps = 0;
    bool fixedVideo = false;
    if (video == kCopy) {
        videoKbps = int(info.videoBitrate / 1000);
        fixedVideo = info.videoBitrate > 0;
    } else if (video != kNone) {
        videoKbps = kMinVideoKbps;
    }
    if ((fixedAudio || fixedVideo) && audioKbps + videoKbps > limitKbps) {
        const QString what = fixedAudio && !fixedVideo ? QStringLiteral("the sound alone")
                             : fixedVideo && !fixedAudio
                                 ? QStringLiteral("the copied picture alone")
                                 : QStringLiteral("the copied streams");
        const QString codec = fixedAudio ? (audio == kCopy ? QStringLiteral("Same Audio Codec")
                                            : s.audioCodec.encoder == kDefault ? audio
                                                                               : s.audioCodec.text)
                                         : QStringLiteral("Same Video Codec");
        budget.error = QStringLiteral(
                           "The %1 s to convert cannot fit in the size limit of %2 MB with \"%3\" "
                           "in \"%4\" files: %5 takes %6 kbit/s, the limit allows %7 kbit/s.")
                           .arg(seconds, 0, 'f', 1)
                           .arg(s.sizeLimitMB, 0, 'g', 4)
                           .arg(codec, s.format.text, what)
                           .arg(audioKbps + (fixedVideo ? videoKbps : 0))
                           .arg(int(limitKbps));
        return budget;
    }
    budget.videoCapKbps = std::max(kMinVideoKbps, int(budgetKbps) - audioKbps);
    return budget;
}

QStringList VideoEncoderArguments(const VideoCodecChoice& vc, const QString& video,
                                  const QString& muxer) {
    QStringList a;
    a << "-c:v" << video;
    if (vc.encoder == video)
        a << vc.options;
    if (muxer == QLatin1String("avi") && vc.encoder == video && !vc.aviTag.isEmpty())
        a << "-vtag" << vc.aviTag;
    if (PlaysOnlyIn420(video))
        a << "-pix_fmt"
          << "yuv420p";
    // Apple's players take H.265 in MP4 and QuickTime only by this tag.
    if (video == QLatin1String("libx265") &&
        (muxer == QLatin1String("mp4") || muxer == QLatin1String("mov")))
        a << "-tag:v"
          << "hvc1";
    return a;
}

namespace {
// The pixel shapes (height over width) MPEG-1 pictures can name.
const double kMpeg1PixelShapes[] = {1.0,    0.6735, 0.7031, 0.7615, 0.8055, 0.8437, 0.8935,
                                    0.9157, 0.9815, 1.0255, 1.0695, 1.0950, 1.1575, 1.2015};

bool near(double a, double b) {
    return std::abs(a - b) <= 0.01 * b;
}
}  // namespace

bool KeepsPixelShape(const QString& encoder, const QString& muxer, double sar, QSize frame) {
    if (near(sar, 1.0))
        return true;
    // Flash files have no field for it.
    if (muxer == QLatin1String("flv") || muxer == QLatin1String("swf"))
        return false;
    if (encoder == QLatin1String("mpeg1video")) {
        for (double shape : kMpeg1PixelShapes)
            if (near(1.0 / sar, shape))
                return true;
        return false;
    }
    // MPEG-2 names the shape of the whole frame: 4:3, 16:9 or 2.21:1.
    if (encoder == QLatin1String("mpeg2video")) {
        const double dar = sar * frame.width() / std::max(1, frame.height());
        return near(dar, 4.0 / 3) || near(dar, 16.0 / 9) || near(dar, 2.21);
    }
    return true;
}

Geometry PlanGeometry(const QString& video, const QString& muxer, const MediaInfo& info,
                      const ResolutionChoice& res, bool aspectChosen, double frameAspect) {
    Geometry g;
    // The frames as the filters get them: turned as they are shown.
    const QSize sourceSize =
        info.turned() ? QSize(info.height, info.width) : QSize(info.width, info.height);
    double sar = info.sarNum > 0 && info.sarDen > 0 ? double(info.sarNum) / info.sarDen : 1.0;
    if (info.turned())
        sar = 1.0 / sar;
    const double shown =
        sourceSize.height() > 0 ? sourceSize.width() * sar / sourceSize.height() : 1.0;

    QSize frame = res.width > 0 ? QSize(res.width, res.height) : sourceSize;
    bool square = false;  // the picture is made of square pixels
    if (res.width <= 0 && !aspectChosen && !KeepsPixelShape(video, muxer, sar, frame)) {
        // The source's own size where its pixel shape cannot be stored: as
        // wide as it is shown, in square pixels.
        frame = QSize(even(frame.width() * sar, 2), frame.height());
        square = true;
        g.adaptations << QStringLiteral("frame %1x%2 in square pixels for %3")
                             .arg(frame.width())
                             .arg(frame.height())
                             .arg(muxer);
    }
    QSize picture = res.innerWidth > 0 ? QSize(res.innerWidth, res.innerHeight) : frame;
    const QList<QSize> fixed = FixedFrameSizes(video);
    if (!fixed.isEmpty() && !fixed.contains(frame)) {
        const QSize chosen = nearestSize(fixed, frame);
        // The picture keeps its shape inside the size the codec takes.
        const double f = std::min(double(chosen.width()) / picture.width(),
                                  double(chosen.height()) / picture.height());
        picture = QSize(std::min(chosen.width(), even(picture.width() * f, 2)),
                        std::min(chosen.height(), even(picture.height() * f, 2)));
        g.adaptations << QStringLiteral("frame %1x%2 for %3")
                             .arg(chosen.width())
                             .arg(chosen.height())
                             .arg(video);
        frame = chosen;
    }
    if (const QSize largest = MaxFrameSize(video);
        largest.isValid() &&
        (frame.width() > largest.width() || frame.height() > largest.height())) {
        // The picture keeps its shape inside the largest frame.
        const double f = std::min(double(largest.width()) / frame.width(),
                                  double(largest.height()) / frame.height());
        frame = QSize(even(frame.width() * f, 4), even(frame.height() * f, 4));
        picture = QSize(std::min(frame.width(), even(picture.width() * f, 2)),
                        std::min(frame.height(), even(picture.height() * f, 2)));
        g.adaptations << QStringLiteral("frame %1x%2 for %3")
                             .arg(frame.width())
                             .arg(frame.height())
                             .arg(video);
    }
    const int m = FrameSizeMultiple(video);
    if (fixed.isEmpty() && (frame.width() % m || frame.height() % m)) {
        const QSize rounded(even(frame.width() - m / 2.0 + 0.01, m),
                            even(frame.height() - m / 2.0 + 0.01, m));
        if (picture == frame)
            picture = rounded;
        frame = rounded;
        g.adaptations << QStringLiteral("frame %1x%2 for %3")
                             .arg(frame.width())
                             .arg(frame.height())
                             .arg(video);
    }
    // Stretched to its box the picture keeps its shape through the pixels'
    // shape; where that cannot be stored it keeps it with bars instead.
    if (!aspectChosen && !square && picture.height() > 0) {
        const double stretched = shown * picture.height() / picture.width();
        if (!KeepsPixelShape(video, muxer, stretched, frame)) {
            const double f = std::min(double(picture.width()) / shown, double(picture.height()));
            picture = QSize(std::min(picture.width(), even(shown * f, 2)),
                            std::min(picture.height(), even(f, 2)));
            square = true;
            g.adaptations << QStringLiteral("picture %1x%2 with bars for %3")
                                 .arg(picture.width())
                                 .arg(picture.height())
                                 .arg(video);
        }
    }
    // One shape for the frames of every part: the picture is fitted into a
    // frame shown at `frameAspect`, in that frame's pixel shape.
    QString frameSar;
    if (frameAspect > 0 && !aspectChosen && frame.width() > 0 && frame.height() > 0) {
        double pixel = frameAspect * frame.height() / frame.width();
        double frameShown = frameAspect;
        if (!KeepsPixelShape(video, muxer, pixel, frame)) {
            pixel = 1.0;
            frameShown = double(frame.width()) / frame.height();
        }
        // The picture's size in the frame's pixels.
        const double inPixels = shown / pixel;
        if (shown >= frameShown)
            picture =
                QSize(frame.width(), std::min(frame.height(), even(frame.width() / inPixels, 2)));
        else
            picture =
                QSize(std::min(frame.width(), even(frame.height() * inPixels, 2)), frame.height());
        const AVRational q = av_d2q(pixel, 10000);
        frameSar = QStringLiteral("%1/%2").arg(q.num).arg(q.den);
        square = false;
    }
    // Fields are woven into whole frames before any scaling: the output is
    // coded as frames.
    if (info.interlaced)
        g.filters << QStringLiteral("yadif=mode=send_frame:parity=auto:deint=all");
    if (picture != sourceSize)
        g.filters << QStringLiteral("scale=%1:%2").arg(picture.width()).arg(picture.height());
    if (picture != frame)
        g.filters << QStringLiteral("pad=%1:%2:(ow-iw)/2:(oh-ih)/2")
                         .arg(frame.width())
                         .arg(frame.height());
    if (!frameSar.isEmpty())
        g.filters << QStringLiteral("setsar=") + frameSar;
    else if (square)
        g.filters << QStringLiteral("setsar=1");
    g.frame = frame;
    g.picture = picture;
    return g;
}

namespace {
// Containers that store each frame's own time; the others show frames at one
// rate. Flash and Windows Media files keep times too, but readers take a
// rate from their header or guess one, and stumble over frames off it.
bool keepsFrameTimes(const QString& muxer) {
    static const QStringList timed{"mp4", "mov", "3gp", "3g2", "matroska", "webm"};
    return timed.contains(muxer);
}

// The time base an encoder counts frame times in when every frame keeps the
// time the source gives it: the source's own where the encoder takes it
// ("-1"); the older encoders count in 16 bits, and a finer base than that
// becomes milliseconds, which still tell apart frames up to 1000 a second.
// Left to itself the encoder would count in steps of the output's (average)
// rate and drop the frames that come closer together.
QString frameTimeBase(const QString& video, const MediaInfo& info) {
    const bool sixteenBits = info.timeBaseNum > 0 && info.timeBaseNum <= 65535 &&
                             info.timeBaseDen > 0 && info.timeBaseDen <= 65535;
    return PlaysOnlyIn420(video) || sixteenBits ? QStringLiteral("-1") : QStringLiteral("1/1000");
}

// The standard rate at which no frame of a source of varying rate is lost:
// the lowest at or above the rate of its closest frames (measured, else the
// rate FFmpeg finds all frame times to be steps of); a rate within half a per
// cent of them counts as theirs, the higher of two such. Else the fastest
// standard rate.
Rate rateForFastestFrames(const QList<Rate>& supported, const MediaInfo& info) {
    double fastest = 0;
    if (info.fastestFpsNum > 0 && info.fastestFpsDen > 0)
        fastest = double(info.fastestFpsNum) / info.fastestFpsDen;
    else if (info.baseFpsNum > 0 && info.baseFpsDen > 0)
        fastest = double(info.baseFpsNum) / info.baseFpsDen;
    Rate near, above, top;
    for (const Rate& r : supported) {
        if (r.value() > top.value())
            top = r;
        if (r.value() < fastest * 0.995)
            continue;
        if (r.value() <= fastest * 1.005 && r.value() > near.value())
            near = r;
        if (above.num == 0 || r.value() < above.value())
            above = r;
    }
    return near.num > 0 ? near : above.num > 0 ? above : top;
}
}  // namespace

FrameTiming PlanFrameTiming(const QString& video, const QString& muxer, const FrameRateChoice& fr,
                            double manualFps, const MediaInfo& info) {
    FrameTiming out;
    const int sourceNum = info.fpsNum, sourceDen = info.fpsDen;
    Rate rate;
    if (manualFps > 0) {
        const AVRational q = av_d2q(manualFps, 100000);
        rate = {q.num, q.den};
    } else if (fr.num > 0) {
        rate = {fr.num, fr.den};
    }
    const bool rateChosen = rate.num > 0;
    const QList<Rate> rates = supportedRates(video);
    const bool fixedRate = !rates.isEmpty();
    const bool varying = !rateChosen && info.variableRate();

    if (varying && !fixedRate && keepsFrameTimes(muxer)) {
        // Every frame at its own time, as the source has it: no frames
        // repeated to fill a rate that merely divides all of them, none
        // dropped to fit the average.
        out.arguments << "-fps_mode:v"
                      << "vfr"
                      << "-enc_time_base:v" << frameTimeBase(video, info);
        out.num = sourceNum;
        out.den = sourceDen;
        return out;
    }
    if (!rateChosen) {
        // The source's rate: for a source of varying rate, its average.
        rate = {sourceNum, sourceDen};
        // Time bases beyond 16 bits are refused by the MPEG family.
        if (rate.num > 65535 || rate.den > 65535) {
            const AVRational q = av_d2q(rate.value(), 1001);
            rate = {q.num, q.den};
        }
    }
    bool rateChanged = rateChosen || varying || rate.num != sourceNum || rate.den != sourceDen;
    if (fixedRate) {
        if (rate.num <= 0)
            rate = {25, 1};
        // A source of varying rate gets the standard rate at least as fast
        // as its closest frames: none of them is lost, the slower ones are
        // shown longer (as on television). Its frames cannot keep their own
        // times: an MPEG stream times only some pictures and players count
        // the others at its rate.
        const Rate supported =
            varying ? rateForFastestFrames(rates, info) : nearestSupportedRate(rates, rate);
        if (supported.num * qint64(rate.den) != rate.num * qint64(supported.den)) {
            out.adaptations << QStringLiteral("%1/%2 fps for %3")
                                   .arg(supported.num)
                                   .arg(supported.den)
                                   .arg(video);
            rate = supported;
            rateChanged = true;
        }
    }
    out.num = rate.num;
    out.den = rate.den;
    out.write = rateChanged && rate.num > 0;
    // The fps filter takes or repeats whole frames at their times and leaves
    // them where they were; the output option -r shifts the picture two
    // frames behind the sound.
    if (out.write)
        out.filter = QStringLiteral("fps=%1/%2").arg(rate.num).arg(rate.den);
    return out;
}

QStringList AspectArguments(const AspectChoice& choice) {
    const QString aspect = choice.aspect;
    if (aspect.isEmpty())
        return {};
    return {QStringLiteral("-aspect"), aspect};
}

QStringList RateControlArguments(const QString& video, const ConversionSettings& s,
                                 qint64 sourceVideoBitrate, int videoCapKbps) {
    QStringList a;
    int bitrate = s.videoBitrate;
    if (bitrate <= 0 && s.videoRate.sameAsSource && sourceVideoBitrate > 0)
        bitrate = int(sourceVideoBitrate / 1000);
    int maxRate = s.videoMaxRate, buffer = s.videoBufferSize;
    const bool h264 = video == QLatin1String("libx264");
    if (videoCapKbps > 0) {
        // x264 keeps its quality mode under the cap; the others get a bit
        // rate within it.
        if (bitrate > videoCapKbps || (bitrate <= 0 && !h264))
            bitrate = videoCapKbps * 9 / 10;
        if (maxRate <= 0 || maxRate > videoCapKbps)
            maxRate = videoCapKbps;
        if (buffer <= 0 || buffer > videoCapKbps)
            buffer = videoCapKbps;
    }
    if (bitrate > 0 && maxRate > 0 && maxRate < bitrate)
        maxRate = bitrate;
    if (maxRate > 0 && buffer <= 0)
        buffer = maxRate;
    const bool theora = video == QLatin1String("libtheora");
    // The quantiser bounds are handed on where they mean the same: the MPEG
    // scale, and H.264's scale converted.
    const bool bounds = h264 || UsesMpegQuantiser(video);
    auto quantiser = [h264](int q) { return QString::number(h264 ? h264Quantiser(q) : q); };
    if (bitrate > 0) {
        a << "-b:v" << QStringLiteral("%1k").arg(bitrate);
        if (s.videoMinRate > 0)
            a << "-minrate" << QStringLiteral("%1k").arg(std::min(s.videoMinRate, bitrate));
        if (maxRate > 0)
            a << "-maxrate" << QStringLiteral("%1k").arg(maxRate);
        if (buffer > 0)
            a << "-bufsize" << QStringLiteral("%1k").arg(buffer);
        if (bounds && s.videoQMin > 0)
            a << "-qmin" << quantiser(s.videoQMin);
        if (bounds && s.videoQMax > 0)
            a << "-qmax" << quantiser(std::max(s.videoQMax, s.videoQMin));
    } else if (maxRate > 0) {
        // A capped quality mode (x264 under a size limit).
        a << "-crf" << QString::number(h264Quantiser(4) + 5) << "-maxrate"
          << QStringLiteral("%1k").arg(maxRate) << "-bufsize"
          << QStringLiteral("%1k").arg(buffer > 0 ? buffer : maxRate);
    } else {
        int q = 4;  // the MPEG-scale default: good quality at a fair size
        if (s.videoQMin > 0 && s.videoQMax > 0)
            q = int(std::lround((s.videoQMin + s.videoQMax) / 2.0));
        else if (s.videoQMin > 0 || s.videoQMax > 0)
            q = std::max(s.videoQMin, s.videoQMax);
        q = std::clamp(q, 1, 31);
        const QStringList constantQuality = ConstantQuality(video, h264Quantiser(q) + 5);
        if (!constantQuality.isEmpty())
            a << constantQuality;
        else if (theora)
            a << "-q:v" << QString::number(std::clamp(10 - (q - 1) / 3, 0, 10));
        else
            a << "-q:v" << QString::number(q);
    }
    return a;
}

Audio PlanAudio(const QString& audio, const ConversionSettings& s, const MediaInfo& info,
                int capKbps) {
    Audio out;
    const FormatChoice& format = s.format;
    QStringList& a = out.arguments;
    const bool chosenRate = s.audioSampleRate > 0;
    int rate = chosenRate ? s.audioSampleRate : info.sampleRate;
    if (rate <= 0)
        rate = 44100;
    QList<int> allowed;
    if (const AVCodec* encoder = encoderNamed(audio); encoder && encoder->supported_samplerates)
        for (const int* r = encoder->supported_samplerates; *r; ++r) allowed << *r;
    if (!format.sampleRates.isEmpty() && !format.freeRateEncoders.contains(audio)) {
        if (allowed.isEmpty()) {
            allowed = format.sampleRates;
        } else {
            QList<int> both;
            for (int r : allowed)
                if (format.sampleRates.contains(r))
                    both << r;
            allowed = both.isEmpty() ? allowed : both;
        }
    }
    if (!allowed.isEmpty() && !allowed.contains(rate)) {
        const int fitting = nearestOf(allowed, rate);
        out.adaptations
            << QStringLiteral("%1 Hz for %2 in %3").arg(fitting).arg(audio, format.muxer);
        rate = fitting;
    }
    if (chosenRate || rate != info.sampleRate) {
        a << "-ar" << QString::number(rate);
        out.sampleRate = rate;
    }

    const QString muxer = format.muxer;
    const bool twoChannelContainer = muxer == QLatin1String("flv") ||
                                     muxer == QLatin1String("swf") ||
                                     muxer == QLatin1String("3gp") || muxer == QLatin1String("3g2");
    if (s.audioChannels == 1 || s.audioChannels == 2)
        a << "-ac" << QString::number(s.audioChannels);
    else if (info.channels > 2 && twoChannelContainer)
        a << "-ac"
          << "2";

    int kbps = s.audioBitrate > 0 ? s.audioBitrate : s.audioRate.bitrate;
    if (kbps <= 0)
        kbps = DefaultAudioBitrate(audio);
    const bool capped = capKbps > 0 && (kbps <= 0 || kbps > capKbps);
    if (capped)
        kbps = capKbps;
    if (kbps > 0 && !IsLossless(audio)) {
        if (audio == QLatin1String("libvorbis")) {
            a << "-q:a" << vorbisQuality(kbps);
        } else {
            const QList<int> fixedRates = FixedAudioBitrates(audio, rate);
            if (!fixedRates.isEmpty() && !fixedRates.contains(kbps)) {
                // Under a size limit the next lower rate, else the nearest.
                int lower = fixedRates.first();
                for (int r : fixedRates)
                    if (r <= kbps)
                        lower = std::max(lower, r);
                kbps = capped ? lower : nearestOf(fixedRates, kbps);
                out.adaptations << QStringLiteral("%1 kbit/s for %2").arg(kbps).arg(audio);
            }
            a << "-b:a" << QStringLiteral("%1k").arg(kbps);
        }
    }
    return out;
}

Audio AudioTrackArguments(const QString& audio, const ConversionSettings& s, const MediaInfo& info,
                          const QList<MediaTrack>& tracks, int capKbps) {
    if (tracks.size() <= 1)
        return PlanAudio(audio, s, info, capKbps);
    Audio out;
    QList<QStringList> each;
    for (const MediaTrack& t : tracks) {
        MediaInfo one = info;
        one.audioStream = t.stream;
        one.audioCodec = t.codec;
        one.sampleRate = t.sampleRate;
        one.channels = t.channels;
        one.audioBitrate = t.bitrate;
        const Audio sound = PlanAudio(audio, s, one, capKbps);
        each << sound.arguments;
        if (t.stream == info.audioStream || out.sampleRate == 0)
            out.sampleRate = sound.sampleRate;
        for (const QString& adaptation : sound.adaptations)
            if (!out.adaptations.contains(adaptation))
                out.adaptations << adaptation;
    }
    if (std::all_of(each.begin(), each.end(),
                    [&each](const QStringList& one) { return one == each.first(); })) {
        out.arguments = each.first();
        return out;
    }
    // Tracks of other rates or channels: each output track its own numbers.
    for (qsizetype i = 0; i < each.size(); ++i) {
        const QStringList& one = each.at(i);
        for (qsizetype k = 0; k + 1 < one.size(); k += 2) {
            const QString option = one.at(k);
            out.arguments << (option.endsWith(QLatin1String(":a"))
                                  ? QStringLiteral("%1:%2").arg(option).arg(i)
                                  : QStringLiteral("%1:a:%2").arg(option).arg(i))
                          << one.at(k + 1);
        }
    }
    return out;
}

namespace {
bool isQuickTime(const QString& muxer) {
    static const QStringList quickTime{"mov", "mp4", "3gp", "3g2", "ipod"};
    return quickTime.contains(muxer);
}
}  // namespace

QString ChooseMuxer(const FormatChoice& format, const QString& video, const QString& audio,
                    const MediaInfo& info) {
    const QString muxer = format.muxer;
    // MPEG-2 pictures belong in an MPEG-2 program stream: in an MPEG-1 system
    // stream players misread the length and drop pictures.
    if (muxer == QLatin1String("mpeg") &&
        (video == QLatin1String("mpeg2video") ||
         (video == kCopy && info.videoCodec == QLatin1String("mpeg2video"))))
        return QStringLiteral("vob");
    // QuickTime's own sound description for compressed sound is one that
    // players find fault with; the MPEG-4 form of the same file is read by
    // all of them, where the codecs fit it.
    if (muxer == QLatin1String("mov")) {
        static const QStringList mp4Audio{"aac", "libmp3lame", "ac3", "mp2"};
        const FormatChoice& mp4 = FormatNamed(QStringLiteral("MP4 - MPEG4 Container"));
        if (mp4Audio.contains(audio) && (video == kNone || mp4.videoEncoders.contains(video)))
            return QStringLiteral("mp4");
    }
    return muxer;
}

qint64 HardStopBytes(const SizeBudget& budget, const QString& muxer, double seconds, bool video,
                     bool audio) {
    const qint64 limit = budget.aimBytes;
    // Room for about a second of what the encoders still hold.
    const qint64 held = budget.videoCapKbps > 0 ? qint64(budget.videoCapKbps) * 1000 / 8 : 0;
    // The index written after the last packet: some twelve bytes per video
    // frame and per audio frame, and a few kilobytes more.
    qint64 index = 0;
    if (isQuickTime(muxer)) {
        const double framesPerSecond = (video ? 30.0 : 0.0) + (audio ? 50.0 : 0.0);
        index = 4096 + qint64(seconds * framesPerSecond * 12);
    }
    const qint64 stop = limit - std::min(held, limit / 10) - std::min(index, limit / 4);
    return std::max<qint64>(stop, 1);
}

QStringList MetadataArguments(const MediaInfo& info, const Tracks& tracks, const QString& muxer,
                              bool script) {
    if (script)
        return {};
    // FFmpeg leaves the recording time out of the global tags it copies by
    // itself: mapped by hand they come whole.
    QStringList a{QStringLiteral("-map_metadata"), QStringLiteral("0"),
                  QStringLiteral("-map_chapters"), QStringLiteral("0")};
    // What only says how an MPEG-4 file was written (its brands) or repeats
    // a tag under a language's name is no tag of the recording: it does not
    // go into other files (an MPEG-4 output writes brands of its own).
    for (const char* containerOnly :
         {"major_brand", "minor_version", "compatible_brands", "location-eng"})
        a << "-metadata" << QLatin1String(containerOnly) + QLatin1Char('=');
    if (isQuickTime(muxer)) {
        // The place under the name the MPEG-4 writer stores (a phone's own
        // key is not written there).
        if (!info.location.isEmpty())
            a << "-metadata" << QStringLiteral("location=") + info.location;
        // Players of these files name a track by its handler.
        for (qsizetype i = 0; i < tracks.audio.size(); ++i)
            if (!tracks.audio.at(i).title.isEmpty())
                a << QStringLiteral("-metadata:s:a:%1").arg(i)
                  << QStringLiteral("handler_name=") + tracks.audio.at(i).title;
        for (qsizetype i = 0; i < tracks.subtitles.size(); ++i)
            if (!tracks.subtitles.at(i).track.title.isEmpty())
                a << QStringLiteral("-metadata:s:s:%1").arg(i)
                  << QStringLiteral("handler_name=") + tracks.subtitles.at(i).track.title;
    }
    if (KeepsDateOnly(muxer) && info.date.isEmpty()) {
        static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}"));
        const QRegularExpressionMatch m = day.match(info.creationTime);
        if (m.hasMatch())
            a << "-metadata" << QStringLiteral("date=") + m.captured();
    }
    return a;
}

QStringList TagArguments(const ConversionSettings& s, const QString& muxer) {
    QStringList a;
    if (!s.writeTags)
        return a;
    if (!s.title.isEmpty())
        a << "-metadata" << QStringLiteral("title=") + s.title;
    if (!s.author.isEmpty()) {
        a << "-metadata" << QStringLiteral("artist=") + s.author;
        // Windows Media files name the same field "author".
        if (muxer == QLatin1String("asf"))
            a << "-metadata" << QStringLiteral("author=") + s.author;
    }
    if (!s.comment.isEmpty())
        a << "-metadata" << QStringLiteral("comment=") + s.comment;
    return a;
}

QStringList ContainerArguments(const QString& muxer, const FormatChoice& format) {
    QStringList a;
    // The index before the media, so that playing can start at once.
    if (isQuickTime(muxer))
        a << "-movflags"
          << "+faststart";
    // A QuickTime file written in its MPEG-4 form still says what it is.
    if (muxer == QLatin1String("mp4") && format.muxer == QLatin1String("mov"))
        a << "-brand"
          << "qt  ";
    return a;
}

}  // namespace PlanStages

ConversionPlan PlanConversion(const ConversionSettings& s, const MediaInfo& info,
                              const QString& source, const QString& output,
                              const ScriptGraph* script) {
    using namespace PlanStages;
    ConversionPlan plan;
    plan.muxer = s.format.muxer;

    // A picture without sound may get a silent track (see the settings): the
    // plan is made as for a source with sound, which a silent input gives.
    MediaInfo withSilence = info;
    bool silence = s.silenceWithoutSound && !script && info.hasVideo && !info.hasAudio;
    if (silence) {
        withSilence.hasAudio = true;
        withSilence.audioStream = 0;
        withSilence.audioCodec = QStringLiteral("pcm_s16le");
        withSilence.sampleRate = s.audioSampleRate > 0 ? s.audioSampleRate : 48000;
        withSilence.channels = 2;
    }
    Streams streams = ChooseStreams(s, silence ? withSilence : info, script != nullptr);
    // Without a sound the scenario can make (none chosen, or a copy), the
    // picture goes alone.
    if (silence && (!streams.error.isEmpty() || streams.audio == kNone || streams.audio == kCopy)) {
        silence = false;
        streams = ChooseStreams(s, info, script != nullptr);
    }
    if (!streams.error.isEmpty()) {
        plan.error = streams.error;
        return plan;
    }
    const QString& video = streams.video;
    const QString& audio = streams.audio;
    plan.adaptations << streams.adaptations;
    const QString muxer = ChooseMuxer(s.format, video, audio, info);
    plan.muxer = muxer;
    const Tracks tracks = PlanTracks(streams, info, s.format, muxer, script != nullptr);
    plan.notes = tracks.notes;

    const double expected = RangeSeconds(info.durationSeconds, s.start, s.length);
    const SizeBudget budget = PlanSizeBudget(s, info, streams, expected, tracks.audio);
    plan.limitBytes = budget.limitBytes;
    if (!budget.error.isEmpty()) {
        plan.error = budget.error;
        return plan;
    }

    QStringList& a = plan.arguments;
    a << "-hide_banner"
      << "-nostats"
      << "-loglevel"
      << "level+warning"
      << "-progress"
      << "pipe:1"
      << "-stats_period"
      << "0.5"
      << "-y";
    a << InputArguments(source, s.start, s.length, script);
    const bool silentTrack = silence;
    if (silentTrack)
        a << "-f"
          << "lavfi"
          << "-t" << number(expected) << "-i"
          << QStringLiteral("anullsrc=channel_layout=stereo:sample_rate=%1")
                 .arg(withSilence.sampleRate);
    const qsizetype graphAt = a.size();

    QStringList scriptFilters;  // the scenario's frame filters after the script's graph
    bool endTogether = false;   // the picture's rate changes: it may outrun the sound and the range
    if (video != kNone) {
        plan.expectVideo = true;
        plan.videoEncoder = video;
        const qsizetype mapAt = a.size();
        a << "-map"
          << (script ? QStringLiteral("[vout]") : QStringLiteral("0:%1").arg(info.videoStream));
        if (video == kCopy) {
            a << "-c:v"
              << "copy";
        } else {
            a << VideoEncoderArguments(s.videoCodec, video, muxer);
            const bool aspectChosen = !s.videoAspect.aspect.isEmpty();
            const Geometry geometry =
                PlanGeometry(video, muxer, info, s.videoResolution, aspectChosen, s.frameAspect);
            plan.adaptations << geometry.adaptations;
            const FrameTiming rate = PlanFrameTiming(video, muxer, s.videoFPS, s.videoFPSx, info);
            plan.adaptations << rate.adaptations;
            // The rate is converted on whole frames (after deinterlacing),
            // before they are scaled.
            QStringList filters = geometry.filters;
            if (!rate.filter.isEmpty()) {
                const bool woven =
                    !filters.isEmpty() && filters.first().startsWith(QLatin1String("yadif"));
                filters.insert(woven ? 1 : 0, rate.filter);
            }
            if (!filters.isEmpty() && script) {
                scriptFilters = filters;
                a[mapAt + 1] = QStringLiteral("[vconv]");
            } else if (!filters.isEmpty()) {
                a << "-vf" << filters.join(QLatin1Char(','));
            }
            if (geometry.frame != QSize(info.width, info.height)) {
                plan.width = geometry.frame.width();
                plan.height = geometry.frame.height();
            }
            a << rate.arguments;
            endTogether = rate.write && plan.expectVideo;
            a << AspectArguments(s.videoAspect);
            a << RateControlArguments(video, s, info.videoBitrate, budget.videoCapKbps);
        }
    }

    if (audio != kNone) {
        plan.expectAudio = true;
        plan.audioEncoder = audio;
        if (script || silentTrack) {
            a << "-map" << (script ? QStringLiteral("[aout]") : QStringLiteral("1:a"));
        } else {
            for (const MediaTrack& track : tracks.audio)
                a << "-map" << QStringLiteral("0:%1").arg(track.stream);
        }
        plan.audioTracks = script || silentTrack ? 1 : int(tracks.audio.size());
        if (audio == kCopy) {
            a << "-c:a"
              << "copy";
        } else {
            a << "-c:a" << audio;
            const Audio sound = silentTrack ? PlanAudio(audio, s, withSilence, budget.audioCapKbps)
                                            : AudioTrackArguments(audio, s, info, tracks.audio,
                                                                  budget.audioCapKbps);
            a << sound.arguments;
            // Joined parts overlap or leave gaps by up to a sound frame at
            // each join: the samples go where their times say.
            if (s.soundOnItsTimes && !script)
                a << "-af"
                  << "aresample=async=1:min_hard_comp=0.01:first_pts=0";
            plan.sampleRate = sound.sampleRate;
            plan.adaptations << sound.adaptations;
        }
    }

    // Subtitles: one codec option for all when they all get the same.
    const bool oneSubtitleCodec = std::all_of(
        tracks.subtitles.begin(), tracks.subtitles.end(), [&tracks](const Tracks::Subtitle& t) {
            return t.encoder == tracks.subtitles.first().encoder;
        });
    for (qsizetype i = 0; i < tracks.subtitles.size(); ++i) {
        a << "-map" << QStringLiteral("0:%1").arg(tracks.subtitles.at(i).track.stream);
        if (!oneSubtitleCodec)
            a << QStringLiteral("-c:s:%1").arg(i) << tracks.subtitles.at(i).encoder;
    }
    if (!tracks.subtitles.isEmpty() && oneSubtitleCodec)
        a << "-c:s" << tracks.subtitles.first().encoder;
    plan.subtitleTracks = int(tracks.subtitles.size());
    // Subtitles keep what their source says of them: none of them is shown
    // by default unless one was (the converter otherwise marks the first
    // one of each kind). Once one stream's marks are given, every stream's
    // must be: the picture is the default, and a sound that was not marked
    // gets the mark on its first track as players expect.
    if (!tracks.subtitles.isEmpty()) {
        auto marks = [](const MediaTrack& t) {
            QStringList m;
            if (t.isDefault)
                m << QStringLiteral("default");
            if (t.forced)
                m << QStringLiteral("forced");
            return m.isEmpty() ? QStringLiteral("0") : m.join(QLatin1Char('+'));
        };
        if (plan.expectVideo)
            a << "-disposition:v:0"
              << "default";
        if (plan.expectAudio) {
            const bool marked = std::any_of(tracks.audio.begin(), tracks.audio.end(),
                                            [](const MediaTrack& t) { return t.isDefault; });
            const qsizetype sounds = script || silentTrack ? 1 : tracks.audio.size();
            for (qsizetype i = 0; i < sounds; ++i) {
                QString m =
                    script || silentTrack ? QStringLiteral("default") : marks(tracks.audio.at(i));
                if (!marked && i == 0)
                    m = m == QLatin1String("0") ? QStringLiteral("default") : m + "+default";
                a << QStringLiteral("-disposition:a:%1").arg(i) << m;
            }
        }
        for (qsizetype i = 0; i < tracks.subtitles.size(); ++i)
            a << QStringLiteral("-disposition:s:%1").arg(i) << marks(tracks.subtitles.at(i).track);
    }
    for (int attachment : tracks.attachments) a << "-map" << QStringLiteral("0:%1").arg(attachment);
    if (!tracks.attachments.isEmpty())
        a << "-c:t"
          << "copy";
    // Covers: copied, and marked as what they are (they are the output's
    // only pictures).
    for (const MediaTrack& cover : tracks.covers)
        a << "-map" << QStringLiteral("0:%1").arg(cover.stream);
    if (!tracks.covers.isEmpty())
        a << "-c:v"
          << "copy"
          << "-disposition:v"
          << "attached_pic";
    // Matroska's cover is an attached file named as its players look for it,
    // after the attachments copied above.
    if (tracks.attachedCover.stream >= 0) {
        plan.coverStream = tracks.attachedCover.stream;
        if (!s.coverFile.isEmpty()) {
            const bool png = tracks.attachedCover.codec == QLatin1String("png");
            const QString t = QStringLiteral("-metadata:s:t:%1").arg(tracks.attachments.size());
            a << "-attach" << QStringLiteral("file:") + s.coverFile << t
              << (png ? QStringLiteral("mimetype=image/png")
                      : QStringLiteral("mimetype=image/jpeg"))
              << t
              << (png ? QStringLiteral("filename=cover.png")
                      : QStringLiteral("filename=cover.jpg"));
        } else {
            plan.notes << QStringLiteral("Cover picture left out (it could not be read).");
        }
    }

    if (script) {
        QString graph = script->filterGraph;
        if (!scriptFilters.isEmpty())
            graph += QStringLiteral(";[vout]") + scriptFilters.join(QLatin1Char(',')) +
                     QStringLiteral("[vconv]");
        // A stream the plan leaves out still leaves the graph: it ends in a sink.
        if (script->hasVideo && !plan.expectVideo)
            graph += QStringLiteral(";[vout]nullsink");
        if (script->hasAudio && !plan.expectAudio)
            graph += QStringLiteral(";[aout]anullsink");
        a.insert(graphAt, QStringLiteral("-filter_complex"));
        a.insert(graphAt + 1, graph);
    }

    plan.expectedSeconds = expected;
    // A converted rate rounds the picture's end up to a whole frame and
    // more: the picture (and the sound) end with the range.
    if (endTogether && expected > 0)
        a << "-t" << number(expected);
    if (budget.aimBytes > 0)
        a << "-fs"
          << QString::number(
                 HardStopBytes(budget, muxer, expected, plan.expectVideo, plan.expectAudio));
    a << MetadataArguments(info, tracks, muxer, script != nullptr);
    if (s.timeOffset > 0)
        a << "-output_ts_offset" << QString::number(s.timeOffset, 'f', 6);
    a << TagArguments(s, muxer);
    a << ContainerArguments(muxer, s.format);
    a << "-f" << muxer << QStringLiteral("file:") + output;
    plan.ok = true;
    return plan;
}
