// The stages of the conversion plan, each on a table of the cases that
// decide it.
#include "ChoiceTable.h"
#include "ConversionPlan.h"
#include "JobPicks.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace PlanStages;

namespace {

// A minute of 160x120 picture and 44.1 kHz stereo sound.
MediaInfo minute() {
    MediaInfo m;
    m.durationSeconds = 60;
    m.hasVideo = true;
    m.videoStream = 0;
    m.videoCodec = "mpeg4";
    m.width = 160;
    m.height = 120;
    m.fpsNum = 25;
    m.hasAudio = true;
    m.audioStream = 1;
    m.audioCodec = "mp3";
    m.sampleRate = 44100;
    m.channels = 2;
    m.audioBitrate = 320000;
    return m;
}

TEST(PlanStages, SizeBudgetLowersWhatItCanAndRefusesWhatItCannot) {
    struct Case {
        const char* name;
        int format, videoCodec, audioCodec;
        double megabytes;
        const char* refusalNames;  // nullptr: the budget works
    };
    const Case cases[] = {
        // Raw samples and copies keep their rate: 60 s of them need more.
        {"WAV", 13, 1, 1, 1, "pcm_s16le"},
        {"WAV with room", 13, 1, 1, 20, nullptr},
        {"copied MP3", 12, 1, 3, 1, "Same Audio Codec"},
        {"copied MP3 with room", 12, 1, 3, 3, nullptr},
        // Lossy sound is lowered, alone or beside a picture.
        {"MP3", 12, 1, 1, 1, nullptr},
        {"MPEG", 2, 1, 1, 1, nullptr},
        {"AVI", 1, 1, 1, 1, nullptr},
        {"WEBM", 20, 1, 1, 1, nullptr},
        // FLAC's rate is not known before converting: the engine checks it.
        {"FLAC", 22, 1, 1, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConversionSettings s;
        s.format = Pick::Format(c.format);
        s.videoCodec = Pick::VideoCodec(c.videoCodec);
        s.audioCodec = Pick::AudioCodec(c.audioCodec);
        s.sizeLimitMB = c.megabytes;
        const MediaInfo info = minute();
        const Streams streams = ChooseStreams(s, info, false);
        ASSERT_TRUE(streams.error.isEmpty()) << streams.error.toStdString();
        const SizeBudget budget = PlanSizeBudget(s, info, streams, 60);
        const double limitKbps = c.megabytes * 1024 * 1024 * 8 / 1000 / 60;
        if (c.refusalNames) {
            EXPECT_TRUE(budget.error.contains(c.refusalNames)) << budget.error.toStdString();
            EXPECT_TRUE(budget.error.contains(Pick::Format(c.format).text));
            continue;
        }
        EXPECT_TRUE(budget.error.isEmpty()) << budget.error.toStdString();
        if (streams.audio == "flac" || streams.audio == ChoiceTable::kCopy || c.megabytes > 1)
            continue;
        // What the rates add up to stays within the limit.
        const int videoKbps = streams.video == ChoiceTable::kNone ? 0 : budget.videoCapKbps;
        EXPECT_GT(budget.audioCapKbps, 0);
        EXPECT_LE(budget.audioKbps + videoKbps, limitKbps);
        const PlanStages::Audio audio = PlanAudio(streams.audio, s, info, budget.audioCapKbps);
        const qsizetype at = audio.arguments.indexOf("-b:a");
        if (at >= 0) {
            EXPECT_LE(audio.arguments.at(at + 1).chopped(1).toInt(), budget.audioCapKbps);
        }
    }
}

}  // namespace

namespace {

MediaInfo picture(int width, int height, int sarNum = 1, int sarDen = 1, int rotation = 0,
                  bool interlaced = false) {
    MediaInfo m = minute();
    m.width = width;
    m.height = height;
    m.sarNum = sarNum;
    m.sarDen = sarDen;
    m.rotation = rotation;
    m.interlaced = interlaced;
    return m;
}

TEST(PlanStages, GeometryKeepsTheShownShape) {
    enum : int { Same = 2, Vcd = 12, Pc640 = 16 };
    struct Case {
        const char* name;
        const char* encoder;
        const char* muxer;
        MediaInfo source;
        int resolution;
        QSize frame, picture;
        const char* filters;
    };
    const Case cases[] = {
        // Flash stores no pixel shape: 16:9 PAL becomes square pixels.
        {"PAL in FLV",
         "flv",
         "flv",
         picture(720, 576, 64, 45),
         Same,
         {1024, 576},
         {1024, 576},
         "scale=1024:576,setsar=1"},
        // MPEG-2 names 16:9 frames: the same PAL keeps its pixels.
        {"PAL in MPEG-2",
         "mpeg2video",
         "vob",
         picture(720, 576, 64, 45),
         Same,
         {720, 576},
         {720, 576},
         ""},
        {"PAL in 640x480 MPEG-2",
         "mpeg2video",
         "vob",
         picture(720, 576, 64, 45),
         Pc640,
         {640, 480},
         {640, 480},
         "scale=640:480"},
        // A turned portrait clip cannot be named 4:3 or 16:9: bars.
        {"portrait in 640x480 MPEG-2",
         "mpeg2video",
         "vob",
         picture(320, 180, 1, 1, 90),
         Pc640,
         {640, 480},
         {270, 480},
         "scale=270:480,pad=640:480:(ow-iw)/2:(oh-ih)/2,setsar=1"},
        {"portrait in a VCD",
         "mpeg1video",
         "mpeg",
         picture(320, 180, 1, 1, 270),
         Vcd,
         {352, 288},
         {162, 288},
         "scale=162:288,pad=352:288:(ow-iw)/2:(oh-ih)/2,setsar=1"},
        // 4:3 into a VCD frame: the pixel shape MPEG-1 names for 625 lines.
        {"4:3 in a VCD",
         "mpeg1video",
         "mpeg",
         picture(160, 120),
         Vcd,
         {352, 288},
         {352, 288},
         "scale=352:288"},
        // MPEG-2's high level stops at 1152 lines.
        {"1080x1920 MPEG-2",
         "mpeg2video",
         "vob",
         picture(1920, 1080, 1, 1, 90),
         Same,
         {648, 1152},
         {648, 1152},
         "scale=648:1152"},
        // Fields are woven into frames before anything else.
        {"interlaced in MP4",
         "libx264",
         "mp4",
         picture(720, 576, 64, 45, 0, true),
         Same,
         {720, 576},
         {720, 576},
         "yadif=mode=send_frame:parity=auto:deint=all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Geometry g =
            PlanGeometry(c.encoder, c.muxer, c.source, Pick::Resolution(c.resolution), false);
        EXPECT_EQ(g.frame, c.frame);
        EXPECT_EQ(g.picture, c.picture);
        EXPECT_EQ(g.filters.join(','), c.filters);
    }
    // A chosen aspect is the scenario's word: no bars.
    const Geometry chosen = PlanGeometry("mpeg2video", "vob", picture(320, 180, 1, 1, 90),
                                         Pick::Resolution(Pc640), true);
    EXPECT_EQ(chosen.picture, QSize(640, 480));
}

TEST(PlanStages, FrameTimingKeepsVaryingRates) {
    MediaInfo varying = minute();
    varying.fpsNum = 8250;  // 165 frames in 5.97 s
    varying.fpsDen = 299;
    varying.baseFpsNum = 150;  // 25 and 30 fps both fit 1/150 s
    varying.timeBaseNum = 1;
    varying.timeBaseDen = 150;
    // A phone's clip counts in 1/90000 s, beyond the 16 bits of the MPEG-4
    // encoder (or any encoder of its age).
    MediaInfo phone = varying;
    phone.timeBaseDen = 90000;
    // A Matroska clip measured 24 then 60 fps (the container rounds its
    // times to milliseconds, so eight steps of 60 fps read as 60.15).
    MediaInfo matroska = varying;
    matroska.fpsNum = 252000;  // about 41.9 fps on average
    matroska.fpsDen = 6017;
    matroska.baseFpsNum = 24;
    matroska.baseFpsDen = 1;
    matroska.fastestFpsNum = 8000;
    matroska.fastestFpsDen = 133;
    MediaInfo slowMatroska = matroska;  // 24 fps at its fastest, read as 24.02
    slowMatroska.fastestFpsNum = 8000;
    slowMatroska.fastestFpsDen = 333;
    MediaInfo measured = varying;  // 30 fps at its fastest
    measured.fastestFpsNum = 30;
    MediaInfo thirty = matroska;  // 30 fps at its fastest, read as 30.08
    thirty.fastestFpsNum = 8000;
    thirty.fastestFpsDen = 266;
    struct Case {
        const char* name;
        const char* encoder;
        const char* muxer;
        int fpsChoice;
        const MediaInfo& source;
        const char* filter;     // the rate made by the fps filter, "" none
        const char* arguments;  // the rest of the frame timing
    };
    const Case cases[] = {
        // Each frame at its own time, counted in the source's time base, or
        // in milliseconds where that is beyond the encoder's 16 bits (left
        // to themselves, encoders count in steps of the average rate and
        // drop frames that come closer).
        {"x264", "libx264", "mp4", 1, varying, "", "-fps_mode:v vfr -enc_time_base:v -1"},
        {"x264 of a phone", "libx264", "mp4", 1, phone, "", "-fps_mode:v vfr -enc_time_base:v -1"},
        {"MPEG-4", "mpeg4", "mov", 1, varying, "", "-fps_mode:v vfr -enc_time_base:v -1"},
        {"MPEG-4 of a phone", "mpeg4", "mp4", 1, phone, "",
         "-fps_mode:v vfr -enc_time_base:v 1/1000"},
        // One rate for all: the average, where the container shows frames at
        // one rate.
        {"WMV", "wmv2", "asf", 1, varying, "fps=8250/299", ""},
        {"FLV", "flv", "flv", 1, varying, "fps=8250/299", ""},
        {"AVI", "mpeg4", "avi", 1, varying, "fps=8250/299", ""},
        // (an average beyond 16 bits in 16 bits)
        {"AVI of Matroska", "mpeg4", "avi", 1, matroska, "fps=712/17", ""},
        {"SWF", "flv", "swf", 1, varying, "fps=8250/299", ""},
        {"OGM", "libtheora", "ogg", 1, varying, "fps=8250/299", ""},
        // MPEG-1/2 take the standard rate at least as fast as the closest
        // frames (repeating the slower ones), else the fastest: an MPEG
        // stream times only some pictures, players count the others at its
        // rate.
        {"MPEG-2 of a guessed base", "mpeg2video", "vob", 1, varying, "fps=60/1", ""},
        {"MPEG-2 of 25 and 30", "mpeg2video", "mpeg", 1, measured, "fps=30/1", ""},
        {"MPEG-2 24 to 60", "mpeg2video", "mpeg", 1, matroska, "fps=60/1", ""},
        {"MPEG-2 at 24", "mpeg2video", "mpeg", 1, slowMatroska, "fps=24/1", ""},
        {"MPEG-1 at 30", "mpeg1video", "mpeg", 1, thirty, "fps=30/1", ""},
        // A chosen rate is kept as chosen; MPEG takes its nearest rate.
        {"chosen", "libx264", "mp4", 7, varying, "fps=25/1", ""},
        {"chosen for MPEG-2", "mpeg2video", "mpeg", 3, matroska, "fps=24000/1001", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameTiming t =
            PlanFrameTiming(c.encoder, c.muxer, Pick::FrameRate(c.fpsChoice), -1, c.source);
        EXPECT_EQ(t.filter, c.filter);
        EXPECT_EQ(t.write, !t.filter.isEmpty());
        EXPECT_EQ(t.arguments.join(' '), c.arguments);
    }
    // A source at one rate keeps it, with nothing written.
    EXPECT_FALSE(PlanFrameTiming("mpeg4", "avi", Pick::FrameRate(1), -1, minute()).write);
    EXPECT_TRUE(
        PlanFrameTiming("libx264", "mp4", Pick::FrameRate(1), -1, minute()).arguments.isEmpty());
    EXPECT_TRUE(PlanFrameTiming("mpeg2video", "mpeg", Pick::FrameRate(1), -1, minute())
                    .arguments.isEmpty());
}

TEST(PlanStages, StreamsAndMuxerForWhatPlayersRead) {
    ConversionSettings s;
    s.format = Pick::Format(6);  // SWF
    MediaInfo silent = minute();
    silent.hasVideo = false;
    EXPECT_TRUE(ChooseStreams(s, silent, false).error.contains("no video"));
    s.videoCodec = Pick::VideoCodec(2);  // Empty
    EXPECT_TRUE(ChooseStreams(s, minute(), false).error.contains("\"Empty\""));

    const MediaInfo info = minute();
    EXPECT_EQ(ChooseMuxer(Pick::Format(2), "mpeg2video", "mp2", info), "vob");
    EXPECT_EQ(ChooseMuxer(Pick::Format(2), "mpeg1video", "mp2", info), "mpeg");
    EXPECT_EQ(ChooseMuxer(Pick::Format(4), "libx264", "aac", info), "mp4");
    EXPECT_TRUE(ContainerArguments("mp4", Pick::Format(4)).contains("qt  "));
    EXPECT_EQ(ChooseMuxer(Pick::Format(4), "svq1", "aac", info), "mov");
    EXPECT_EQ(ChooseMuxer(Pick::Format(4), "libx264", "pcm_s16be", info), "mov");
    EXPECT_TRUE(ContainerArguments("ipod", Pick::Format(21)).contains("+faststart"));
}

// A phone clip as a probe finds it: English sound (the default) and a French
// commentary at another rate, English text subtitles, Blu-ray subtitles
// (pictures) and an attached font.
MediaInfo phoneWithTracks() {
    MediaInfo m = minute();
    m.videoCodec = "h264";
    m.audioCodec = "aac";
    m.sampleRate = 48000;
    m.audioBitrate = 128000;
    MediaTrack english;
    english.stream = 1;
    english.codec = "aac";
    english.language = "eng";
    english.isDefault = true;
    english.sampleRate = 48000;
    english.channels = 2;
    english.bitrate = 128000;
    MediaTrack french = english;
    french.stream = 2;
    french.language = "fre";
    french.title = "Commentary";
    french.isDefault = false;
    french.sampleRate = 44100;
    m.audioTracks = {english, french};
    MediaTrack text;
    text.stream = 3;
    text.codec = "subrip";
    text.language = "eng";
    text.forced = true;
    MediaTrack pictures;
    pictures.stream = 4;
    pictures.codec = "hdmv_pgs_subtitle";
    pictures.bitmap = true;
    m.subtitleTracks = {text, pictures};
    m.attachments = {5};
    m.creationTime = "2021-06-05T10:20:30.000000Z";
    m.location = "+48.8577+002.2950/";
    return m;
}

// The value after `option` in `arguments`, or "" when it is not there.
QString after(const QStringList& arguments, const QString& option) {
    const qsizetype at = arguments.indexOf(option);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

TEST(PlanStages, TracksTheContainerCanHold) {
    struct Case {
        const char* name;
        int format, audioCodec;
        const char* audio;      // the source streams mapped, in order
        const char* subtitles;  // stream:encoder of each subtitle track
        bool attachments;
        const char* notes;  // what the notes must say, "" for none
    };
    const Case cases[] = {
        {"MKV takes everything", 19, 1, "1 2", "3:copy 4:copy", true, ""},
        {"MP4: text as mov_text, no Blu-ray pictures", 7, 1, "1 2", "3:mov_text", false,
         "Subtitle tracks left out: #4"},
        {"WEBM: text as WebVTT", 20, 1, "1 2", "3:webvtt", false, "Subtitle tracks left out: #4"},
        {"MOV in its MPEG-4 form", 4, 1, "1 2", "3:mov_text", false, "#4"},
        {"OGM: every sound, no subtitles", 11, 1, "1 2", "", false,
         "Subtitle tracks left out: eng, #4"},
        // One sound: the default, with a note naming what was left out.
        {"WAV", 13, 1, "1", "", false,
         "Only the default audio track (eng) was converted: \"WAV - Waveform Audio Format\" "
         "files hold one. Left out: fre \"Commentary\"."},
        {"MP3", 12, 1, "1", "", false, "Left out: fre"},
        {"M4A: one sound, text subtitles", 21, 1, "1", "3:mov_text", false, "Left out: fre|#4"},
        {"AVI", 1, 1, "1", "", false, "Left out: fre|Subtitle tracks left out: eng, #4"},
        // The joiner's bridge joins its parts byte for byte: one sound each.
        {"MPEG", 2, 1, "1", "", false, "Left out: fre"},
        {"WMV", 3, 1, "1", "", false, "Left out: fre"},
        {"no sound chosen", 19, 2, "", "3:copy 4:copy", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConversionSettings s;
        s.format = Pick::Format(c.format);
        s.audioCodec = Pick::AudioCodec(c.audioCodec);
        const MediaInfo info = phoneWithTracks();
        const ConversionPlan plan = PlanConversion(s, info, "/in/phone.mkv", "/out/x");
        ASSERT_TRUE(plan.ok) << plan.error.toStdString();
        const Streams streams = ChooseStreams(s, info, false);
        const Tracks tracks = PlanTracks(streams, info, Pick::Format(c.format), plan.muxer, false);

        QStringList audio, subtitles, maps;
        for (const MediaTrack& t : tracks.audio) audio << QString::number(t.stream);
        for (const Tracks::Subtitle& t : tracks.subtitles)
            subtitles << QStringLiteral("%1:%2").arg(t.track.stream).arg(t.encoder);
        EXPECT_EQ(audio.join(' '), c.audio);
        EXPECT_EQ(subtitles.join(' '), c.subtitles);
        EXPECT_EQ(tracks.attachments == QList<int>{5}, c.attachments);
        EXPECT_EQ(plan.audioTracks, audio.size());
        EXPECT_EQ(plan.subtitleTracks, subtitles.size());
        // The command maps exactly these, after the picture.
        for (qsizetype i = 0; i + 1 < plan.arguments.size(); ++i)
            if (plan.arguments.at(i) == "-map")
                maps << plan.arguments.at(i + 1).mid(2);
        QStringList expected;
        if (plan.expectVideo)
            expected << "0";
        expected << audio;
        for (const Tracks::Subtitle& t : tracks.subtitles)
            expected << QString::number(t.track.stream);
        if (c.attachments)
            expected << "5";
        EXPECT_EQ(maps, expected);

        const QString notes = plan.notes.join(' ');
        EXPECT_EQ(plan.notes, tracks.notes);
        if (QString(c.notes).isEmpty())
            EXPECT_TRUE(notes.isEmpty()) << notes.toStdString();
        for (const QString& part : QString(c.notes).split('|', Qt::SkipEmptyParts))
            EXPECT_TRUE(notes.contains(part)) << notes.toStdString();

        // The source's tags, chapters and recording time go along.
        EXPECT_EQ(after(plan.arguments, "-map_metadata"), "0");
        EXPECT_EQ(after(plan.arguments, "-map_chapters"), "0");
    }
}

TEST(PlanStages, EveryTrackGetsTheScenariosSound) {
    const MediaInfo info = phoneWithTracks();
    ConversionSettings s;
    s.format = Pick::Format(20);  // WEBM: Opus, which takes 48 kHz but not 44.1
    ConversionPlan plan = PlanConversion(s, info, "/in/phone.mkv", "/out/x");
    ASSERT_TRUE(plan.ok);
    EXPECT_EQ(after(plan.arguments, "-c:a"), "libopus");
    EXPECT_EQ(after(plan.arguments, "-ar:a:1"), "48000");
    EXPECT_EQ(plan.arguments.indexOf("-ar:a:0"), -1);
    EXPECT_EQ(after(plan.arguments, "-b:a:0"), "128k");
    EXPECT_EQ(after(plan.arguments, "-b:a:1"), "128k");

    // Alike tracks get the numbers once; the chosen channels go for all.
    s.format = Pick::Format(19);         // MKV
    s.audioCodec = Pick::AudioCodec(9);  // MP4-AAC
    s.audioBitrate = 96;
    s.audioChannels = 1;
    plan = PlanConversion(s, info, "/in/phone.mkv", "/out/x");
    EXPECT_EQ(after(plan.arguments, "-b:a"), "96k");
    EXPECT_EQ(after(plan.arguments, "-ac"), "1");
    EXPECT_EQ(plan.arguments.filter(QRegularExpression("^-(b|ac|ar):a:")).size(), 0);

    // A title where QuickTime players read it, the place under the writer's
    // name for it, the day where a container keeps only a date; the item's
    // own tags after them.
    s.writeTags = true;
    s.title = "Mine";
    s.format = Pick::Format(7);  // MP4
    plan = PlanConversion(s, info, "/in/phone.mkv", "/out/x");
    EXPECT_EQ(after(plan.arguments, "-metadata:s:a:1"), "handler_name=Commentary");
    EXPECT_TRUE(plan.arguments.contains("location=+48.8577+002.2950/"));
    EXPECT_GT(plan.arguments.indexOf("title=Mine"), plan.arguments.indexOf("-map_metadata"));
    s.format = Pick::Format(13);  // WAV, with its own sound
    s.audioCodec = Pick::AudioCodec(1);
    plan = PlanConversion(s, info, "/in/phone.mkv", "/out/x");
    ASSERT_TRUE(plan.ok) << plan.error.toStdString();
    EXPECT_TRUE(plan.arguments.contains("date=2021-06-05"));
    EXPECT_EQ(plan.audioTracks, 1);

    // Copies: the tracks the container cannot hold as they are stay out.
    MediaInfo mixed = info;
    mixed.audioTracks[1].codec = "wmav2";
    s.format = Pick::Format(7);
    s.audioCodec = Pick::AudioCodec(3);  // Same Audio Codec
    plan = PlanConversion(s, mixed, "/in/phone.mkv", "/out/x");
    ASSERT_TRUE(plan.ok) << plan.error.toStdString();
    EXPECT_EQ(plan.audioTracks, 1);
    EXPECT_TRUE(plan.notes.join(' ').contains("cannot be copied"))
        << plan.notes.join(' ').toStdString();

    // A size limit shares the sound's part among the tracks.
    s = ConversionSettings{};
    s.format = Pick::Format(19);
    s.sizeLimitMB = 2;
    const Streams streams = ChooseStreams(s, info, false);
    const Tracks tracks = PlanTracks(streams, info, Pick::Format(19), "matroska", false);
    const SizeBudget one = PlanSizeBudget(s, info, streams, 60);
    const SizeBudget both = PlanSizeBudget(s, info, streams, 60, tracks.audio);
    EXPECT_NEAR(both.audioCapKbps * 2, one.audioCapKbps, 2);
    EXPECT_EQ(both.audioKbps, 2 * both.audioCapKbps);
    EXPECT_NEAR(both.videoCapKbps, one.videoCapKbps, 2);
}

TEST(PlanStages, AScriptMakesOneSoundAndNothingElse) {
    // Its sources' tracks, tags and chapters stay as the script's graph has
    // them: the plan adds none.
    ScriptGraph script;
    script.ok = true;
    script.inputs = {"/in/phone.mkv"};
    script.filterGraph = "[0:v]null[vout];[0:a]anull[aout]";
    script.hasVideo = script.hasAudio = true;
    for (int format : {19, 7, 13}) {
        SCOPED_TRACE(format);
        ConversionSettings s;
        s.format = Pick::Format(format);
        const ConversionPlan plan =
            PlanConversion(s, phoneWithTracks(), "/in/effects.avs", "/out/x", &script);
        ASSERT_TRUE(plan.ok) << plan.error.toStdString();
        EXPECT_EQ(plan.arguments.count("-map"), format == 13 ? 1 : 2);
        EXPECT_TRUE(plan.arguments.contains("[aout]"));
        for (const char* option : {"-map_metadata", "-map_chapters", "-c:s", "-c:t", "-metadata"})
            EXPECT_FALSE(plan.arguments.contains(option)) << option;
        EXPECT_TRUE(plan.notes.isEmpty());
        EXPECT_EQ(plan.audioTracks, 1);
        EXPECT_EQ(plan.subtitleTracks, 0);
    }
}

}  // namespace
