// The stages of the conversion plan, each on a table of the cases that
// decide it.
#include "ChoiceTable.h"
#include "ConversionPlan.h"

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
        s.convertTo = c.format;
        s.videoCodec = c.videoCodec;
        s.audioCodec = c.audioCodec;
        s.sizeLimitMB = c.megabytes;
        const MediaInfo info = minute();
        const Streams streams = ChooseStreams(s, info, false);
        ASSERT_TRUE(streams.error.isEmpty()) << streams.error.toStdString();
        const SizeBudget budget = PlanSizeBudget(s, info, streams, 60);
        const double limitKbps = c.megabytes * 1024 * 1024 * 8 / 1000 / 60;
        if (c.refusalNames) {
            EXPECT_TRUE(budget.error.contains(c.refusalNames)) << budget.error.toStdString();
            EXPECT_TRUE(budget.error.contains(ChoiceTable::Format(c.format).text));
            continue;
        }
        EXPECT_TRUE(budget.error.isEmpty()) << budget.error.toStdString();
        if (streams.audio == "flac" || streams.audio == ChoiceTable::kCopy || c.megabytes > 1)
            continue;
        // What the rates add up to stays within the limit.
        const int videoKbps = streams.video == ChoiceTable::kNone ? 0 : budget.videoCapKbps;
        EXPECT_GT(budget.audioCapKbps, 0);
        EXPECT_LE(budget.audioKbps + videoKbps, limitKbps);
        const PlanStages::Audio audio =
            PlanAudio(streams.audio, s, info, c.format, budget.audioCapKbps);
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
        const Geometry g = PlanGeometry(c.encoder, c.muxer, c.source, c.resolution, false);
        EXPECT_EQ(g.frame, c.frame);
        EXPECT_EQ(g.picture, c.picture);
        EXPECT_EQ(g.filters.join(','), c.filters);
    }
    // A chosen aspect is the scenario's word: no bars.
    const Geometry chosen =
        PlanGeometry("mpeg2video", "vob", picture(320, 180, 1, 1, 90), Pc640, true);
    EXPECT_EQ(chosen.picture, QSize(640, 480));
}

TEST(PlanStages, FrameTimingKeepsVaryingRates) {
    MediaInfo varying = minute();
    varying.fpsNum = 8250;  // 165 frames in 5.97 s
    varying.fpsDen = 299;
    varying.baseFpsNum = 150;  // 25 and 30 fps both fit 1/150 s
    struct Case {
        const char* encoder;
        const char* muxer;
        int fpsChoice;
        const char* rate;  // "-r" written, "" none
        bool ownTimes;     // -fps_mode vfr
    };
    const Case cases[] = {
        {"libx264", "mp4", 1, "", true},
        {"mpeg4", "mov", 1, "", true},
        {"wmv2", "asf", 1, "8250/299", false},
        {"flv", "flv", 1, "8250/299", false},
        {"mpeg4", "avi", 1, "8250/299", false},
        {"flv", "swf", 1, "8250/299", false},
        {"libtheora", "ogg", 1, "8250/299", false},
        // The standard MPEG rate nearest the average.
        {"mpeg2video", "vob", 1, "30000/1001", false},
        // A chosen rate is kept as chosen.
        {"libx264", "mp4", 7, "25/1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.encoder) + " in " + c.muxer);
        const FrameTiming t = PlanFrameTiming(c.encoder, c.muxer, c.fpsChoice, -1, varying);
        EXPECT_EQ(t.write ? QStringLiteral("%1/%2").arg(t.num).arg(t.den) : QString(), c.rate);
        EXPECT_EQ(t.arguments.contains("vfr"), c.ownTimes);
    }
    // A source at one rate keeps it, with nothing written.
    EXPECT_FALSE(PlanFrameTiming("mpeg4", "avi", 1, -1, minute()).write);
    EXPECT_TRUE(PlanFrameTiming("libx264", "mp4", 1, -1, minute()).arguments.isEmpty());
    // A phone's 1/90000 s time base is beyond MPEG-4 Part 2's 16 bits: its
    // average rate is written.
    MediaInfo phone = minute();
    phone.fpsNum = 30000;
    phone.fpsDen = 1001;
    phone.baseFpsNum = 90000;
    const FrameTiming t = PlanFrameTiming("mpeg4", "mp4", 1, -1, phone);
    EXPECT_TRUE(t.write);
    EXPECT_EQ(QStringLiteral("%1/%2").arg(t.num).arg(t.den), "30000/1001");
    EXPECT_FALSE(PlanFrameTiming("libx264", "mp4", 1, -1, phone).write);
}

TEST(PlanStages, StreamsAndMuxerForWhatPlayersRead) {
    ConversionSettings s;
    s.convertTo = 6;  // SWF
    MediaInfo silent = minute();
    silent.hasVideo = false;
    EXPECT_TRUE(ChooseStreams(s, silent, false).error.contains("no video"));
    s.videoCodec = 2;  // Empty
    EXPECT_TRUE(ChooseStreams(s, minute(), false).error.contains("\"Empty\""));

    const MediaInfo info = minute();
    EXPECT_EQ(ChooseMuxer(2, "mpeg2video", "mp2", info), "vob");
    EXPECT_EQ(ChooseMuxer(2, "mpeg1video", "mp2", info), "mpeg");
    EXPECT_EQ(ChooseMuxer(4, "libx264", "aac", info), "mp4");
    EXPECT_TRUE(ContainerArguments("mp4", 4).contains("qt  "));
    EXPECT_EQ(ChooseMuxer(4, "svq1", "aac", info), "mov");
    EXPECT_EQ(ChooseMuxer(4, "libx264", "pcm_s16be", info), "mov");
    EXPECT_TRUE(ContainerArguments("ipod", 21).contains("+faststart"));
}

}  // namespace
