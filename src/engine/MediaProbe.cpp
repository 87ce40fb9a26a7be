#include "MediaProbe.h"

#include "AvsScript.h"
#include "ScriptRender.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <filesystem>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace {
struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using InputContext = std::unique_ptr<AVFormatContext, InputCloser>;

struct DictionaryFree {
    void operator()(AVDictionary* d) const { av_dict_free(&d); }
};

QString errorText(int code) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

struct Deadline {
    QElapsedTimer timer;
    qint64 limitMs = 0;
};

int interruptWhenLate(void* opaque) {
    const auto* deadline = static_cast<const Deadline*>(opaque);
    return deadline->timer.elapsed() > deadline->limitMs ? 1 : 0;
}

QString metadataValue(const AVDictionary* metadata, const char* key) {
    const AVDictionaryEntry* entry = av_dict_get(metadata, key, nullptr, 0);
    return entry ? QString::fromUtf8(entry->value) : QString();
}

// What the times of a picture's frames say about its rate: the average
// ({0, 1} when it does not vary) and the rate of the closest frames ({0, 1}
// when too few were read).
struct MeasuredRate {
    AVRational average{0, 1};
    AVRational fastest{0, 1};
};

// Matroska and WebM keep no frame count, so FFmpeg takes a clip's rate from
// its first frames, and a clip that changes its rate later reads as one of
// constant rate (25 fps for 3 s at 25 then 3 s at 30). The times of its
// frames tell: sorted (pictures come in decoding order), their steps differ
// by more than the container's rounding (a millisecond: 23.976 fps is stored
// as steps of 41 and 42 ms) when the rate varies.
//
// Packets are read over a span of the clip's time (bytes alone would cover a
// second of a clip of high rate, or less) and on to a key frame with a few
// dozen pictures read after it: pictures that reference later ones come in
// decoding order, so a read cut off in the middle of a group misses frames
// shown before its last packets, and the sorted times would end in a hole
// (a constant 25 fps clip then reads as one of 23.8). Only the frames shown
// up to that key frame count; all of them have been read.
MeasuredRate MeasureFrameTimes(AVFormatContext* input, const AVStream* video,
                               const ProbeLimits& limits, const Deadline& deadline) {
    // A frame shown before a key frame is stored at most this many pictures
    // after it (B-pyramids reorder a handful).
    constexpr size_t kReorderDepth = 32;
    constexpr size_t kMostFrames = 100000;
    std::vector<int64_t> times;
    std::vector<size_t> keys;  // positions in `times` of the key frames
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return {};
    const double unit = av_q2d(video->time_base);
    int64_t first = std::numeric_limits<int64_t>::max();
    int64_t last = std::numeric_limits<int64_t>::min();
    qint64 bytes = 0;
    // The last key frame with enough pictures read after it, or -1.
    const auto cut = [&]() -> qsizetype {
        for (auto k = keys.rbegin(); k != keys.rend(); ++k)
            if (times.size() - 1 - *k >= kReorderDepth)
                return qsizetype(*k);
        return -1;
    };
    bool ended = false;
    while (deadline.timer.elapsed() <= deadline.limitMs) {
        const int rc = av_read_frame(input, packet);
        if (rc < 0) {
            ended = rc == AVERROR_EOF;
            break;
        }
        if (packet->stream_index == video->index && packet->pts != AV_NOPTS_VALUE) {
            if (packet->flags & AV_PKT_FLAG_KEY)
                keys.push_back(times.size());
            times.push_back(packet->pts);
            first = std::min(first, packet->pts);
            last = std::max(last, packet->pts);
        }
        bytes += packet->size;
        av_packet_unref(packet);
        const bool enough = (times.size() > 1 && (last - first) * unit >= limits.measureSeconds) ||
                            bytes >= limits.measureBytes || times.size() >= kMostFrames;
        if (enough && cut() >= 0)
            break;
    }
    av_packet_free(&packet);
    // Read to the end: every frame is there. Cut short: the frames up to the
    // last whole group, or nothing to go by.
    if (!ended) {
        const qsizetype k = cut();
        if (k < 0)
            return {};
        const int64_t end = times[size_t(k)];
        times.erase(
            std::remove_if(times.begin(), times.end(), [end](int64_t t) { return t > end; }),
            times.end());
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    if (times.size() < 8)
        return {};

    MeasuredRate rate;
    // The fastest rate: the closest run of a few frames (one step alone is
    // off by the container's rounding).
    const size_t run = std::min<size_t>(8, times.size() - 1);
    int64_t closest = std::numeric_limits<int64_t>::max();
    for (size_t i = run; i < times.size(); ++i)
        closest = std::min(closest, times[i] - times[i - run]);
    av_reduce(&rate.fastest.num, &rate.fastest.den, int64_t(run) * video->time_base.den,
              closest * video->time_base.num, 1 << 30);

    // The rate the file declares (Matroska's default duration): steps of
    // one frame of it, and a few of several frames (frames left out of a
    // constant rate), are a constant rate.
    const AVRational declared = video->avg_frame_rate;
    if (declared.num > 0 && declared.den > 0 && unit > 0) {
        const double frame = 1.0 / (av_q2d(declared) * unit);  // ticks per frame
        size_t single = 0;
        bool onTheRate = true;
        for (size_t i = 1; i < times.size() && onTheRate; ++i) {
            const double step = double(times[i] - times[i - 1]);
            const double frames = std::round(step / frame);
            onTheRate = frames >= 1 && std::abs(step - frames * frame) <= 1.0 + 0.002 * step;
            if (frames == 1)
                ++single;
        }
        if (onTheRate && single * 10 >= (times.size() - 1) * 9)
            return rate;
    }
    int64_t shortest = std::numeric_limits<int64_t>::max(), longest = 0;
    for (size_t i = 1; i < times.size(); ++i) {
        const int64_t step = times[i] - times[i - 1];
        shortest = std::min(shortest, step);
        longest = std::max(longest, step);
    }
    // A tick of rounding either way, and a step a twentieth longer at least.
    if (longest - shortest <= 2 || longest * 20 <= shortest * 21)
        return rate;
    const int64_t span = times.back() - times.front();
    av_reduce(&rate.average.num, &rate.average.den,
              int64_t(times.size() - 1) * video->time_base.den, span * video->time_base.num,
              1 << 30);
    return rate;
}

// Whether the header alone gave the length and, for every audio and video
// stream, the codec and its basic numbers.
bool headerTellsAll(const AVFormatContext* input) {
    if ((input->ctx_flags & AVFMTCTX_NOHEADER) || input->nb_streams == 0)
        return false;
    bool anyDuration = input->duration != AV_NOPTS_VALUE && input->duration > 0;
    bool anyMedia = false;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* st = input->streams[i];
        const AVCodecParameters* par = st->codecpar;
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
            anyDuration = true;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            if (st->disposition & AV_DISPOSITION_ATTACHED_PIC)
                continue;
            anyMedia = true;
            const AVRational rate =
                st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
            if (par->codec_id == AV_CODEC_ID_NONE || par->width <= 0 || par->height <= 0 ||
                rate.num <= 0 || rate.den <= 0)
                return false;
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            anyMedia = true;
            if (par->codec_id == AV_CODEC_ID_NONE || par->sample_rate <= 0 ||
                par->ch_layout.nb_channels <= 0)
                return false;
        }
    }
    return anyMedia && anyDuration;
}

MediaTrack describeTrack(const AVStream* st) {
    const AVCodecParameters* par = st->codecpar;
    MediaTrack t;
    t.stream = st->index;
    t.codec = QString::fromUtf8(avcodec_get_name(par->codec_id));
    t.language = metadataValue(st->metadata, "language");
    if (t.language == QLatin1String("und"))
        t.language.clear();
    t.title = metadataValue(st->metadata, "title");
    t.isDefault = st->disposition & AV_DISPOSITION_DEFAULT;
    t.forced = st->disposition & AV_DISPOSITION_FORCED;
    if (const AVCodecDescriptor* d = avcodec_descriptor_get(par->codec_id))
        t.bitmap = d->props & AV_CODEC_PROP_BITMAP_SUB;
    t.sampleRate = par->sample_rate;
    t.channels = par->ch_layout.nb_channels;
    t.bitrate = par->bit_rate;
    return t;
}

bool isRegularFile(const QString& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(
        std::filesystem::path(QFile::encodeName(path).toStdString()), ec);
}
}  // namespace

QString MediaTrack::describe() const {
    QStringList words;
    if (!language.isEmpty())
        words << language;
    if (!title.isEmpty())
        words << QLatin1Char('"') + title + QLatin1Char('"');
    if (words.isEmpty())
        words << QStringLiteral("#%1").arg(stream);
    return words.join(QLatin1Char(' '));
}

int ProbeMediaFile(const QString& path, MediaInfo& info, QString* error,
                   const ProbeLimits& limits) {
    info = MediaInfo{};
    auto fail = [error](int code, const QString& text) {
        if (error)
            *error = text;
        return code;
    };
    if (path.isEmpty() || !isRegularFile(path))
        return fail(AVERROR(ENOENT), QStringLiteral("Not a regular file: ") + path);
    if (IsAvsScriptPath(path)) {
        const ScriptGraph script = RenderAvsScript(path);
        if (!script.ok)
            return fail(AVERROR_INVALIDDATA, script.error);
        info = script.info;
        return 0;
    }

    Deadline deadline;
    deadline.limitMs = limits.timeLimitMs;
    deadline.timer.start();

    AVFormatContext* raw = avformat_alloc_context();
    if (!raw)
        return fail(AVERROR(ENOMEM), errorText(AVERROR(ENOMEM)));
    raw->interrupt_callback.callback = interruptWhenLate;
    raw->interrupt_callback.opaque = &deadline;

    AVDictionary* options = nullptr;
    av_dict_set_int(&options, "probesize", limits.probeSizeBytes, 0);
    av_dict_set_int(&options, "analyzeduration", limits.analyzeMicroseconds, 0);
    // The "file:" prefix makes FFmpeg read the name as a plain path, never as
    // another protocol or an option.
    const QByteArray url = "file:" + QFile::encodeName(path);
    int rc = avformat_open_input(&raw, url.constData(), nullptr, &options);
    std::unique_ptr<AVDictionary, DictionaryFree> leftOver(options);
    if (rc < 0)  // avformat_open_input frees the context on failure
        return fail(rc, errorText(rc));
    InputContext input(raw);

    // Most containers describe their streams fully in the header; only when
    // something is missing are packets read and decoded to find it.
    if (!headerTellsAll(input.get())) {
        // One decoding thread per stream: thread pools cost more than the few
        // frames looked at.
        std::vector<AVDictionary*> streamOptions(input->nb_streams, nullptr);
        for (auto& o : streamOptions) av_dict_set(&o, "threads", "1", 0);
        rc = avformat_find_stream_info(input.get(), streamOptions.data());
        for (auto& o : streamOptions) av_dict_free(&o);
        if (rc < 0)
            return fail(rc, errorText(rc));
    }
    if (deadline.timer.elapsed() > deadline.limitMs)
        return fail(AVERROR_EXIT, QStringLiteral("Probing took too long"));

    info.formatName = QString::fromUtf8(input->iformat->name);
    if (input->duration != AV_NOPTS_VALUE && input->duration > 0)
        info.durationSeconds = double(input->duration) / AV_TIME_BASE;

    const AVStream* video = nullptr;
    const AVStream* audio = nullptr;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* st = input->streams[i];
        const AVCodecParameters* par = st->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_ATTACHMENT) {
            info.attachments << st->index;
            continue;
        }
        if (par->codec_type == AVMEDIA_TYPE_DATA) {
            info.dataTracks << describeTrack(st);
            continue;
        }
        if (par->codec_id == AV_CODEC_ID_NONE)
            continue;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO &&
            (st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            info.covers << describeTrack(st);
        } else if (par->codec_type == AVMEDIA_TYPE_VIDEO && !video &&
                   !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            video = st;
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            info.audioTracks << describeTrack(st);
            // The track players start with: the first marked as the default.
            if (!audio || ((st->disposition & AV_DISPOSITION_DEFAULT) &&
                           !(audio->disposition & AV_DISPOSITION_DEFAULT)))
                audio = st;
        } else if (par->codec_type == AVMEDIA_TYPE_SUBTITLE) {
            info.subtitleTracks << describeTrack(st);
        }
    }
    info.chapters = int(input->nb_chapters);
    if (!video && !audio)
        return fail(AVERROR_STREAM_NOT_FOUND, QStringLiteral("No audio or video stream"));

    double streamDuration = 0;
    auto noteDuration = [&streamDuration](const AVStream* st) {
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
            streamDuration = std::max(streamDuration, st->duration * av_q2d(st->time_base));
    };
    if (video) {
        const AVCodecParameters* par = video->codecpar;
        info.hasVideo = true;
        info.videoStream = video->index;
        info.videoCodec = QString::fromUtf8(avcodec_get_name(par->codec_id));
        info.width = par->width;
        info.height = par->height;
        AVRational sar = video->sample_aspect_ratio.num > 0 ? video->sample_aspect_ratio
                                                            : par->sample_aspect_ratio;
        if (sar.num > 0 && sar.den > 0) {
            info.sarNum = sar.num;
            info.sarDen = sar.den;
        }
        AVRational rate = video->avg_frame_rate;
        if (rate.num <= 0 || rate.den <= 0)
            rate = video->r_frame_rate;
        if (rate.num > 0 && rate.den > 0) {
            info.fpsNum = rate.num;
            info.fpsDen = rate.den;
        }
        if (video->r_frame_rate.num > 0 && video->r_frame_rate.den > 0) {
            info.baseFpsNum = video->r_frame_rate.num;
            info.baseFpsDen = video->r_frame_rate.den;
        }
        if (video->time_base.num > 0 && video->time_base.den > 0) {
            info.timeBaseNum = video->time_base.num;
            info.timeBaseDen = video->time_base.den;
        }
        info.interlaced = par->field_order == AV_FIELD_TT || par->field_order == AV_FIELD_BB ||
                          par->field_order == AV_FIELD_TB || par->field_order == AV_FIELD_BT;
        size_t matrixSize = 0;
        if (const uint8_t* matrix =
                av_stream_get_side_data(video, AV_PKT_DATA_DISPLAYMATRIX, &matrixSize);
            matrix && matrixSize >= 9 * sizeof(int32_t)) {
            // FFmpeg gives the angle counter-clockwise.
            const double angle = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
            if (std::isfinite(angle))
                info.rotation = ((int(std::lround(-angle / 90.0)) % 4 + 4) % 4) * 90;
        }
        info.videoBitrate = par->bit_rate;
        if (video->duration != AV_NOPTS_VALUE && video->duration > 0)
            info.videoDurationSeconds = video->duration * av_q2d(video->time_base);
        noteDuration(video);
    }
    if (audio) {
        const AVCodecParameters* par = audio->codecpar;
        info.hasAudio = true;
        info.audioStream = audio->index;
        info.audioCodec = QString::fromUtf8(avcodec_get_name(par->codec_id));
        info.sampleRate = par->sample_rate;
        info.channels = par->ch_layout.nb_channels;
        info.audioBitrate = par->bit_rate;
        noteDuration(audio);
    }
    if (info.durationSeconds <= 0)
        info.durationSeconds = streamDuration;
    if (info.hasVideo && info.videoDurationSeconds <= 0)
        info.videoDurationSeconds = info.durationSeconds;
    // Containers that give only a total rate: what the audio does not use is
    // the video's.
    qint64 totalBitrate = input->bit_rate;
    if (totalBitrate <= 0 && info.durationSeconds > 0 && input->pb) {
        const int64_t size = avio_size(input->pb);
        if (size > 0)
            totalBitrate = qint64(size * 8 / info.durationSeconds);
    }
    if (info.hasVideo && info.videoBitrate <= 0 && totalBitrate > 0)
        info.videoBitrate = std::max<qint64>(0, totalBitrate - info.audioBitrate);

    info.title = metadataValue(input->metadata, "title");
    info.artist = metadataValue(input->metadata, "artist");
    if (info.artist.isEmpty())
        info.artist = metadataValue(input->metadata, "author");
    info.comment = metadataValue(input->metadata, "comment");
    info.creationTime = metadataValue(input->metadata, "creation_time");
    info.date = metadataValue(input->metadata, "date");
    info.location = metadataValue(input->metadata, "location");
    if (info.location.isEmpty())
        info.location = metadataValue(input->metadata, "com.apple.quicktime.location.ISO6709");
    // Ogg keeps its comments with the stream.
    if (info.title.isEmpty() && audio) {
        info.title = metadataValue(audio->metadata, "title");
        if (info.artist.isEmpty())
            info.artist = metadataValue(audio->metadata, "artist");
        if (info.comment.isEmpty())
            info.comment = metadataValue(audio->metadata, "comment");
    }
    return 0;
}

void MeasureVariableRate(const QString& path, MediaInfo& info, const ProbeLimits& limits) {
    const bool matroska = info.formatName.startsWith(QLatin1String("matroska"));
    if (!info.hasVideo || info.fastestFpsNum > 0 || (!matroska && !info.variableRate()) ||
        !isRegularFile(path))
        return;
    Deadline deadline;
    deadline.limitMs = limits.timeLimitMs;
    deadline.timer.start();
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw)
        return;
    raw->interrupt_callback.callback = interruptWhenLate;
    raw->interrupt_callback.opaque = &deadline;
    const QByteArray url = "file:" + QFile::encodeName(path);
    if (avformat_open_input(&raw, url.constData(), nullptr, nullptr) < 0)
        return;
    InputContext input(raw);
    if (info.videoStream < 0 || unsigned(info.videoStream) >= input->nb_streams)
        return;
    // Only the picture's packets are wanted.
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (int(i) != info.videoStream)
            input->streams[i]->discard = AVDISCARD_ALL;
    const MeasuredRate measured =
        MeasureFrameTimes(input.get(), input->streams[info.videoStream], limits, deadline);
    if (measured.fastest.num > 0) {
        info.fastestFpsNum = measured.fastest.num;
        info.fastestFpsDen = measured.fastest.den;
    }
    // Other containers know their average (from their frame count).
    if (matroska && measured.average.num > 0) {
        info.fpsNum = measured.average.num;
        info.fpsDen = measured.average.den;
    }
}

QByteArray ReadCoverPicture(const QString& path, int stream, qint64 maxBytes) {
    if (stream < 0 || !isRegularFile(path))
        return {};
    Deadline deadline;
    deadline.limitMs = 5000;
    deadline.timer.start();
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw)
        return {};
    raw->interrupt_callback.callback = interruptWhenLate;
    raw->interrupt_callback.opaque = &deadline;
    const QByteArray url = "file:" + QFile::encodeName(path);
    if (avformat_open_input(&raw, url.constData(), nullptr, nullptr) < 0)
        return {};
    InputContext input(raw);
    if (unsigned(stream) >= input->nb_streams)
        return {};
    const AVStream* st = input->streams[stream];
    if (!(st->disposition & AV_DISPOSITION_ATTACHED_PIC) || st->attached_pic.size <= 0 ||
        st->attached_pic.size > maxBytes)
        return {};
    return QByteArray(reinterpret_cast<const char*>(st->attached_pic.data), st->attached_pic.size);
}

namespace {
// Reads every packet of `path` and answers, for each stream, the earliest
// time shown and the end of its last packet (seconds); false when the end
// was not reached within the time limit.
struct StreamSpan {
    int kind = AVMEDIA_TYPE_UNKNOWN;
    double first = -1;
    double end = 0;
};
bool ScanStreams(const QString& path, int timeLimitMs, std::vector<StreamSpan>& spans) {
    if (!isRegularFile(path))
        return false;
    Deadline deadline;
    deadline.limitMs = timeLimitMs;
    deadline.timer.start();
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw)
        return false;
    raw->interrupt_callback.callback = interruptWhenLate;
    raw->interrupt_callback.opaque = &deadline;
    const QByteArray url = "file:" + QFile::encodeName(path);
    if (avformat_open_input(&raw, url.constData(), nullptr, nullptr) < 0)
        return false;
    InputContext input(raw);
    spans.assign(input->nb_streams, StreamSpan{});
    for (unsigned i = 0; i < input->nb_streams; ++i)
        spans[i].kind = input->streams[i]->codecpar->codec_type;
    AVPacket* packet = av_packet_alloc();
    int rc = packet ? 0 : AVERROR(ENOMEM);
    while (packet && (rc = av_read_frame(input.get(), packet)) >= 0) {
        const unsigned index = unsigned(packet->stream_index);
        if (index >= spans.size() && index < input->nb_streams)
            spans.resize(index + 1);  // a stream found while reading
        // The decoding time where there is one: a program stream gives the
        // presentation time of some packets only.
        const int64_t time = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        if (index < spans.size() && time != AV_NOPTS_VALUE) {
            const double unit = av_q2d(input->streams[index]->time_base);
            const double start = time * unit;
            StreamSpan& span = spans[index];
            if (span.kind == AVMEDIA_TYPE_UNKNOWN)
                span.kind = input->streams[index]->codecpar->codec_type;
            if (span.first < 0 || start < span.first)
                span.first = start;
            span.end = std::max(span.end, start + packet->duration * unit);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // Cut short (time limit, read error): no length rather than a wrong one.
    return rc == AVERROR_EOF;
}
}  // namespace

double ScanMediaDuration(const QString& path, int timeLimitMs) {
    std::vector<StreamSpan> spans;
    if (!ScanStreams(path, timeLimitMs, spans))
        return 0;
    double end = 0;
    for (const StreamSpan& span : spans)
        if (span.first >= 0)
            end = std::max(end, span.end - span.first);
    return end;
}

double ScanPictureSeconds(const QString& path, int timeLimitMs) {
    std::vector<StreamSpan> spans;
    if (!ScanStreams(path, timeLimitMs, spans))
        return 0;
    for (const StreamSpan& span : spans)
        if (span.kind == AVMEDIA_TYPE_VIDEO && span.first >= 0)
            return std::max(0.0, span.end - span.first);
    return 0;
}

qint64 ProbeMediaLengthMs(const QString& path) {
    MediaInfo info;
    if (path.isEmpty() || ProbeMediaFile(path, info) != 0 || (!info.hasVideo && !info.hasAudio))
        return -1;
    return info.durationSeconds > 0
               ? static_cast<qint64>(std::llround(info.durationSeconds * 1000.0))
               : 0;
}

void SilenceMediaLibraryLog() {
    av_log_set_level(AV_LOG_QUIET);
}
