// Every codec the choice table lets a format hold, written into that format
// from a tiny clip: the engine either refuses the pair by name or writes a
// file that ffmpeg itself decodes without a single error.
#include "ChoiceTable.h"
#include "EngineTestSupport.h"
#include "FfmpegEngine.h"
#include "TestEnvironment.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ChoiceTable;

namespace {

// The choice number of the first entry that names `encoder`.
template <typename Choice>
int ChoiceFor(const QList<Choice>& table, const QString& encoder) {
    for (qsizetype i = 0; i < table.size(); ++i)
        if (table.at(i).encoder == encoder)
            return int(i) + 1;
    return 0;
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
        const FormatChoice& format = Format(f);
        // The encoders a scenario can choose (the others are listed so that a
        // copied stream of their codec is accepted).
        QStringList videos, audios;
        for (const QString& e : format.videoEncoders)
            if (ChoiceFor(VideoCodecs(), e) > 0)
                videos << e;
        for (const QString& e : format.audioEncoders)
            if (ChoiceFor(AudioCodecs(), e) > 0)
                audios << e;
        ASSERT_FALSE(audios.isEmpty()) << format.text.toStdString();
        // Each video encoder with one of the audio encoders, in turn, so that
        // every one of both lists is written once.
        const qsizetype pairs = std::max(videos.size(), audios.size());
        for (qsizetype i = 0; i < pairs; ++i) {
            const QString video = videos.isEmpty() ? kNone : videos.at(i % videos.size());
            const QString audio = audios.at(i % audios.size());
            const int videoChoice = video == kNone ? 2 : ChoiceFor(VideoCodecs(), video);
            const int audioChoice = ChoiceFor(AudioCodecs(), audio);
            SCOPED_TRACE((format.text + " / " + video + " / " + audio).toStdString());

            const QString out =
                dir.filePath(QStringLiteral("f%1_%2.%3").arg(f).arg(i).arg(format.extension));
            ASSERT_EQ(engine.OpenSource(source), 0);
            engine.setSourceFile(source);
            engine.setDestinationFile(out);
            engine.setConvertTo(f);
            engine.setVideoCodec(videoChoice);
            engine.setAudioCodec(audioChoice);
            const ConvertRun run = RunConversion(engine, 60000);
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

}  // namespace
