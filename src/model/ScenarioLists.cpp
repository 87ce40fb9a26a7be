#include "ScenarioLists.h"

#include <utility>

namespace ScenarioLists {

const QStringList& ConvertTo() {
    static const QStringList list = {
        QStringLiteral("AVI - Audio-Video Interleave"),
        QStringLiteral("MPEG - Moving Picture Experts Group"),
        QStringLiteral("WMV - Windows Media Video"),
        QStringLiteral("MOV - Apple Quicktime Movie"),
        QStringLiteral("FLV - Flash Video"),
        QStringLiteral("SWF - Shockwave Flash Multimedia"),
        QStringLiteral("MP4 - MPEG4 Container"),
        QStringLiteral("ASF - Advanced Systems Format"),
        QStringLiteral("3GP - 3rd Generation Portables"),
        QStringLiteral("3GP2 - 3rd Generation Portables"),
        QStringLiteral("OGM - Ogg Vorbis Video Streaming"),
        QStringLiteral("MP3 - MPEG-1 Audio Layer 3"),
        QStringLiteral("WAV - Waveform Audio Format"),
        QStringLiteral("OGG - Ogg Vorbis Audio Streaming"),
        QStringLiteral("AAC - Advanced Audio Coding"),
        QStringLiteral("AC3 - Dolby Digital"),
        QStringLiteral("MP2 - MPEG-1 Audio Layer II"),
        QStringLiteral("WMA - Windows Media Audio"),
        QStringLiteral("MKV - Matroska Video"),
        QStringLiteral("WEBM - WebM Video"),
        QStringLiteral("M4A - MPEG-4 Audio"),
        QStringLiteral("FLAC - Free Lossless Audio Codec"),
        QStringLiteral("OPUS - Opus Audio"),
    };
    return list;
}

const QStringList& Prefix() {
    static const QStringList list = {
        QStringLiteral("[file_name].[convert_extension]"),
        QStringLiteral("[file_name].[source_extension].[convert_extension]"),
        QStringLiteral("[file_name]_[123].[convert_extension]"),
        QStringLiteral("[file_name]_[123].[source_extension].[convert_extension]"),
        QStringLiteral("[123].[convert_extension]"),
        QStringLiteral("[123].[source_extension].[convert_extension]"),
    };
    return list;
}

const QStringList& VideoCodec() {
    static const QStringList list = {
        QStringLiteral("As Default"),
        QStringLiteral("Empty"),
        QStringLiteral("Same Video Codec"),
        QStringLiteral("DivX Codec"),
        QStringLiteral("XviD MPEG4 Codec"),
        QStringLiteral("MPEG-1 (VCD)"),
        QStringLiteral("MPEG-2 (DVD)"),
        QStringLiteral("H.263 Profile 0"),
        QStringLiteral("H.263+ Profile 3"),
        QStringLiteral("Sorenson Video 1"),
        QStringLiteral("Flash Video"),
        QStringLiteral("MPEG-4 Simple Profile"),
        QStringLiteral("OGG Theora"),
        QStringLiteral("Microsoft MPEG-4 v1"),
        QStringLiteral("Microsoft MPEG-4 v2"),
        QStringLiteral("Windows Media Video v1"),
        QStringLiteral("Windows Media Video v2"),
        QStringLiteral("Snow"),
        QStringLiteral("H.264 (x264)"),
        QStringLiteral("H.265 (x265)"),
        QStringLiteral("VP9"),
        QStringLiteral("AV1"),
    };
    return list;
}

const QStringList& VideoResolution() {
    static const QStringList list = {
        QStringLiteral("As Default"),
        QStringLiteral("Same Video Resolution"),
        QStringLiteral("128x96  - Sub-Quarter CIF (Mobile)"),
        QStringLiteral("176x144 - Quarter CIF (Mobile)"),
        QStringLiteral("176x144 - letterbox 176x132 (Mobile)"),
        QStringLiteral("240x104 - Cinema 2.35:1 (Mobile)"),
        QStringLiteral("240x136 - WideScreen 16:9 (Mobile)"),
        QStringLiteral("240x160 - FullScreen 4:3 (Mobile/PC)"),
        QStringLiteral("320x136 - Cinema 2.35:1 (Mobile)"),
        QStringLiteral("320x180 - WideScreen 16:9 (Mobile)"),
        QStringLiteral("320x240 - FullScreen 4:3 (Mobile/PC)"),
        QStringLiteral("352x288 - Common Intermediate Format"),
        QStringLiteral("352x288 - Letterbox 352x262"),
        QStringLiteral("480x272 - WideScreen 16:9 (iPhone/PSP 3.3)"),
        QStringLiteral("432x320 - FullScreen 4:3 (iPhone/PSP 3.3)"),
        QStringLiteral("640x480 - FullScreen (PC)"),
        QStringLiteral("704x576 - Quad CIF (VCD)"),
        QStringLiteral("704x576 - Letterbox 704x528 (VCD)"),
        QStringLiteral("720x340 - Cinema 2.35:1 (SVCD/DVD)"),
        QStringLiteral("720x480  - WideScreen 16:9 (DVD)"),
        QStringLiteral("1280x720"),
        QStringLiteral("1920x1080"),
        QStringLiteral("3840x2160"),
    };
    return list;
}

const QStringList& VideoRate() {
    static const QStringList list = {
        QStringLiteral("As Default"),
        QStringLiteral("Same Video Rate"),
        QStringLiteral("300 kbps"),
        QStringLiteral("400 kbps"),
        QStringLiteral("700 kbps"),
        QStringLiteral("1500 kbps"),
        QStringLiteral("3000 kbps"),
        QStringLiteral("Avg/Max 200/400 kbps (Mobile)"),
        QStringLiteral("Avg/Max 300/600 kbps (240x180 Mobile)"),
        QStringLiteral("Avg/Max 400/800 kbps (320x240 Mobile)"),
        QStringLiteral("Avg/Max 600/1200 kbps (480x360 Mobile)"),
        QStringLiteral("Avg/Max 700/1400 kbps (VCD Compliant)"),
        QStringLiteral("Avg/Max 900/1800 kbps (SVCD/DVD Compliant)"),
        QStringLiteral("Avg/Max 1200/2400 kbps (DVD Compliant)"),
        QStringLiteral("Avg/Max 1500/3000 kbps (HDTV Compliant)"),
        QStringLiteral("Avg/Max 3000/6000 kbps (HDTV Compliant)"),
        QStringLiteral("Insane Quality"),
        QStringLiteral("Medium Quality"),
        QStringLiteral("High Quality"),
    };
    return list;
}

const QStringList& VideoFPS() {
    static const QStringList list = {
        QStringLiteral("As Default"),
        QStringLiteral("Manual"),
        QStringLiteral("15 fps Mobile"),
        QStringLiteral("15 fps Mobile (MP4)"),
        QStringLiteral("24 fps NTSC TV"),
        QStringLiteral("24 fps NTSC TV (MP4)"),
        QStringLiteral("25 fps PAL"),
        QStringLiteral("25 fps PAL (MP4)"),
        QStringLiteral("29.97 fps (NTSC TV)"),
        QStringLiteral("High Quality MP4"),
        QStringLiteral("50 fps"),
        QStringLiteral("60 fps"),
    };
    return list;
}

const QStringList& VideoAspect() {
    static const QStringList list = {
        QStringLiteral("As Default"), QStringLiteral("1:1"),  QStringLiteral("3:2"),
        QStringLiteral("4:3"),        QStringLiteral("5:4"),  QStringLiteral("11:9"),
        QStringLiteral("12:5"),       QStringLiteral("16:9"),
    };
    return list;
}

const QStringList& AudioCodec() {
    static const QStringList list = {
        QStringLiteral("As Default"),
        QStringLiteral("Empty"),
        QStringLiteral("Same Audio Codec"),
        QStringLiteral("PCM A law format"),
        QStringLiteral("PCM mu law format"),
        QStringLiteral("AC3 (Dolby)"),
        QStringLiteral("MP2"),
        QStringLiteral("MP3 (LAME)"),
        QStringLiteral("MP4-AAC"),
        QStringLiteral("Windows Media Audio v1"),
        QStringLiteral("Windows Media Audio v2"),
        QStringLiteral("OGG Vorbis"),
        QStringLiteral("pcm signed 8 bit format"),
        QStringLiteral("pcm signed 16 bit big endian format"),
        QStringLiteral("pcm signed 16 bit little endian format"),
        QStringLiteral("pcm unsigned 8 bit format"),
        QStringLiteral("pcm unsigned 16 bit big endian format"),
        QStringLiteral("pcm unsigned 16 bit little endian format"),
        QStringLiteral("Opus"),
        QStringLiteral("FLAC"),
    };
    return list;
}

const QStringList& AudioRate() {
    static const QStringList list = {
        QStringLiteral("As Default"), QStringLiteral("64 kbps"),   QStringLiteral("96 kbps"),
        QStringLiteral("128 kbps"),   QStringLiteral("160 kbps"),  QStringLiteral("192 kbps"),
        QStringLiteral("240 kbps"),   QStringLiteral("288  kbps"), QStringLiteral("336  kbps"),
        QStringLiteral("384  kbps"),  QStringLiteral("432  kbps"), QStringLiteral("480 kbps"),
        QStringLiteral("528 kbps"),
    };
    return list;
}

const QStringList& AudioSample() {
    static const QStringList list = {
        QStringLiteral("As Default"),   QStringLiteral("8.000 KHz"),
        QStringLiteral("11.025 KHz"),   QStringLiteral("22.05 KHz (Radio/Voice)"),
        QStringLiteral("24 KHz (PSP)"), QStringLiteral("44.1 KHz (CD)"),
        QStringLiteral("48 KHz (DVD)"),
    };
    return list;
}

const QStringList& AudioChannels() {
    static const QStringList list = {QStringLiteral("As Default"), QStringLiteral("Mono"),
                                     QStringLiteral("Stereo")};
    return list;
}

const QStringList& AudioProfile() {
    static const QStringList list = {QStringLiteral("As Default"), QStringLiteral("AAC_LOW"),
                                     QStringLiteral("AAC_MAIN")};
    return list;
}

const QStringList& Wizard() {
    static const QStringList list = {QStringLiteral("As Default")};
    return list;
}

const QStringList* ForElement(const QString& element) {
    static const std::pair<const char*, const QStringList& (*)()> lists[] = {
        {"Prefix", Prefix},
        {"ConvertTo", ConvertTo},
        {"VideoCodec", VideoCodec},
        {"VideoResolution", VideoResolution},
        {"VideoRate", VideoRate},
        {"VideoAspect", VideoAspect},
        {"VideoFPS", VideoFPS},
        {"AudioCodec", AudioCodec},
        {"AudioRate", AudioRate},
        {"AudioSample", AudioSample},
        {"AudioChannels", AudioChannels},
        {"AudioProfile", AudioProfile},
    };
    for (const auto& [name, list] : lists) {
        if (element == QLatin1String(name))
            return &list();
    }
    return nullptr;
}

}  // namespace ScenarioLists
