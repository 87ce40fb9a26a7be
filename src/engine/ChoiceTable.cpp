#include "ChoiceTable.h"

#include <QHash>

#include <algorithm>

namespace ChoiceTable {
namespace {
QStringList words(const char* text) {
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Video encoders that AVI, ASF/WMV and MOV files can all carry.
const char* const kAnyVideo =
    "mpeg4 libxvid mpeg1video mpeg2video h263 h263p svq1 flv msmpeg4v2 msmpeg4 wmv1 wmv2 "
    "libtheora snow libx264";
// Audio encoders with a RIFF tag (AVI, WAV, ASF); Vorbis is left out, as no
// common player reads it there.
const char* const kRiffAudio =
    "pcm_alaw pcm_mulaw ac3 mp2 libmp3lame aac wmav1 wmav2 pcm_s16le pcm_u8";
// Matroska holds nearly every codec; these are the ones players read there.
const char* const kMatroskaVideo =
    "libx264 libx265 libvpx-vp9 libsvtav1 mpeg4 libxvid mpeg1video mpeg2video msmpeg4v2 "
    "msmpeg4 wmv1 wmv2 libtheora";
const char* const kMatroskaAudio =
    "libopus flac aac libmp3lame ac3 mp2 libvorbis wmav1 wmav2 pcm_s16le pcm_s16be pcm_u8";
const QList<int> kFlashRates{44100, 22050, 11025};

// The entry of `list` named `text`, found by a table of the names made once;
// the first entry for a text that names none.
template <typename T>
const T& named(const QList<T>& list, const QString& text) {
    static const QHash<QString, qsizetype> byName = [&list] {
        QHash<QString, qsizetype> names;
        for (qsizetype i = 0; i < list.size(); ++i)
            if (!names.contains(list.at(i).text))
                names.insert(list.at(i).text, i);
        return names;
    }();
    return list.at(byName.value(text, 0));
}
}  // namespace

const QList<FormatChoice>& Formats() {
    static const QList<FormatChoice> table{
        {"AVI - Audio-Video Interleave", "avi", "avi", "mpeg4", "libmp3lame", words(kAnyVideo),
         words(kRiffAudio)},
        // MPEG program stream: only MPEG video; LPCM only at the DVD rates.
        {"MPEG - Moving Picture Experts Group",
         "mpeg",
         "mpg",
         "mpeg2video",
         "mp2",
         words("mpeg1video mpeg2video"),
         words("mp2 libmp3lame ac3 pcm_s16be"),
         {48000, 44100, 32000},
         words("mp2 libmp3lame")},
        {"WMV - Windows Media Video", "asf", "wmv", "wmv2", "wmav2", words(kAnyVideo),
         words(kRiffAudio)},
        {"MOV - Apple Quicktime Movie", "mov", "mov", "libx264", "aac",
         words(kAnyVideo) << QStringLiteral("libx265"),
         // Windows Media Audio has a QuickTime tag, but its packets cannot be
         // decoded there.
         words("pcm_alaw pcm_mulaw ac3 mp2 libmp3lame aac libvorbis pcm_s8 pcm_s16be pcm_s16le "
               "pcm_u8")},
        // Flash accepts MP3 and PCM only at 44.1, 22.05 and 11.025 kHz.
        {"FLV - Flash Video", "flv", "flv", "flv", "libmp3lame", words("flv libx264"),
         words("libmp3lame aac pcm_s16le pcm_u8"), kFlashRates, words("aac")},
        {"SWF - Shockwave Flash Multimedia", "swf", "swf", "flv", "libmp3lame", words("flv"),
         words("libmp3lame"), kFlashRates},
        {"MP4 - MPEG4 Container", "mp4", "mp4", "libx264", "aac",
         words("libx264 libx265 libvpx-vp9 libsvtav1 mpeg4 libxvid mpeg1video mpeg2video"),
         words("aac libmp3lame ac3 mp2 libopus")},
        {"ASF - Advanced Systems Format", "asf", "asf", "wmv2", "wmav2", words(kAnyVideo),
         words(kRiffAudio)},
        // Mobile formats: H.263 in its fixed sizes for 3GP, MPEG-4 for 3GP2.
        {"3GP - 3rd Generation Portables", "3gp", "3gp", "h263", "aac",
         words("h263 mpeg4 libxvid libx264"), words("aac")},
        {"3GP2 - 3rd Generation Portables", "3g2", "3g2", "mpeg4", "aac",
         words("h263 mpeg4 libxvid libx264"), words("aac")},
        {"OGM - Ogg Vorbis Video Streaming", "ogg", "ogm", "libtheora", "libvorbis",
         words("libtheora"), words("libvorbis")},
        {"MP3 - MPEG-1 Audio Layer 3", "mp3", "mp3", kNone, "libmp3lame", {}, words("libmp3lame")},
        // WAV has a tag for AAC, but neither ffmpeg nor the players decode it
        // there.
        {"WAV - Waveform Audio Format",
         "wav",
         "wav",
         kNone,
         "pcm_s16le",
         {},
         words("pcm_alaw pcm_mulaw ac3 mp2 libmp3lame wmav1 wmav2 pcm_s16le pcm_u8")},
        {"OGG - Ogg Vorbis Audio Streaming",
         "ogg",
         "ogg",
         kNone,
         "libvorbis",
         {},
         words("libvorbis libopus flac")},
        {"AAC - Advanced Audio Coding", "adts", "aac", kNone, "aac", {}, words("aac")},
        {"AC3 - Dolby Digital", "ac3", "ac3", kNone, "ac3", {}, words("ac3")},
        {"MP2 - MPEG-1 Audio Layer II", "mp2", "mp2", kNone, "mp2", {}, words("mp2")},
        {"WMA - Windows Media Audio", "asf", "wma", kNone, "wmav2", {}, words(kRiffAudio)},
        // Today's containers, after the older ones so that every choice
        // number keeps its meaning.
        {"MKV - Matroska Video", "matroska", "mkv", "libx264", "aac", words(kMatroskaVideo),
         words(kMatroskaAudio)},
        {"WEBM - WebM Video", "webm", "webm", "libvpx-vp9", "libopus",
         words("libvpx-vp9 libsvtav1"), words("libopus libvorbis")},
        {"M4A - MPEG-4 Audio", "ipod", "m4a", kNone, "aac", {}, words("aac")},
        {"FLAC - Free Lossless Audio Codec", "flac", "flac", kNone, "flac", {}, words("flac")},
        {"OPUS - Opus Audio", "opus", "opus", kNone, "libopus", {}, words("libopus")},
    };
    return table;
}

const QList<VideoCodecChoice>& VideoCodecs() {
    static const QList<VideoCodecChoice> table{
        {"As Default", kDefault},
        {"Empty", kNone},
        {"Same Video Codec", kCopy},
        {"DivX Codec", "mpeg4", "DX50"},
        {"XviD MPEG4 Codec", "libxvid", "XVID"},
        {"MPEG-1 (VCD)", "mpeg1video"},
        {"MPEG-2 (DVD)", "mpeg2video"},
        {"H.263 Profile 0", "h263"},
        // Profile 3: advanced intra coding, deblocking, alternative inter VLC
        // and slice structure.
        {"H.263+ Profile 3", "h263p", {}, words("-flags +aic+loop -aiv 1 -structured_slices 1")},
        {"Sorenson Video 1", "svq1"},
        {"Flash Video", "flv"},
        // Without B-frames the MPEG-4 encoder stays within the Simple Profile.
        {"MPEG-4 Simple Profile", "mpeg4", {}, words("-bf 0")},
        {"OGG Theora", "libtheora"},
        // FFmpeg has no encoder for version 1; version 2 is its direct
        // successor and plays wherever version 1 does.
        {"Microsoft MPEG-4 v1", "msmpeg4v2"},
        {"Microsoft MPEG-4 v2", "msmpeg4v2"},
        {"Windows Media Video v1", "wmv1"},
        {"Windows Media Video v2", "wmv2"},
        {"Snow", "snow"},
        // Today's codecs: x264 and x265 by constant rate factor at their
        // medium preset, VP9 and AV1 by constant quality.
        {"H.264 (x264)", "libx264", {}, words("-preset medium")},
        {"H.265 (x265)", "libx265", {}, words("-preset medium -x265-params log-level=error")},
        {"VP9", "libvpx-vp9", {}, words("-deadline good -cpu-used 4 -row-mt 1")},
        {"AV1", "libsvtav1", {}, words("-preset 8")},
    };
    return table;
}

const QList<ResolutionChoice>& Resolutions() {
    static const QList<ResolutionChoice> table{
        {"As Default"},
        {"Same Video Resolution"},
        {"128x96  - Sub-Quarter CIF (Mobile)", 128, 96},
        {"176x144 - Quarter CIF (Mobile)", 176, 144},
        {"176x144 - letterbox 176x132 (Mobile)", 176, 144, 176, 132},
        {"240x104 - Cinema 2.35:1 (Mobile)", 240, 104},
        {"240x136 - WideScreen 16:9 (Mobile)", 240, 136},
        {"240x160 - FullScreen 4:3 (Mobile/PC)", 240, 160},
        {"320x136 - Cinema 2.35:1 (Mobile)", 320, 136},
        {"320x180 - WideScreen 16:9 (Mobile)", 320, 180},
        {"320x240 - FullScreen 4:3 (Mobile/PC)", 320, 240},
        {"352x288 - Common Intermediate Format", 352, 288},
        {"352x288 - Letterbox 352x262", 352, 288, 352, 262},
        {"480x272 - WideScreen 16:9 (iPhone/PSP 3.3)", 480, 272},
        {"432x320 - FullScreen 4:3 (iPhone/PSP 3.3)", 432, 320},
        {"640x480 - FullScreen (PC)", 640, 480},
        {"704x576 - Quad CIF (VCD)", 704, 576},
        {"704x576 - Letterbox 704x528 (VCD)", 704, 576, 704, 528},
        {"720x340 - Cinema 2.35:1 (SVCD/DVD)", 720, 340},
        {"720x480  - WideScreen 16:9 (DVD)", 720, 480},
        {"1280x720", 1280, 720},
        {"1920x1080", 1920, 1080},
        {"3840x2160", 3840, 2160},
    };
    return table;
}

const QList<VideoRateChoice>& VideoRates() {
    auto fixed = [](const char* text, int kbps) {
        VideoRateChoice c;
        c.text = QString::fromLatin1(text);
        c.bitrate = kbps;
        return c;
    };
    auto averageMax = [](const char* text, int average, int maximum, int buffer) {
        VideoRateChoice c;
        c.text = QString::fromLatin1(text);
        c.bitrate = average;
        c.maxRate = maximum;
        c.bufferSize = buffer;
        return c;
    };
    auto quality = [](const char* text, int qMin, int qMax) {
        VideoRateChoice c;
        c.text = QString::fromLatin1(text);
        c.qMin = qMin;
        c.qMax = qMax;
        return c;
    };
    static const QList<VideoRateChoice> table{
        VideoRateChoice{"As Default"},
        VideoRateChoice{"Same Video Rate", -1, -1, -1, -1, -1, -1, true},
        fixed("300 kbps", 300),
        fixed("400 kbps", 400),
        fixed("700 kbps", 700),
        fixed("1500 kbps", 1500),
        fixed("3000 kbps", 3000),
        averageMax("Avg/Max 200/400 kbps (Mobile)", 200, 400, 400),
        averageMax("Avg/Max 300/600 kbps (240x180 Mobile)", 300, 600, 600),
        averageMax("Avg/Max 400/800 kbps (320x240 Mobile)", 400, 800, 800),
        averageMax("Avg/Max 600/1200 kbps (480x360 Mobile)", 600, 1200, 1200),
        // A VCD player's video buffer holds 40 KiB (327,680 bits, kept to
        // 20 units of 16 kbit as MPEG-1 writes it): a larger one lets the
        // stream's clock run up to a second behind its pictures.
        averageMax("Avg/Max 700/1400 kbps (VCD Compliant)", 700, 1400, 327),
        // 1835 kbit is the video buffer of SVCD and DVD players.
        averageMax("Avg/Max 900/1800 kbps (SVCD/DVD Compliant)", 900, 1800, 1835),
        averageMax("Avg/Max 1200/2400 kbps (DVD Compliant)", 1200, 2400, 1835),
        averageMax("Avg/Max 1500/3000 kbps (HDTV Compliant)", 1500, 3000, 3000),
        averageMax("Avg/Max 3000/6000 kbps (HDTV Compliant)", 3000, 6000, 6000),
        quality("Insane Quality", 1, 2),
        quality("Medium Quality", 3, 8),
        quality("High Quality", 2, 4),
    };
    return table;
}

const QList<AspectChoice>& Aspects() {
    static const QList<AspectChoice> table{
        {"As Default"}, {"1:1", "1:1"},   {"3:2", "3:2"},   {"4:3", "4:3"},
        {"5:4", "5:4"}, {"11:9", "11:9"}, {"12:5", "12:5"}, {"16:9", "16:9"},
    };
    return table;
}

const QList<FrameRateChoice>& FrameRates() {
    // The "(MP4)" entries give the same rates; the MP4 muxer then writes a
    // time scale that fits them.
    static const QList<FrameRateChoice> table{
        {"As Default"},
        {"Manual", 0, 1, true},
        {"15 fps Mobile", 15, 1},
        {"15 fps Mobile (MP4)", 15, 1},
        {"24 fps NTSC TV", 24, 1},
        {"24 fps NTSC TV (MP4)", 24, 1},
        {"25 fps PAL", 25, 1},
        {"25 fps PAL (MP4)", 25, 1},
        {"29.97 fps (NTSC TV)", 30000, 1001},
        // Keeps every frame of the source: no rate conversion at all.
        {"High Quality MP4"},
        {"50 fps", 50, 1},
        {"60 fps", 60, 1},
    };
    return table;
}

const QList<AudioCodecChoice>& AudioCodecs() {
    static const QList<AudioCodecChoice> table{
        {"As Default", kDefault},
        {"Empty", kNone},
        {"Same Audio Codec", kCopy},
        {"PCM A law format", "pcm_alaw"},
        {"PCM mu law format", "pcm_mulaw"},
        {"AC3 (Dolby)", "ac3"},
        {"MP2", "mp2"},
        {"MP3 (LAME)", "libmp3lame"},
        {"MP4-AAC", "aac"},
        {"Windows Media Audio v1", "wmav1"},
        {"Windows Media Audio v2", "wmav2"},
        {"OGG Vorbis", "libvorbis"},
        {"pcm signed 8 bit format", "pcm_s8"},
        {"pcm signed 16 bit big endian format", "pcm_s16be"},
        {"pcm signed 16 bit little endian format", "pcm_s16le"},
        {"pcm unsigned 8 bit format", "pcm_u8"},
        {"pcm unsigned 16 bit big endian format", "pcm_u16be"},
        {"pcm unsigned 16 bit little endian format", "pcm_u16le"},
        {"Opus", "libopus"},
        {"FLAC", "flac"},
    };
    return table;
}

const QList<AudioRateChoice>& AudioRates() {
    static const QList<AudioRateChoice> table{
        {"As Default"},     {"64 kbps", 64},    {"96 kbps", 96},    {"128 kbps", 128},
        {"160 kbps", 160},  {"192 kbps", 192},  {"240 kbps", 240},  {"288  kbps", 288},
        {"336  kbps", 336}, {"384  kbps", 384}, {"432  kbps", 432}, {"480 kbps", 480},
        {"528 kbps", 528},
    };
    return table;
}

const QList<SampleRateChoice>& SampleRates() {
    static const QList<SampleRateChoice> table{
        {"As Default"},          {"8.000 KHz", 8000},
        {"11.025 KHz", 11025},   {"22.05 KHz (Radio/Voice)", 22050},
        {"24 KHz (PSP)", 24000}, {"44.1 KHz (CD)", 44100},
        {"48 KHz (DVD)", 48000},
    };
    return table;
}

const QStringList& ChannelChoices() {
    static const QStringList table{"As Default", "Mono", "Stereo"};
    return table;
}

const FormatChoice& FormatNamed(const QString& text) {
    return named(Formats(), text);
}
const VideoCodecChoice& VideoCodecNamed(const QString& text) {
    return named(VideoCodecs(), text);
}
const ResolutionChoice& ResolutionNamed(const QString& text) {
    return named(Resolutions(), text);
}
const VideoRateChoice& VideoRateNamed(const QString& text) {
    return named(VideoRates(), text);
}
const AspectChoice& AspectNamed(const QString& text) {
    return named(Aspects(), text);
}
const FrameRateChoice& FrameRateNamed(const QString& text) {
    return named(FrameRates(), text);
}
const AudioCodecChoice& AudioCodecNamed(const QString& text) {
    return named(AudioCodecs(), text);
}
const AudioRateChoice& AudioRateNamed(const QString& text) {
    return named(AudioRates(), text);
}
const SampleRateChoice& SampleRateNamed(const QString& text) {
    return named(SampleRates(), text);
}
int ChannelsNamed(const QString& text) {
    return std::max<int>(0, static_cast<int>(ChannelChoices().indexOf(text)));
}

bool UsesMpegQuantiser(const QString& encoder) {
    static const QStringList mpegScale = words(
        "mpeg4 libxvid mpeg1video mpeg2video h263 h263p svq1 flv msmpeg4v2 msmpeg4 wmv1 "
        "wmv2 snow");
    return mpegScale.contains(encoder);
}

QList<QSize> FixedFrameSizes(const QString& encoder) {
    if (encoder == QLatin1String("h263"))
        return {{128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}};
    return {};
}

int FrameSizeMultiple(const QString& encoder) {
    // H.263+ and Sorenson Video code whole 4x4 blocks; the rest need even
    // sizes for their 4:2:0 pictures.
    if (encoder == QLatin1String("h263p") || encoder == QLatin1String("svq1"))
        return 4;
    return 2;
}

QSize MaxFrameSize(const QString& encoder) {
    // H.263+ stops at 2048x1152; Sorenson Video breaks down above about 3K.
    if (encoder == QLatin1String("h263p") || encoder == QLatin1String("svq1"))
        return {2048, 1152};
    // MPEG-2's high level: 1920 samples a line, 1152 lines.
    if (encoder == QLatin1String("mpeg2video"))
        return {1920, 1152};
    return {};
}

QList<QPair<int, int>> FixedFrameRates(const QString& encoder) {
    // The eight rates of the MPEG-1/2 standards (FFmpeg's own list also holds
    // unofficial ones that its encoder then refuses).
    if (encoder == QLatin1String("mpeg1video") || encoder == QLatin1String("mpeg2video"))
        return {{24000, 1001}, {24, 1}, {25, 1},       {30000, 1001},
                {30, 1},       {50, 1}, {60000, 1001}, {60, 1}};
    return {};
}

QList<int> FixedAudioBitrates(const QString& encoder, int sampleRate) {
    if (encoder != QLatin1String("mp2"))
        return {};
    if (sampleRate > 0 && sampleRate < 32000)  // MPEG-2 low sample rates
        return {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    return {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
}

bool PlaysOnlyIn420(const QString& encoder) {
    static const QStringList list = words("libx264 libx265 libvpx-vp9 libsvtav1");
    return list.contains(encoder);
}

QStringList ConstantQuality(const QString& encoder, int h264RateFactor) {
    const auto factor = [h264RateFactor](int offset, int top) {
        return QString::number(std::clamp(h264RateFactor + offset, 0, top));
    };
    if (encoder == QLatin1String("libx264"))
        return {QStringLiteral("-crf"), factor(0, 51)};
    // x265's rate factor gives pictures like x264's a few steps higher.
    if (encoder == QLatin1String("libx265"))
        return {QStringLiteral("-crf"), factor(3, 51)};
    // VP9 and AV1 count 0 to 63; without a target bit rate VP9's rate factor
    // is a constant quality.
    if (encoder == QLatin1String("libvpx-vp9"))
        return {QStringLiteral("-crf"), factor(4, 63), QStringLiteral("-b:v"), QStringLiteral("0")};
    if (encoder == QLatin1String("libsvtav1"))
        return {QStringLiteral("-crf"), factor(6, 63)};
    return {};
}

int DefaultAudioBitrate(const QString& encoder) {
    return encoder == QLatin1String("libopus") ? 128 : -1;
}

bool IsLossless(const QString& encoder) {
    return encoder == QLatin1String("flac") || encoder.startsWith(QLatin1String("pcm_"));
}

namespace {
bool isQuickTimeFamily(const QString& muxer) {
    static const QStringList family = words("mov mp4 3gp 3g2 ipod");
    return family.contains(muxer);
}
}  // namespace

bool HoldsManyAudioTracks(const QString& muxer) {
    // Ogg here is the OGM video format: the audio-only formats take one.
    static const QStringList many = words("mov mp4 matroska webm ogg");
    return many.contains(muxer);
}

QString TextSubtitleEncoder(const QString& muxer) {
    if (isQuickTimeFamily(muxer))
        return QStringLiteral("mov_text");
    if (muxer == QLatin1String("matroska"))
        return QStringLiteral("srt");
    if (muxer == QLatin1String("webm"))
        return QStringLiteral("webvtt");
    return {};
}

QStringList TextSubtitlesKept(const QString& muxer) {
    if (isQuickTimeFamily(muxer))
        return {QStringLiteral("mov_text")};
    if (muxer == QLatin1String("matroska"))
        return words("subrip ass ssa");
    if (muxer == QLatin1String("webm"))
        return {QStringLiteral("webvtt")};
    return {};
}

bool HoldsBitmapSubtitles(const QString& muxer) {
    return muxer == QLatin1String("matroska") || muxer == QLatin1String("mp4") ||
           muxer == QLatin1String("mov");
}

bool HoldsAttachments(const QString& muxer) {
    return muxer == QLatin1String("matroska");
}

CoverKeeping KeepsCover(const QString& muxer) {
    // The others drop it (QuickTime, 3GP, Ogg, ADTS) or would store it as a
    // video of one frame (AVI, ASF, Matroska's own streams).
    static const QStringList streams = words("mp3 flac ipod mp4");
    if (streams.contains(muxer))
        return CoverKeeping::Stream;
    if (muxer == QLatin1String("matroska"))
        return CoverKeeping::AttachedFile;
    return CoverKeeping::None;
}

bool KeepsDateOnly(const QString& muxer) {
    static const QStringList riff = words("avi wav asf");
    return riff.contains(muxer);
}

QStringList PcmVariants(const QString& encoder) {
    static const QStringList eightBit = words("pcm_u8 pcm_s8");
    static const QStringList sixteenBit = words("pcm_s16le pcm_s16be pcm_u16le pcm_u16be");
    for (const QStringList* family : {&eightBit, &sixteenBit}) {
        if (family->contains(encoder)) {
            QStringList result{encoder};
            for (const QString& other : *family)
                if (other != encoder)
                    result << other;
            return result;
        }
    }
    return {};
}

}  // namespace ChoiceTable
