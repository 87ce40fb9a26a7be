#include "ChoiceTable.h"
#include "ConversionPlan.h"
#include "JobPicks.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

using namespace ChoiceTable;

TEST(ChoiceTable, EveryListHasTheEditorsEntries) {
    // The older entries, then today's appended after them.
    EXPECT_EQ(Formats().size(), 18 + 5);
    EXPECT_EQ(VideoCodecs().size(), 18 + 4);
    EXPECT_EQ(Resolutions().size(), 20 + 3);
    EXPECT_EQ(VideoRates().size(), 19);
    EXPECT_EQ(Aspects().size(), 8);
    EXPECT_EQ(FrameRates().size(), 10 + 2);
    EXPECT_EQ(AudioCodecs().size(), 18 + 2);
    EXPECT_EQ(AudioRates().size(), 13);
    EXPECT_EQ(SampleRates().size(), 7);
    EXPECT_EQ(ChannelChoices().size(), 3);
    // Spot checks of the editor's order, including the odd blanks.
    EXPECT_EQ(Pick::Format(10).text, "3GP2 - 3rd Generation Portables");
    EXPECT_EQ(Pick::Resolution(20).text, "720x480  - WideScreen 16:9 (DVD)");
    EXPECT_EQ(Pick::AudioRate(8).text, "288  kbps");
    EXPECT_EQ(Pick::AudioCodec(18).text, "pcm unsigned 16 bit little endian format");
    EXPECT_EQ(Pick::Format(18).text, "WMA - Windows Media Audio");
    EXPECT_EQ(Pick::Format(19).text, "MKV - Matroska Video");
    EXPECT_EQ(Pick::Format(23).text, "OPUS - Opus Audio");
    EXPECT_EQ(Pick::VideoCodec(18).text, "Snow");
    EXPECT_EQ(Pick::VideoCodec(22).text, "AV1");
    EXPECT_EQ(Pick::FrameRate(10).text, "High Quality MP4");
    EXPECT_EQ(Pick::FrameRate(12).text, "60 fps");
    EXPECT_EQ(Pick::AudioCodec(20).text, "FLAC");
    // Entries are found by their text, whatever their place; a text that
    // is no entry (a stale or damaged scenario) gives "As Default".
    EXPECT_EQ(FormatNamed("MKV - Matroska Video").muxer, "matroska");
    EXPECT_EQ(VideoCodecNamed("AV1").encoder, "libsvtav1");
    EXPECT_EQ(AudioRateNamed("288  kbps").bitrate, 288);
    EXPECT_EQ(FormatNamed("MKV").text, Formats().first().text);
    EXPECT_EQ(VideoCodecNamed(QString()).text, "As Default");
    EXPECT_EQ(ChannelsNamed("Stereo"), 2);
    EXPECT_EQ(ChannelsNamed("Mono"), 1);
    EXPECT_EQ(ChannelsNamed("Quadraphonic"), 0);
    // Every encoder and muxer the table names exists in this FFmpeg.
    const auto known = [](const QString& encoder) {
        return encoder == kDefault || encoder == kNone || encoder == kCopy ||
               avcodec_find_encoder_by_name(encoder.toUtf8().constData()) != nullptr;
    };
    int checked = 0;
    for (const FormatChoice& f : Formats()) {
        EXPECT_NE(av_guess_format(f.muxer.toUtf8().constData(), nullptr, nullptr), nullptr)
            << f.muxer.toStdString();
        for (const QString& e :
             f.videoEncoders + f.audioEncoders + QStringList{f.videoEncoder, f.audioEncoder}) {
            EXPECT_TRUE(known(e)) << f.text.toStdString() << ": " << e.toStdString();
            ++checked;
        }
    }
    for (const VideoCodecChoice& c : VideoCodecs()) {
        EXPECT_TRUE(known(c.encoder)) << c.text.toStdString();
        ++checked;
    }
    for (const AudioCodecChoice& c : AudioCodecs()) {
        EXPECT_TRUE(known(c.encoder)) << c.text.toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 200);
}

TEST(ChoiceTable, RateAndSampleChoicesStandForTheirNumbers) {
    struct Case {
        int choice, bitrate, minRate, maxRate, buffer, qMin, qMax;
    };
    const Case cases[] = {
        {1, -1, -1, -1, -1, -1, -1},    {2, -1, -1, -1, -1, -1, -1},
        {3, 300, -1, -1, -1, -1, -1},   {7, 3000, -1, -1, -1, -1, -1},
        {8, 200, -1, 400, 400, -1, -1}, {14, 1200, -1, 2400, 1835, -1, -1},
        {17, -1, -1, -1, -1, 1, 2},     {19, -1, -1, -1, -1, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        const VideoRateChoice& rate = Pick::VideoRate(c.choice);
        EXPECT_EQ(rate.bitrate, c.bitrate);
        EXPECT_EQ(rate.minRate, c.minRate);
        EXPECT_EQ(rate.maxRate, c.maxRate);
        EXPECT_EQ(rate.bufferSize, c.buffer);
        EXPECT_EQ(rate.qMin, c.qMin);
        EXPECT_EQ(rate.qMax, c.qMax);
    }
    const std::pair<int, int> audioRates[] = {{1, -1}, {2, 64}, {8, 288}, {13, 528}};
    for (auto [choice, kbps] : audioRates)
        EXPECT_EQ(Pick::AudioRate(choice).bitrate, kbps) << choice;
    const std::pair<int, int> samples[] = {{1, -1}, {2, 8000}, {4, 22050}, {7, 48000}};
    for (auto [choice, hz] : samples) EXPECT_EQ(Pick::SampleRate(choice).sampleRate, hz) << choice;
}

namespace {
MediaInfo clip() {
    MediaInfo m;
    m.durationSeconds = 10;
    m.hasVideo = true;
    m.videoStream = 0;
    m.videoCodec = "h264";
    m.width = 160;
    m.height = 120;
    m.fpsNum = 15;
    m.fpsDen = 1;
    m.hasAudio = true;
    m.audioStream = 1;
    m.audioCodec = "aac";
    m.sampleRate = 8000;
    m.channels = 6;
    return m;
}

QString after(const QStringList& args, const char* option) {
    const qsizetype i = args.indexOf(QString::fromLatin1(option));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QStringLiteral("<none>");
}
}  // namespace

TEST(ConversionPlan, AdaptsToWhatCodecAndContainerDemand) {
    ConversionSettings s;
    // MPEG with MPEG-1 video from a 15 fps, 8 kHz, six-channel source at 240 kbit/s.
    s.format = Pick::Format(2);
    s.videoCodec = Pick::VideoCodec(6);
    s.audioBitrate = 240;
    ConversionPlan p = PlanConversion(s, clip(), "/in/-x.mp4", "/out/a:b.mpg");
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_TRUE(after(p.arguments, "-vf").contains("fps=24000/1001"));  // nearest MPEG rate
    EXPECT_EQ(after(p.arguments, "-r"), "<none>");
    EXPECT_EQ(after(p.arguments, "-ar"), "16000");  // mp2's lowest rate
    EXPECT_EQ(after(p.arguments, "-b:a"), "160k");  // highest MPEG-2 low-rate mp2 rate
    EXPECT_EQ(after(p.arguments, "-i"), "file:/in/-x.mp4");
    EXPECT_EQ(p.arguments.last(), "file:/out/a:b.mpg");

    // FLV: MP3 only at Flash rates; 3GP: H.263 sizes, letterboxed, two channels.
    s = ConversionSettings{};
    s.format = Pick::Format(5);
    p = PlanConversion(s, clip(), "/in/a", "/out/b");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(after(p.arguments, "-ar"), "11025");
    EXPECT_EQ(after(p.arguments, "-ac"), "2");
    s.format = Pick::Format(9);
    p = PlanConversion(s, clip(), "/in/a", "/out/b");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(after(p.arguments, "-c:v"), "h263");
    EXPECT_EQ(after(p.arguments, "-vf"), "scale=176:132,pad=176:144:(ow-iw)/2:(oh-ih)/2");

    // A picture size beyond what the codec makes: scaled down, same shape.
    s = ConversionSettings{};
    s.format = Pick::Format(4);                // MOV
    s.videoCodec = Pick::VideoCodec(9);        // H.263+
    s.videoResolution = Pick::Resolution(23);  // 3840x2160
    p = PlanConversion(s, clip(), "/in/a", "/out/b");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(after(p.arguments, "-vf"), "scale=2048:1152");
    EXPECT_TRUE(p.adaptations.join("|").contains("frame 2048x1152 for h263p"));

    // PCM variants the container can hold; unsigned 16 bit has none in WAV but
    // signed 16 bit little endian fits.
    s = ConversionSettings{};
    s.format = Pick::Format(13);
    s.audioCodec = Pick::AudioCodec(18);
    p = PlanConversion(s, clip(), "/in/a", "/out/b");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(after(p.arguments, "-c:a"), "pcm_s16le");
    EXPECT_FALSE(p.expectVideo);
}

TEST(ConversionPlan, RefusesWhatCannotWorkNamingCodecAndFormat) {
    ConversionSettings s;
    s.format = Pick::Format(7);           // MP4
    s.videoCodec = Pick::VideoCodec(18);  // Snow
    ConversionPlan p = PlanConversion(s, clip(), "/in/a", "/out/b");
    EXPECT_FALSE(p.ok);
    EXPECT_TRUE(p.error.contains("Snow")) << p.error.toStdString();
    EXPECT_TRUE(p.error.contains("MP4 - MPEG4 Container"));

    s = ConversionSettings{};
    s.format = Pick::Format(12);         // MP3
    s.audioCodec = Pick::AudioCodec(4);  // A-law
    p = PlanConversion(s, clip(), "/in/a", "/out/b");
    EXPECT_FALSE(p.ok);
    EXPECT_TRUE(p.error.contains("PCM A law format"));

    // Copies only where the container takes the source's codec: the clip's
    // H.264 fits MP4 and AVI, not Ogg; its AAC fits MP4 and ADTS, not MP3.
    struct CopyCase {
        int format, video, audio;
        bool ok;
    };
    const CopyCase copies[] = {
        {7, 3, 3, true}, {1, 3, 1, true},  {11, 3, 1, false}, {15, 1, 3, true}, {12, 1, 3, false},
        {5, 3, 1, true}, {6, 3, 1, false}, {7, 8, 1, false},  // H.263 is for 3GP, not MP4
    };
    for (const CopyCase& c : copies) {
        SCOPED_TRACE(c.format * 100 + c.video * 10 + c.audio);
        s = ConversionSettings{};
        s.format = Pick::Format(c.format);
        s.videoCodec = Pick::VideoCodec(c.video);
        s.audioCodec = Pick::AudioCodec(c.audio);
        p = PlanConversion(s, clip(), "/in/a", "/out/b");
        EXPECT_EQ(p.ok, c.ok) << p.error.toStdString();
        if (!p.ok) {
            EXPECT_TRUE(p.error.contains(Pick::Format(c.format).text));
        }
    }

    MediaInfo silent = clip();
    silent.hasAudio = false;
    s = ConversionSettings{};
    s.format = Pick::Format(12);
    p = PlanConversion(s, silent, "/in/a", "/out/b");
    EXPECT_FALSE(p.ok);
    EXPECT_TRUE(p.error.contains("no audio"));
}

TEST(ConversionPlan, RangeLimitAndTags) {
    ConversionSettings s;
    s.start = 2;
    s.length = 20;  // beyond the end: the check expects what is there
    s.sizeLimitMB = 3;
    s.writeTags = true;
    s.title = "-t 5";
    s.author = "Me";
    ConversionPlan p = PlanConversion(s, clip(), "/in/a", "/out/b");
    ASSERT_TRUE(p.ok);
    EXPECT_LT(p.arguments.indexOf("-ss"), p.arguments.indexOf("-i"));
    EXPECT_EQ(after(p.arguments, "-ss"), "2.000");
    EXPECT_EQ(after(p.arguments, "-t"), "20.000");
    // The limit is a budget: the video rate is capped so that 8 s fit in 3 MB,
    // and the hard stop keeps room for what the encoders still hold.
    const qint64 stop = after(p.arguments, "-fs").toLongLong();
    EXPECT_LE(stop, 3 * 1024 * 1024);
    EXPECT_GE(stop, 3 * 1024 * 1024 * 9 / 10);
    const int cap = after(p.arguments, "-maxrate").chopped(1).toInt();
    EXPECT_GT(cap, 0);
    EXPECT_LE(cap, 3 * 1024 * 1024 * 8 / 1000 / 8);
    EXPECT_TRUE(p.arguments.contains("title=-t 5"));
    EXPECT_TRUE(p.arguments.contains("artist=Me"));
    EXPECT_FALSE(p.arguments.contains("comment="));  // empty tags are not written
    EXPECT_DOUBLE_EQ(p.expectedSeconds, 8);
}
