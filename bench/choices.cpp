// bench/run choices: not a speed benchmark but a sweep. Converts a 1-second
// clip with every format against every video and audio codec, and every
// video codec against the resolutions, frame rates and quality choices, and
// every audio codec against the audio rates and sample rates. Each case must
// give a file or a refusal that names what cannot work (code 2); anything
// else is listed as a failure.
#include "BenchCommon.h"
#include "ChoiceTable.h"
#include "FfmpegEngine.h"
#include "JobPicks.h"

#include <QCoreApplication>
#include <QFile>

#include <functional>

namespace {
// Counts the cases of the sweep by how they ended: a file, a refusal with code SettingsCannotWork,
// or any other error code.
struct Outcome {
    int ok = 0, refused = 0, failed = 0;
};

// A format that holds the codec (by the table), AVI first.
int fittingFormat(const QString& encoder, bool video) {
    // Format choices are 1-based while the table's list is 0-based, hence formats.at(f - 1) below;
    // the loop tries the choices in the fixed order given and takes the first whose table lists
    // the encoder among its video or audio encoders.
    const QList<ChoiceTable::FormatChoice>& formats = ChoiceTable::Formats();
    for (int f : {1, 4, 7, 5, 9, 11, 13, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}) {
        const ChoiceTable::FormatChoice& format = formats.at(f - 1);
        if ((video ? format.videoEncoders : format.audioEncoders).contains(encoder))
            return f;
    }
    // When no format in the order lists the encoder, choice 1 is used, so the case still runs and
    // can end in a refusal or a failure.
    return 1;
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // With no argument the work folder is the current folder; the clip and every output are
    // written there.
    const QString work = app.arguments().value(1, QStringLiteral("."));
    const QString source = work + "/clip.avi";
    // A one-second 160x120 clip with a stereo sine keeps each of the many cases short.
    if (!Bench::Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-f",
                        "lavfi", "-i", "sine=sample_rate=44100:duration=1", "-ac", "2",
                        "file:" + source}))
        return 1;

    FfmpegEngine engine;
    // Each case runs app.exec() to its end, and ConvertDone is what quits that loop.
    QObject::connect(&engine, &VideoEngine::ConvertDone, &app, &QCoreApplication::quit);
    int lastCode = 0;
    QString lastMessage;
    // Only the last ConvertError of a case is kept; run() resets lastCode before each case, so a
    // case with no error counts as ok.
    QObject::connect(&engine, &VideoEngine::ConvertError, [&](int code, const QString& message) {
        lastCode = code;
        lastMessage = message;
    });
    Outcome outcome;
    int n = 0;
    // Builds a fresh job, lets `set` fill in the choices for this case, then points it at the
    // source and a new output, prepares and starts the engine, and waits in the event loop.
    auto run = [&](const QString& label, const std::function<void(ConversionJob&)>& set) {
        ConversionJob job;
        set(job);
        // The source is opened again for every case before Prepare, as the conversion window does
        // per item.
        engine.OpenSource(source);
        job.source = source;
        // Outputs carry no extension: n = 0 gives "<work>/out0"; n also ends as the number of
        // cases reported in the result.
        const QString out = QStringLiteral("%1/out%2").arg(work).arg(n++);
        job.output = out;
        lastCode = 0;
        engine.Prepare(job);
        engine.Start();
        app.exec();
        if (lastCode == 0) {
            ++outcome.ok;
        } else if (lastCode == FfmpegEngine::SettingsCannotWork) {
            ++outcome.refused;
            // Only the first line of a refusal's message is printed, which is enough to name what
            // cannot work.
            Bench::Say("refused " + label + ": " + lastMessage.section("\r\n", 0, 0));
        } else {
            ++outcome.failed;
            // A failure prints the whole message, its "\r\n" lines joined with " | " so it stays
            // on one output line.
            Bench::Say(QStringLiteral("FAILED %1: code %2: %3")
                           .arg(label)
                           .arg(lastCode)
                           .arg(lastMessage.split("\r\n").join(" | ")));
        }
        // The output is deleted after each case so the sweep does not fill the disk; when a
        // refusal left no file, the remove simply fails.
        QFile::remove(out);
    };

    using namespace ChoiceTable;
    // Every format is crossed with every video codec choice and with every audio codec choice, all
    // counted from 1 up to the table size.
    for (int f = 1; f <= Formats().size(); ++f) {
        for (int v = 1; v <= VideoCodecs().size(); ++v)
            run(QStringLiteral("format %1 video %2").arg(f).arg(v), [&](ConversionJob& job) {
                job.format = Pick::Format(f);
                job.videoCodec = Pick::VideoCodec(v);
            });
        for (int a = 1; a <= AudioCodecs().size(); ++a)
            run(QStringLiteral("format %1 audio %2").arg(f).arg(a), [&](ConversionJob& job) {
                job.format = Pick::Format(f);
                job.audioCodec = Pick::AudioCodec(a);
            });
    }
    // Video codec choices from 4 up are also swept against resolutions, frame rates and rate
    // choices, each in the format fittingFormat picks for its encoder.
    for (int v = 4; v <= VideoCodecs().size(); ++v) {
        const int f = fittingFormat(Pick::VideoCodec(v).encoder, true);
        for (int r = 1; r <= Resolutions().size(); ++r)
            run(QStringLiteral("video %1 resolution %2").arg(v).arg(r), [&](ConversionJob& job) {
                job.format = Pick::Format(f);
                job.videoCodec = Pick::VideoCodec(v);
                job.videoResolution = Pick::Resolution(r);
            });
        for (int fps = 1; fps <= FrameRates().size(); ++fps)
            run(QStringLiteral("video %1 fps %2").arg(v).arg(fps), [&](ConversionJob& job) {
                job.format = Pick::Format(f);
                job.videoCodec = Pick::VideoCodec(v);
                job.videoFPS = Pick::FrameRate(fps);
            });
        // Pick::VideoRate sets the job itself from the rate choice number; only these listed
        // choices are tried.
        for (int rate : {2, 3, 12, 14, 17, 18, 19})
            run(QStringLiteral("video %1 rate %2").arg(v).arg(rate), [&](ConversionJob& job) {
                job.format = Pick::Format(f);
                job.videoCodec = Pick::VideoCodec(v);
                Pick::VideoRate(job, rate);
            });
    }
    // Audio codec choices from 4 up are swept against the audio rates and sample rates in a format
    // that holds their encoder.
    for (int a = 4; a <= AudioCodecs().size(); ++a) {
        const int f = fittingFormat(Pick::AudioCodec(a).encoder, false);
        for (int r = 1; r <= AudioRates().size(); ++r)
            run(QStringLiteral("audio %1 rate %2").arg(a).arg(r), [&](ConversionJob& job) {
                job.format = Pick::Format(f);
                job.audioCodec = Pick::AudioCodec(a);
                Pick::AudioRate(job, r);
            });
        for (int s = 1; s <= SampleRates().size(); ++s)
            for (int c = 0; c <= 2; c += 1)
                run(QStringLiteral("audio %1 sample %2 channels %3").arg(a).arg(s).arg(c),
                    [&](ConversionJob& job) {
                        job.format = Pick::Format(f);
                        job.audioCodec = Pick::AudioCodec(a);
                        Pick::AudioSample(job, s);
                        job.audioChannels = c;
                    });
    }
    Bench::Result("choices",
                  {QStringLiteral("cases=%1").arg(n), QStringLiteral("ok=%1").arg(outcome.ok),
                   QStringLiteral("refused=%1").arg(outcome.refused),
                   QStringLiteral("failed=%1").arg(outcome.failed)});
    // Refusals do not fail the sweep; the exit code is 1 only when some case ended with another
    // error.
    return outcome.failed == 0 ? 0 : 1;
}
