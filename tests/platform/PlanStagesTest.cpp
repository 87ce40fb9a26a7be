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
        if (at >= 0)
            EXPECT_LE(audio.arguments.at(at + 1).chopped(1).toInt(), budget.audioCapKbps);
    }
}

}  // namespace
