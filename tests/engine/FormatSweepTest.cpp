// Every codec the choice table lets a format hold, written into that format
// from a tiny clip: the engine either refuses the pair by name or writes a
// file that ffmpeg itself decodes without a single error.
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

// The first entry that names `encoder`, or none.
template <typename Choice>
const Choice* ChoiceFor(const QList<Choice>& table, const QString& encoder) {
    for (const Choice& choice : table)
        if (choice.encoder == encoder)
            return &choice;
    return nullptr;
}

// What ffmpeg says while decoding every stream of the file, errors only.
QString DecodeErrors(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-nostdin", "-i", "file:" + path, "-f", "null", "-"});
    if (!ffmpeg.waitForFinished(60000))
        return "ffmpeg did not finish";
    const QString errors = QString::fromUtf8(ffmpeg.readAllStandardError()).trimmed();
    if (ffmpeg.exitCode() != 0 && errors.isEmpty())
        return QStringLiteral("exit code %1").arg(ffmpeg.exitCode());
    return errors;
}

// How many bytes of sound ffmpeg decodes from the file (mono, 8 kHz, 16 bit).
qint64 DecodedSoundBytes(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-nostdin", "-i", "file:" + path, "-vn", "-ac", "1",
                            "-ar", "8000", "-f", "s16le", "-"});
    if (!ffmpeg.waitForFinished(60000))
        return -1;
    return ffmpeg.readAllStandardOutput().size();
}

TEST(FormatSweep, EveryAcceptedPairGivesAFileFfmpegDecodes) {
    QTemporaryDir dir;
    // H.263's smallest frame, so that no encoder has to change the size.
    const QString source = dir.filePath("clip.mkv");
    ASSERT_TRUE(
        TestMedia::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=128x96:rate=25:duration=0.4",
                              "-f", "lavfi", "-i", "sine=sample_rate=48000:duration=0.4", "-ac",
                              "2", "-c:v", "ffv1", "-c:a", "pcm_s16le", "file:" + source}));
    FfmpegEngine engine;
    int converted = 0;
    for (int f = 1; f <= Formats().size(); ++f) {
        const FormatChoice& format = Pick::Format(f);
        // The encoders a scenario can choose (the others are listed so that a
        // copied stream of their codec is accepted).
        QStringList videos, audios;
        for (const QString& e : format.videoEncoders)
            if (ChoiceFor(VideoCodecs(), e))
                videos << e;
        for (const QString& e : format.audioEncoders)
            if (ChoiceFor(AudioCodecs(), e))
                audios << e;
        ASSERT_FALSE(audios.isEmpty()) << format.text.toStdString();
        // Each video encoder with one of the audio encoders, in turn, so that
        // every one of both lists is written once.
        const qsizetype pairs = std::max(videos.size(), audios.size());
        for (qsizetype i = 0; i < pairs; ++i) {
            const QString video = videos.isEmpty() ? kNone : videos.at(i % videos.size());
            const QString audio = audios.at(i % audios.size());
            ConversionJob job;
            job.format = format;
            job.videoCodec =
                video == kNone ? VideoCodecNamed("Empty") : *ChoiceFor(VideoCodecs(), video);
            job.audioCodec = *ChoiceFor(AudioCodecs(), audio);
            SCOPED_TRACE((format.text + " / " + video + " / " + audio).toStdString());

            const QString out =
                dir.filePath(QStringLiteral("f%1_%2.%3").arg(f).arg(i).arg(format.extension));
            ASSERT_EQ(engine.OpenSource(source), 0);
            job.source = source;
            job.output = out;
            const ConvertRun run = RunConversion(engine, job, 60000);
            ASSERT_TRUE(run.done);
            if (!run.errorCodes.isEmpty()) {
                // A refusal names the format; nothing else may go wrong.
                EXPECT_EQ(run.errorCodes, QList<int>{FfmpegEngine::SettingsCannotWork})
                    << run.errorMessages.join("\n").toStdString();
                EXPECT_TRUE(run.errorMessages.value(0).contains(format.text))
                    << run.errorMessages.join("\n").toStdString();
                continue;
            }
            ++converted;
            EXPECT_EQ(DecodeErrors(out).toStdString(), "");
        }
    }
    // The sweep wrote files, not just refusals.
    EXPECT_GT(converted, 80);
}

// "Same Audio Codec" copies the source's sound as it is: into every format,
// from sources of the common codecs, the engine refuses the copy by the
// codec's and the format's names or writes a file whose sound decodes (a WAV
// takes AAC or Vorbis from FFmpeg's writer, but nothing reads it back).
TEST(FormatSweep, ACopiedSoundIsRefusedByNameOrDecodes) {
    QTemporaryDir dir;
    const struct {
        const char* encoder;
        const char* codec;  // as the probe names it
    } sources[] = {{"aac", "aac"},        {"libvorbis", "vorbis"}, {"libopus", "opus"},
                   {"libmp3lame", "mp3"}, {"ac3", "ac3"},          {"flac", "flac"}};
    const AudioCodecChoice* copy = ChoiceFor(AudioCodecs(), kCopy);
    ASSERT_NE(copy, nullptr);
    FfmpegEngine engine;
    int converted = 0, refused = 0;
    for (const auto& s : sources) {
        const QString source = dir.filePath(QStringLiteral("%1.mkv").arg(s.codec));
        ASSERT_TRUE(
            TestMedia::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=128x96:rate=25:duration=0.4",
                                  "-f", "lavfi", "-i", "sine=sample_rate=48000:duration=0.4", "-ac",
                                  "2", "-c:v", "ffv1", "-c:a", s.encoder, "file:" + source}));
        for (int f = 1; f <= Formats().size(); ++f) {
            const FormatChoice& format = Pick::Format(f);
            SCOPED_TRACE((QString(s.codec) + " into " + format.text).toStdString());
            const QString out =
                dir.filePath(QStringLiteral("%1_%2.%3").arg(s.codec).arg(f).arg(format.extension));
            ASSERT_EQ(engine.OpenSource(source), 0);
            ConversionJob job;
            job.source = source;
            job.output = out;
            job.format = format;
            job.audioCodec = *copy;
            const ConvertRun run = RunConversion(engine, job, 60000);
            ASSERT_TRUE(run.done);
            if (!run.errorCodes.isEmpty()) {
                ++refused;
                EXPECT_EQ(run.errorCodes, QList<int>{FfmpegEngine::SettingsCannotWork})
                    << run.errorMessages.join("\n").toStdString();
                const QString said = run.errorMessages.value(0);
                EXPECT_TRUE(said.contains(format.text) && said.contains(s.codec))
                    << said.toStdString();
                continue;
            }
            ++converted;
            EXPECT_EQ(DecodeErrors(out).toStdString(), "");
            EXPECT_GT(DecodedSoundBytes(out), 4000);
        }
    }
    // Copies were both written and refused.
    EXPECT_GT(converted, 30);
    EXPECT_GT(refused, 10);
}

}  // namespace
