// Today's formats and codecs, appended to the choice lists: each pair the
// table allows converts a generated clip into a file that ffprobe reads with
// the chosen codecs, and each pair it does not is refused with both names.
#include "ChoiceTable.h"
#include "EngineTestSupport.h"
#include "FfmpegEngine.h"
#include "JobPicks.h"
#include "TestMedia.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ChoiceTable;

namespace {

// Choice numbers of the appended entries.
enum : int {
    AVI = 1,
    MOV = 4,
    SWF = 6,
    MP4 = 7,
    WAV = 13,
    OGG = 14,
    MKV = 19,
    WEBM,
    M4A,
    FLAC,
    OPUS
};
enum : int { VideoDefault = 1, VideoNone = 2, X264 = 19, X265, VP9, AV1 };
enum : int { AudioDefault = 1, AAC = 9, Vorbis = 12, Opus = 19, Flac };

struct Pair {
    int format, video, audio;
    const char* streams;  // "video audio" codec names ffprobe reads, "-" for none
};

void PrintTo(const Pair& p, std::ostream* os) {
    *os << Pick::Format(p.format).text.toStdString() << ", "
        << Pick::VideoCodec(p.video).text.toStdString() << ", "
        << Pick::AudioCodec(p.audio).text.toStdString();
}

std::string Name(const ::testing::TestParamInfo<Pair>& info) {
    return QStringLiteral("f%1_v%2_a%3")
        .arg(info.param.format)
        .arg(info.param.video)
        .arg(info.param.audio)
        .toStdString();
}

// Codec names of the file's streams by kind, as ffprobe reads them.
QString ProbedStreams(const QString& path) {
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,codec_name", "-of",
                              "csv=p=0", "file:" + path});
    if (!ffprobe.waitForFinished(30000) || ffprobe.exitCode() != 0)
        return "unreadable";
    QString video = "-", audio = "-";
    for (const QString& line : QString::fromUtf8(ffprobe.readAllStandardOutput()).split('\n')) {
        const QStringList fields = line.trimmed().split(',');
        if (fields.size() == 2)
            (fields[1] == "video" ? video : audio) = fields[0];
    }
    return video + " " + audio;
}

// One item through the engine as the conversion window sets it up.
struct Choices {
    int format, video = 1, audio = 1, resolution = 1, fps = 1;
};
ConvertRun Convert(FfmpegEngine& engine, const QString& source, const QString& out,
                   const Choices& c) {
    EXPECT_EQ(engine.OpenSource(source), 0);
    ConversionJob job;
    job.source = source;
    job.output = out;
    job.format = Pick::Format(c.format);
    job.videoCodec = Pick::VideoCodec(c.video);
    job.audioCodec = Pick::AudioCodec(c.audio);
    job.videoResolution = Pick::Resolution(c.resolution);
    job.videoFPS = Pick::FrameRate(c.fps);
    return RunConversion(engine, job, 120000);
}

class ModernPair : public ::testing::TestWithParam<Pair> {
protected:
    QTemporaryDir m_dir;
};

TEST_P(ModernPair, ConvertsToTheChosenCodecs) {
    const Pair& c = GetParam();
    const QString source = TestMedia::VideoWithAudio(m_dir.filePath("clip.avi"), 1);
    const QString out = m_dir.filePath("out." + Pick::Format(c.format).extension);
    FfmpegEngine engine;
    const ConvertRun run = Convert(engine, source, out, {c.format, c.video, c.audio});
    ASSERT_TRUE(run.done);
    ASSERT_TRUE(run.errorCodes.isEmpty()) << run.errorMessages.join("\n").toStdString();
    EXPECT_EQ(ProbedStreams(out), c.streams);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ModernPair,
    ::testing::Values(
        // The new containers at their defaults and with each new codec.
        Pair{MKV, VideoDefault, AudioDefault, "h264 aac"}, Pair{MKV, X265, Flac, "hevc flac"},
        Pair{MKV, AV1, Opus, "av1 opus"}, Pair{MKV, VP9, Vorbis, "vp9 vorbis"},
        Pair{WEBM, VideoDefault, AudioDefault, "vp9 opus"}, Pair{WEBM, AV1, Opus, "av1 opus"},
        Pair{M4A, VideoDefault, AudioDefault, "- aac"}, Pair{FLAC, VideoNone, Flac, "- flac"},
        Pair{OPUS, VideoDefault, Opus, "- opus"},
        // The new codecs in the older containers that hold them.
        Pair{MP4, X264, AAC, "h264 aac"}, Pair{MP4, X265, Opus, "hevc opus"},
        Pair{MP4, VP9, AudioDefault, "vp9 aac"}, Pair{MP4, AV1, AudioDefault, "av1 aac"},
        Pair{MOV, X265, AudioDefault, "hevc aac"}, Pair{OGG, VideoNone, Opus, "- opus"},
        Pair{OGG, VideoNone, Flac, "- flac"}),
    Name);

TEST(ModernChoices, ImpossiblePairsAreRefusedByName) {
    QTemporaryDir dir;
    const QString source = TestMedia::VideoWithAudio(dir.filePath("clip.avi"), 1);
    const struct {
        int format, video, audio;
        const char* named;  // the choice the refusal names besides the format
    } cases[] = {
        {WEBM, X264, AudioDefault, "H.264 (x264)"},
        {WEBM, VideoDefault, AAC, "MP4-AAC"},
        {AVI, AV1, AudioDefault, "AV1"},
        {MP4, VideoDefault, Flac, "FLAC"},
        {M4A, VideoNone, Opus, "Opus"},
        {OPUS, VideoNone, Flac, "FLAC"},
        {FLAC, VideoNone, Opus, "Opus"},
        {WEBM, X265, AudioDefault, "H.265 (x265)"},
        // "A General" with WAV chosen as its format: AAC has no place in WAV.
        {WAV, VideoDefault, AAC, "MP4-AAC"},
        // A Flash movie without a picture is never finished.
        {SWF, VideoNone, AudioDefault, "Empty"},
    };
    FfmpegEngine engine;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        const ConvertRun run =
            Convert(engine, source, dir.filePath("refused"), {c.format, c.video, c.audio});
        ASSERT_TRUE(run.done);
        ASSERT_EQ(run.errorCodes, QList<int>{FfmpegEngine::SettingsCannotWork});
        const QString message = run.errorMessages.value(0);
        EXPECT_TRUE(message.contains(c.named)) << message.toStdString();
        EXPECT_TRUE(message.contains(Pick::Format(c.format).text)) << message.toStdString();
        EXPECT_TRUE(engine.DestinationFile().isEmpty());
    }
}

TEST(ModernChoices, NewPictureSizesAndRatesComeOutAsChosen) {
    QTemporaryDir dir;
    const QString source = TestMedia::VideoWithAudio(dir.filePath("clip.avi"), 1);
    const struct {
        int video, resolution, fps;
        const char* expected;  // width,height,r_frame_rate
    } cases[] = {
        {X264, 21, 11, "1280,720,50/1"},  // 1280x720, 50 fps
        {VP9, 22, 12, "1920,1080,60/1"},  // 1920x1080, 60 fps
    };
    FfmpegEngine engine;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const QString out = dir.filePath(QStringLiteral("size%1.mkv").arg(c.resolution));
        const ConvertRun run =
            Convert(engine, source, out, {MKV, c.video, AudioDefault, c.resolution, c.fps});
        ASSERT_TRUE(run.errorCodes.isEmpty()) << run.errorMessages.join("\n").toStdString();
        QProcess ffprobe;
        ffprobe.start("ffprobe",
                      {"-v", "error", "-select_streams", "v", "-show_entries",
                       "stream=width,height,r_frame_rate", "-of", "csv=p=0", "file:" + out});
        ASSERT_TRUE(ffprobe.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed(), c.expected);
    }
    EXPECT_EQ(Pick::Resolution(23).text, "3840x2160");
}

}  // namespace
