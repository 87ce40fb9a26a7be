/*
 * Tests FfmpegEngine end to end on real media made with ffmpeg's lavfi sources: opening and
 * describing sources, converting into each listed format and codec, honouring picture, sound,
 * range, size-limit and tag settings, and handling aborts, crashes, stalls and bad inputs. Each
 * test makes its files in the fixture's temporary folder, calls load() to open a source and reset
 * the shared job, adjusts the job through the Pick helpers, runs it with RunConversion and then
 * probes the output. Several tests run the FAKE_FFMPEG program and pick its behaviour through the
 * FAKE_FFMPEG_MODE environment variable. Process checks read /proc.
 */
#include "EngineTestSupport.h"
#include "FfmpegEngine.h"
#include "Helpers.h"
#include "JobPicks.h"
#include "MediaProbe.h"
#include "TestMedia.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <csignal>

namespace {
// Gives an empty array when the file cannot be opened, so a comparison with expected content
// simply fails.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from this helper, not from the calling test; the test
// goes on with the file unwritten and fails later.
void writeAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Our child processes whose program name starts with `name`.
QList<int> childProcesses(const QByteArray& name) {
    // Entries without a readable stat file give an empty array and are skipped by the parenthesis
    // check below.
    QList<int> pids;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        const QByteArray stat = readAll("/proc/" + pid + "/stat");
        // The program name sits in parentheses and may itself contain spaces or ')'. It is
        // therefore cut between the first '(' and the last ')' rather than found by splitting on
        // spaces.
        const qsizetype open = stat.indexOf('('), close = stat.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        // After ') ' the fields are the state and then the parent pid. For example, '123 (ffmpeg)
        // S 456 ...' gives the name 'ffmpeg' and fields[1] = 456. Only direct children of this
        // test process are counted.
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (stat.mid(open + 1, close - open - 1).startsWith(name) && fields.size() > 1 &&
            fields[1].toLongLong() == getpid())
            pids << pid.toInt();
    }
    return pids;
}

class EngineTest : public ::testing::Test {
protected:
    // Ends in a slash so that file names can be appended directly.
    QString dir() const { return m_dir.path() + QLatin1Char('/'); }
    // A 2-second 160x120 clip with stereo sound, made once per test.
    QString clip() {
        // Made on first use and cached, so tests that never call clip() do not pay for encoding
        // it; later calls reuse the same path.
        if (m_clip.isEmpty())
            m_clip = TestMedia::VideoWithAudio(dir() + "clip.avi");
        return m_clip;
    }
    // Opens one item's source and starts its job afresh, the way a run does.
    void load(FfmpegEngine& engine, const QString& source, const QString& destination) {
        // Opening comes first so that the engine describes this item. The job is then reset so no
        // setting from a previous case leaks into the next one; every loaded job writes tags.
        ASSERT_EQ(engine.OpenSource(source), 0) << source.toStdString();
        job = ConversionJob{};
        job.source = source;
        job.output = destination;
        job.writeTags = true;
    }
    MediaInfo probe(const QString& path) {
        MediaInfo info;
        QString error;
        // A probe failure is reported but not fatal; the default MediaInfo returned then fails the
        // caller's own checks.
        EXPECT_EQ(ProbeMediaFile(path, info, &error), 0) << error.toStdString();
        return info;
    }
    // Called at the end of tests that convert, so any dot-named file left in the folder makes the
    // test fail and is listed.
    void expectNoTemporaries() {
        EXPECT_TRUE(HiddenFiles(dir()).isEmpty()) << HiddenFiles(dir()).join(' ').toStdString();
    }

    // Deleted with its contents when the fixture is destroyed, taking every test output with it.
    QTemporaryDir m_dir;
    QString m_clip;
    // The job of the item loaded last.
    ConversionJob job;
};
}  // namespace

TEST_F(EngineTest, OpenSourceDescribesTheFileAndForgetsThePreviousSource) {
    FfmpegEngine engine;
    // clip() is expected to give 2 s of mpeg4 at 160x120 and 25 fps with 44.1 kHz stereo; these
    // values are the engine's display texts for it.
    ASSERT_EQ(engine.OpenSource(clip()), 0);
    EXPECT_EQ(engine.TotalLength(), "2");
    // FileInfoText is a time string; converting it back to seconds checks its value without fixing
    // its exact layout.
    EXPECT_EQ(TimeStringAsSeconds(engine.FileInfoText()), 2);
    EXPECT_EQ(engine.SourceVideoCodec(), "mpeg4");
    EXPECT_EQ(engine.SourceVideoResolution(), "160x120");
    EXPECT_EQ(engine.SourceVideoFPS(), "25 fps");
    EXPECT_FALSE(engine.SourceVideoBitrate().isEmpty());
    EXPECT_EQ(engine.SourceAudioSample(), "44100 Hz");
    EXPECT_EQ(engine.SourceAudioChannels(), 2);

    // Reopening on the same engine checks that nothing of the clip, such as its video fields,
    // survives into the audio-only description.
    const QString audio = TestMedia::AudioOnly(dir() + "tone.wav", 1);
    ASSERT_EQ(engine.OpenSource(audio), 0);
    // Without video the video texts are empty: the item is audio.
    EXPECT_TRUE(engine.SourceVideoCodec().isEmpty());
    EXPECT_TRUE(engine.SourceVideoResolution().isEmpty());
    EXPECT_TRUE(engine.SourceVideoFPS().isEmpty());
    EXPECT_EQ(engine.SourceAudioCodec(), "pcm_s16le");
    EXPECT_EQ(engine.SourceAudioChannels(), 1);
}

TEST_F(EngineTest, OpenSourceReadsTheCommonContainers) {
    // Some describe everything in their header, others only in their packets.
    struct Case {
        const char* name;
        const char* videoCodec;
        const char* audioCodec;
        QStringList options;
    };
    // Each case encodes the same 2 s test picture and 44.1 kHz sine. An empty options list leaves
    // the codecs to the container's defaults, which the expected names follow. The MP3 case drops
    // the picture and the Xing header.
    const Case cases[] = {
        {"c.mp4", "h264", "aac", {"-c:v", "libx264", "-c:a", "aac"}},
        {"c.mkv", "h264", "vorbis", {"-c:v", "libx264", "-c:a", "libvorbis"}},
        {"c.mpg", "mpeg1video", "mp2", {}},
        {"c.ts", "mpeg2video", "mp2", {}},
        {"c.flv", "flv1", "mp3", {}},
        {"c.mp3", "", "mp3", {"-vn", "-write_xing", "0"}},
    };
    FfmpegEngine engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir() + c.name;
        // Paths go through 'file:' so that ffmpeg never reads a path as a protocol.
        ASSERT_TRUE(TestMedia::RunFfmpeg(
            QStringList{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f",
                        "lavfi", "-i", "sine=sample_rate=44100:duration=2"} +
            c.options + QStringList{"file:" + path}));
        ASSERT_EQ(engine.OpenSource(path), 0);
        EXPECT_EQ(engine.TotalLength(), "2");
        EXPECT_EQ(engine.SourceVideoCodec(), c.videoCodec);
        EXPECT_EQ(engine.SourceAudioCodec(), c.audioCodec);
        EXPECT_EQ(engine.SourceAudioSample(), "44100 Hz");
        // An empty expected video codec marks the audio-only case, where the picture checks do not
        // apply.
        if (*c.videoCodec) {
            EXPECT_EQ(engine.SourceVideoResolution(), "160x120");
            EXPECT_EQ(engine.SourceVideoFPS(), "25 fps");
            EXPECT_FALSE(engine.SourceVideoBitrate().isEmpty());
        }
    }
}

TEST_F(EngineTest, ProbeListsTheTracksAndTakesTheDefaultSound) {
    // A file whose first sound is not the default one, as phones and editors
    // write them: a French first, the English marked as the default; a
    // subtitle track, an attached font, a chapter, the recording time and
    // place under a phone's own key.
    const QString font = dir() + "font.ttf";
    // The font's bytes are arbitrary; only its presence as an attachment stream matters.
    writeAll(font, QByteArray(64, 'f'));
    const QString subtitles = dir() + "s.srt";
    writeAll(subtitles, "1\n00:00:00,000 --> 00:00:01,000\nHi\n");
    const QString path = dir() + "tracks.mkv";
    // Inputs 0 to 3 are the picture, a 44.1 kHz sound, a 22.05 kHz sound and the subtitles; the
    // different rates let the checks tell which sound was taken.
    const QStringList inputs{"-f", "lavfi",
                             "-i", "testsrc=size=160x120:rate=25:duration=1",
                             "-f", "lavfi",
                             "-i", "sine=sample_rate=44100:duration=1",
                             "-f", "lavfi",
                             "-i", "sine=sample_rate=22050:duration=1",
                             "-i", "file:" + subtitles};
    // All four inputs are mapped, and the attachment adds a fifth stream, so the font becomes
    // stream index 4.
    const QStringList streams{
        "-map", "0",   "-map",    "1",     "-map",          "2",
        "-map", "3",   "-c:v",    "mpeg4", "-c:a",          "mp2",
        "-c:s", "srt", "-attach", font,    "-metadata:s:t", "mimetype=font/ttf"};
    // The first sound (French, titled) loses its default mark and the second (English) gets it, so
    // the default is not the first sound in the file.
    const QStringList tags{
        "-metadata:s:a:0",  "language=fre",
        "-metadata:s:a:0",  "title=Commentary",
        "-metadata:s:a:1",  "language=eng",
        "-disposition:a:0", "0",
        "-disposition:a:1", "default",
        "-metadata",        "creation_time=2021-06-05T10:20:30Z",
        "-metadata",        "com.apple.quicktime.location.ISO6709=+48.8577+002.2950/"};
    ASSERT_TRUE(TestMedia::RunFfmpeg(inputs + streams + tags + QStringList{"file:" + path}));
    const MediaInfo info = probe(path);
    ASSERT_EQ(info.audioTracks.size(), 2);
    // Stream index 2 is the second sound in file order (video 0, sounds 1 and 2), the one marked
    // default.
    EXPECT_EQ(info.audioStream, 2);
    EXPECT_EQ(info.sampleRate, 22050);
    // describe() gives the language, then the title in quotes when there is one.
    EXPECT_EQ(info.audioTracks[0].describe(), "fre \"Commentary\"");
    EXPECT_FALSE(info.audioTracks[0].isDefault);
    EXPECT_EQ(info.audioTracks[1].describe(), "eng");
    EXPECT_TRUE(info.audioTracks[1].isDefault);
    EXPECT_EQ(info.audioTracks[1].sampleRate, 22050);
    ASSERT_EQ(info.subtitleTracks.size(), 1);
    EXPECT_EQ(info.subtitleTracks[0].codec, "subrip");
    EXPECT_FALSE(info.subtitleTracks[0].bitmap);
    // Attachments are listed by stream index: the font comes after the video, the two sounds and
    // the subtitles.
    EXPECT_EQ(info.attachments, QList<int>{4});
    EXPECT_TRUE(info.creationTime.startsWith("2021-06-05T10:20:30"));
    // The place is given back exactly as it was tagged.
    EXPECT_EQ(info.location, "+48.8577+002.2950/");

    // Converted to a format of one sound: the default one, and the engine
    // says what it left out.
    FfmpegEngine engine;
    // MP3 holds one sound. The run must take the default 22.05 kHz track, which the output's
    // sample rate shows, and note the French one as left out.
    load(engine, path, dir() + "one.mp3");
    job.format = Pick::Format(12);  // MP3
    const ConvertRun run = RunConversion(engine, job);
    EXPECT_TRUE(run.errorCodes.isEmpty()) << run.errorMessages.join('|').toStdString();
    EXPECT_EQ(probe(dir() + "one.mp3").sampleRate, 22050);
    EXPECT_EQ(engine.ConvertNotes().join(' ').toStdString(),
              "Only the default audio track (eng) was converted: \"MP3 - MPEG-1 Audio Layer 3\" "
              "files hold one. Left out: fre \"Commentary\".");
    // Nothing of it carries over to the next item.
    ASSERT_EQ(engine.OpenSource(clip()), 0);
    // Opening another source clears the notes, so a run's notes never describe a later item.
    EXPECT_TRUE(engine.ConvertNotes().isEmpty());
}

// What a stream or a file says of itself goes along as the source has it:
// subtitles none of which is shown by default stay so (a forced one stays
// forced), and an MPEG-4 source's brands and its place repeated under a
// language's name are no tags of the output. What a format cannot keep is
// said.
TEST_F(EngineTest, ADataTrackIsNamedNotCopied) {
    // A camera's MOV with a timecode track beside its picture and sound.
    const QString source = dir() + "camera.mov";
    // -timecode on a MOV output writes a timecode data track beside the picture and sound.
    ASSERT_TRUE(
        TestMedia::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-f",
                              "lavfi", "-i", "sine=sample_rate=48000:duration=1", "-c:v", "mpeg4",
                              "-c:a", "aac", "-timecode", "01:00:00:00", "file:" + source}));
    // Confirms that the source really has the data track, so its absence in the output means
    // something.
    EXPECT_EQ(probe(source).dataTracks.size(), 1);
    FfmpegEngine engine;
    const QString out = dir() + "camera.mkv";
    load(engine, source, out);
    job.format = Pick::Format(19);  // MKV
    const ConvertRun run = RunConversion(engine, job);
    ASSERT_TRUE(run.errorCodes.isEmpty()) << run.errorMessages.join('|').toStdString();
    // The check stops at a prefix of the note, so the wording after the track's kind may vary.
    EXPECT_TRUE(engine.ConvertNotes().join(' ').contains("Data tracks left out: eng (timecodes"))
        << engine.ConvertNotes().join(' ').toStdString();
    const MediaInfo made = probe(out);
    EXPECT_TRUE(made.hasVideo && made.hasAudio);
    // The MKV output keeps the picture and sound but carries no data stream.
    EXPECT_TRUE(made.dataTracks.isEmpty());
}

TEST_F(EngineTest, SubtitleMarksAndTagsAreTheSourcesOwn) {
    const QString subtitles = dir() + "s.srt";
    writeAll(subtitles, "1\n00:00:00,000 --> 00:00:01,000\nHi\n");
    const QString font = dir() + "font.ttf";
    writeAll(font, QByteArray(64, 'f'));
    const QString source = dir() + "marks.mkv";
    // The same subtitles go in twice: the first is marked English with its default mark cleared,
    // the second French and forced. A font is attached as well.
    ASSERT_TRUE(TestMedia::RunFfmpeg({"-f",
                                      "lavfi",
                                      "-i",
                                      "testsrc=size=160x120:rate=25:duration=1",
                                      "-f",
                                      "lavfi",
                                      "-i",
                                      "sine=sample_rate=48000:duration=1",
                                      "-i",
                                      "file:" + subtitles,
                                      "-i",
                                      "file:" + subtitles,
                                      "-map",
                                      "0",
                                      "-map",
                                      "1",
                                      "-map",
                                      "2",
                                      "-map",
                                      "3",
                                      "-c:v",
                                      "mpeg4",
                                      "-c:a",
                                      "aac",
                                      "-c:s",
                                      "srt",
                                      "-attach",
                                      font,
                                      "-metadata:s:t",
                                      "mimetype=font/ttf",
                                      "-metadata:s:s:0",
                                      "language=eng",
                                      "-metadata:s:s:1",
                                      "language=fre",
                                      "-disposition:s:0",
                                      "0",
                                      "-disposition:s:1",
                                      "forced",
                                      "file:" + source}));
    // How the streams of a file are marked: "audio:default subtitle:0 ...".
    auto marks = [](const QString& path) {
        // Runs ffprobe directly and waits up to 30 s. With these options each output line reads
        // codec_type,default,forced.
        QProcess ffprobe;
        ffprobe.start("ffprobe", {"-v", "error", "-show_entries",
                                  "stream=codec_type:stream_disposition=default,forced", "-of",
                                  "csv=p=0", "file:" + path});
        ffprobe.waitForFinished(30000);
        QStringList found;
        for (const QString& line :
             QString::fromUtf8(ffprobe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split(',');
            // Only audio and subtitle lines are kept. For example, 'subtitle,0,1' becomes
            // 'subtitle:forced' and 'audio,1,0' becomes 'audio:default'.
            if (f.size() == 3 && (f[0] == "audio" || f[0] == "subtitle"))
                found << f[0] + ":" + (f[1] == "1" ? "default" : "") +
                             (f[2] == "1" ? "forced" : "");
        }
        return found.join(' ');
    };
    // In the source, neither the sound nor either subtitle is marked default; only the French
    // subtitle is forced.
    ASSERT_EQ(marks(source).toStdString(), "audio: subtitle: subtitle:forced");

    // Every output marks its sound as default. MKV keeps the subtitles' marks as they are. WebM
    // also drops the attachment and must say so. The MP4 and MOV writers mark the first subtitle,
    // which the notes must mention.
    const struct {
        int format;
        const char* extension;
        const char* marks;
        const char* notes;  // in the notes, "" for nothing on subtitles or files
    } cases[] = {
        {19, "mkv", "audio:default subtitle: subtitle:forced", ""},
        {20, "webm", "audio:default subtitle: subtitle:forced", "Attached files left out: 1"},
        // The MPEG-4 writer marks the first subtitle track: said.
        {7, "mp4", "audio:default subtitle:default subtitle:forced",
         "No subtitle track of the source is shown by default"},
        {4, "mov", "audio:default subtitle:default subtitle:forced", "show their first one"},
    };
    FfmpegEngine engine;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        const QString out = dir() + "marked." + c.extension;
        load(engine, source, out);
        job.format = Pick::Format(c.format);
        const ConvertRun run = RunConversion(engine, job);
        ASSERT_TRUE(run.errorCodes.isEmpty()) << run.errorMessages.join('|').toStdString();
        EXPECT_EQ(marks(out).toStdString(), c.marks);
        const QString notes = engine.ConvertNotes().join(' ');
        // An empty expected note means the notes must be empty, not just lacking a phrase.
        if (*c.notes)
            EXPECT_TRUE(notes.contains(c.notes)) << notes.toStdString();
        else
            EXPECT_TRUE(notes.isEmpty()) << notes.toStdString();
    }

    // A phone's MPEG-4 file: its brands and the place under "location-eng"
    // stay with it; the place itself goes along.
    const QString phone = dir() + "phone.mp4";
    // The MP4 writer stores brand tags, and location-eng repeats the place under a
    // language-suffixed key.
    ASSERT_TRUE(
        TestMedia::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-f",
                              "lavfi", "-i", "sine=sample_rate=48000:duration=1", "-c:v", "libx264",
                              "-c:a", "aac", "-metadata", "location=+48.8577+002.2950/",
                              "-metadata", "location-eng=+48.8577+002.2950/", "file:" + phone}));
    auto tags = [](const QString& path) {
        QProcess ffprobe;
        ffprobe.start("ffprobe", {"-v", "error", "-show_entries", "format_tags", "-of",
                                  "default=nw=1", "file:" + path});
        ffprobe.waitForFinished(30000);
        // Lowercased, so the key checks below do not depend on how each format cases its tag
        // names.
        return QString::fromUtf8(ffprobe.readAllStandardOutput()).toLower();
    };
    // The source must carry major_brand, so that its absence in the outputs shows it was dropped
    // rather than never there.
    ASSERT_TRUE(tags(phone).contains("major_brand"));
    for (const auto& [format, extension] :
         {std::pair{19, "mkv"}, std::pair{20, "webm"}, std::pair{12, "mp3"}}) {
        SCOPED_TRACE(extension);
        const QString out = dir() + "phone." + extension;
        load(engine, phone, out);
        job.format = Pick::Format(format);
        const ConvertRun run = RunConversion(engine, job);
        ASSERT_TRUE(run.errorCodes.isEmpty()) << run.errorMessages.join('|').toStdString();
        const QString found = tags(out);
        for (const char* gone :
             {"major_brand", "minor_version", "compatible_brands", "location-eng"})
            EXPECT_FALSE(found.contains(gone)) << found.toStdString();
        // The place itself is checked only in MKV and WebM; for MP3 the test checks only that the
        // listed tags are gone.
        if (QString(extension) != "mp3")
            EXPECT_TRUE(found.contains("location=+48.8577+002.2950/")) << found.toStdString();
    }
}

TEST_F(EngineTest, BadSourcesAreRefusedQuickly) {
    // A clip without its index: written with the index at the end, then cut.
    const QString whole = dir() + "whole.mp4";
    ASSERT_TRUE(TestMedia::RunFfmpeg(
        {"-f", "lavfi", "-i", "testsrc=size=160x120:duration=2", "file:" + whole}));
    const QByteArray mp4 = readAll(whole);
    writeAll(dir() + "truncated.mp4", mp4.left(mp4.size() / 2));
    writeAll(dir() + "empty.avi", {});
    // 200000 bytes from a fixed seed, so the noise is the same on every run.
    QByteArray noise(200000, '\0');
    QRandomGenerator random(7);
    for (char& c : noise) c = char(random.bounded(256));
    writeAll(dir() + "noise.avi", noise);
    writeAll(dir() + "notes.txt", "Just some words.\r\nNothing to play here.\r\n");
    // An endless source: a FIFO nobody writes to.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir() + "pipe.avi").constData(), 0600), 0);

    FfmpegEngine engine;
    // A good clip is opened first, so each failed open must also clear what that clip had
    // described.
    ASSERT_EQ(engine.OpenSource(clip()), 0);
    for (const char* name :
         {"truncated.mp4", "empty.avi", "noise.avi", "notes.txt", "pipe.avi", "missing.avi", ""}) {
        SCOPED_TRACE(name);
        QElapsedTimer timer;
        timer.start();
        EXPECT_NE(engine.OpenSource(dir() + name), 0);
        // Each refusal must come within 5 s, including the FIFO that never delivers anything.
        EXPECT_LT(timer.elapsed(), 5000);
        // Nothing of the clip opened before is left to be read as this file's.
        EXPECT_TRUE(engine.SourceVideoCodec().isEmpty());
        EXPECT_TRUE(engine.SourceAudioCodec().isEmpty());
        EXPECT_TRUE(engine.TotalLength().isEmpty());
    }
}

TEST_F(EngineTest, EveryFormatConvertsAtItsDefaults) {
    struct Case {
        int format;
        const char* demuxer;
        bool video;
    };
    // Formats 1 to 18 in list order. demuxer is a substring expected in the probed format name,
    // and formats 12 to 18 give sound only.
    const Case cases[] = {
        {1, "avi", true},   {2, "mpeg", true},  {3, "asf", true},   {4, "mov", true},
        {5, "flv", true},   {6, "swf", true},   {7, "mp4", true},   {8, "asf", true},
        {9, "3gp", true},   {10, "3g2", true},  {11, "ogg", true},  {12, "mp3", false},
        {13, "wav", false}, {14, "ogg", false}, {15, "aac", false}, {16, "ac3", false},
        {17, "mp3", false}, {18, "asf", false},
    };
    FfmpegEngine engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // The .bin extension leaves the chosen format as the only thing that names the container.
        const QString out = dir() + QStringLiteral("out%1.bin").arg(c.format);
        load(engine, clip(), out);
        job.format = Pick::Format(c.format);
        const ConvertRun run = RunConversion(engine, job);
        ASSERT_TRUE(run.done);
        EXPECT_EQ(run.doneCount, 1);
        ASSERT_TRUE(run.errorCodes.isEmpty()) << run.errorMessages.join("\n").toStdString();
        EXPECT_EQ(engine.DestinationFile(), out);
        // Progress ends with 100, and 100 only at the end.
        ASSERT_FALSE(run.percents.isEmpty());
        EXPECT_EQ(run.percents.last(), 100);
        EXPECT_FALSE(run.percent100BeforeDone);
        const MediaInfo info = probe(out);
        EXPECT_TRUE(info.formatName.contains(c.demuxer)) << info.formatName.toStdString();
        EXPECT_EQ(info.hasVideo, c.video);
        EXPECT_TRUE(info.hasAudio);
        // When the probed header gives no duration, ScanMediaDuration supplies it; either way the
        // result must lie within 0.5 s of the clip's 2 s.
        const double seconds =
            info.durationSeconds > 0 ? info.durationSeconds : ScanMediaDuration(out);
        EXPECT_NEAR(seconds, 2, 0.5);
    }
    expectNoTemporaries();
}

TEST_F(EngineTest, EveryVideoCodecInAFittingFormat) {
    struct Case {
        int codec, format;
        const char* expected;  // codec name read back, "" = no video
    };
    // Each codec goes into a container that takes it; codec 9 reads back as h263, and codecs 14
    // and 15 both read back as msmpeg4v2.
    const Case cases[] = {
        {2, 1, ""},           {3, 1, "mpeg4"},      {4, 1, "mpeg4"},  {5, 1, "mpeg4"},
        {6, 2, "mpeg1video"}, {7, 2, "mpeg2video"}, {8, 9, "h263"},   {9, 4, "h263"},
        {10, 4, "svq1"},      {11, 5, "flv1"},      {12, 7, "mpeg4"}, {13, 11, "theora"},
        {14, 1, "msmpeg4v2"}, {15, 1, "msmpeg4v2"}, {16, 3, "wmv1"},  {17, 3, "wmv2"},
        {18, 1, "snow"},
    };
    FfmpegEngine engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        const QString out = dir() + QStringLiteral("v%1.bin").arg(c.codec);
        load(engine, clip(), out);
        job.format = Pick::Format(c.format);
        job.videoCodec = Pick::VideoCodec(c.codec);
        const ConvertRun run = RunConversion(engine, job);
        ASSERT_TRUE(run.errorCodes.isEmpty()) << run.errorMessages.join("\n").toStdString();
        const MediaInfo info = probe(out);
        EXPECT_EQ(info.videoCodec, c.expected);
        // hasVideo must agree with the empty-name convention: an empty expected name means no
        // video stream.
        EXPECT_EQ(info.hasVideo, *c.expected != 0);
        EXPECT_TRUE(info.hasAudio);
    }
}

TEST_F(EngineTest, EveryAudioCodecInAFittingFormat) {
    struct Case {
        int codec, format;
        const char* expected;  // codec name read back, "" = no audio
    };
    const Case cases[] = {
        {2, 1, ""},
        {3, 1, "mp3"},  // the clip's own MP3, copied
        {4, 13, "pcm_alaw"},
        {5, 13, "pcm_mulaw"},
        {6, 16, "ac3"},
        {7, 17, "mp2"},
        {8, 12, "mp3"},
        {9, 15, "aac"},
        {10, 18, "wmav1"},
        {11, 18, "wmav2"},
        {12, 14, "vorbis"},
        {13, 4, "pcm_s8"},
        {14, 4, "pcm_s16be"},
        {15, 13, "pcm_s16le"},
        {16, 13, "pcm_u8"},
        // No format here holds unsigned 16-bit PCM: WAV gets its own 16-bit form.
        {17, 13, "pcm_s16le"},
        {18, 13, "pcm_s16le"},
        // WAV cannot hold signed 8-bit either: its 8-bit form is unsigned.
        {13, 13, "pcm_u8"},
    };
    // The clip's sound in MP3, so that copying it shows.
    const QString source = dir() + "mp3sound.avi";
    // The picture is copied unchanged, so only the sound differs from clip().
    ASSERT_TRUE(TestMedia::RunFfmpeg(
        {"-i", "file:" + clip(), "-c:v", "copy", "-c:a", "libmp3lame", "file:" + source}));
    FfmpegEngine engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 in %2").arg(c.codec).arg(c.format).toStdString());
        const QString out = dir() + QStringLiteral("a%1_%2.bin").arg(c.codec).arg(c.format);
        // Reloaded for each case, since the job is shared and the format and codec change from
        // case to case.
        load(engine, source, out);
        job.format = Pick::Format(c.format);
        job.audioCodec = Pick::AudioCodec(c.codec);
        const ConvertRun run = RunConversion(engine, job);
        ASSERT_TRUE(run.errorCodes.isEmpty()) << run.errorMessages.join("\n").toStdString();
        const MediaInfo info = probe(out);
        EXPECT_EQ(info.audioCodec, c.expected);
    }
}

TEST_F(EngineTest, ChosenPictureAndSoundComeOutAsChosen) {
    FfmpegEngine engine;
    struct Case {
        int format, resolution, aspect, fps, sample, channels;
        int width, height;
        double displayAspect, frameRate;
        int sampleRate, channelCount;
    };
    // format, resolution, aspect and fps are list positions; sample and channels are raw values,
    // where -1 and 0 keep the source's 44.1 kHz and stereo. The expected probed results follow.
    const Case cases[] = {
        // 320x240, 16:9, 15 fps, 22.05 kHz mono in AVI.
        {1, 11, 8, 3, 22050, 1, 320, 240, 16.0 / 9, 15, 22050, 1},
        // Letterbox: the picture is 176x132 inside a 176x144 frame.
        {1, 5, 1, 1, -1, 0, 176, 144, 176.0 / 144, 25, 44100, 2},
        // 3GP at its defaults: H.263 needs one of its sizes; 29.97 fps.
        {9, 1, 1, 9, -1, 0, 176, 144, 176.0 / 144, 29.97, 44100, 2},
        // FLV cannot carry MP3 at 8 kHz: the nearest Flash rate is used.
        {5, 2, 1, 1, 8000, 0, 160, 120, 4.0 / 3, 25, 11025, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution);
        // Outputs are named by resolution position, which differs in each case, so no case
        // overwrites another.
        const QString out = dir() + QStringLiteral("p%1.bin").arg(c.resolution);
        load(engine, clip(), out);
        job.format = Pick::Format(c.format);
        job.videoResolution = Pick::Resolution(c.resolution);
        job.videoAspect = Pick::Aspect(c.aspect);
        job.videoFPS = Pick::FrameRate(c.fps);
        job.audioSampleRate = c.sample;
        job.audioChannels = c.channels;
        const ConvertRun run = RunConversion(engine, job);
        ASSERT_TRUE(run.errorCodes.isEmpty()) << run.errorMessages.join("\n").toStdString();
        const MediaInfo info = probe(out);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        // The tolerances allow for aspect and rate stored as fractions; for example, 29.97 fps
        // comes back as 30000/1001, about 29.970.
        EXPECT_NEAR(info.displayAspect(), c.displayAspect, 0.02);
        EXPECT_NEAR(info.fps(), c.frameRate, 0.01);
        EXPECT_EQ(info.sampleRate, c.sampleRate);
        EXPECT_EQ(info.channels, c.channelCount);
    }
}

TEST_F(EngineTest, RangeSizeLimitAndTags) {
    FfmpegEngine engine;
    // One second from the middle, with progress measured against it.
    load(engine, clip(), dir() + "range.avi");
    // Start 0.5 with length 1 takes the clip's 0.5 to 1.5 s.
    job.start = 0.5;
    job.length = 1;
    ConvertRun run = RunConversion(engine, job);
    ASSERT_TRUE(run.errorCodes.isEmpty()) << run.errorMessages.join("\n").toStdString();
    EXPECT_NEAR(probe(dir() + "range.avi").durationSeconds, 1, 0.2);
    // Progress positions are in source time, so the last one lands near 1.5 rather than 1.
    EXPECT_NEAR(run.lastPosition, 1.5, 0.1);

    // Raw samples cannot be made smaller: 15 s of them do not fit in 1 MB, and
    // the item is refused rather than cut short; 10 s of them do.
    const QString long_ = TestMedia::AudioOnly(dir() + "long.wav", 15);
    load(engine, long_, dir() + "limited.wav");
    job.format = Pick::Format(13);
    job.sizeLimitMB = 1;
    run = RunConversion(engine, job);
    // A refusal is exactly one SettingsCannotWork error, and no file is made at the destination.
    ASSERT_EQ(run.errorCodes, QList<int>{FfmpegEngine::SettingsCannotWork});
    EXPECT_TRUE(run.errorMessages.value(0).contains("cannot fit in the size limit of 1 MB"))
        << run.errorMessages.value(0).toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir() + "limited.wav"));
    load(engine, long_, dir() + "limited.wav");
    job.format = Pick::Format(13);
    job.sizeLimitMB = 1;
    // The same 15 s file, cut to 10 s, fits; the duration check below shows that it was not merely
    // stopped at the limit.
    job.length = 10;
    run = RunConversion(engine, job);
    ASSERT_TRUE(run.errorCodes.isEmpty()) << run.errorMessages.join("\n").toStdString();
    EXPECT_LE(QFileInfo(dir() + "limited.wav").size(), 1024 * 1024);
    EXPECT_NEAR(probe(dir() + "limited.wav").durationSeconds, 10, 0.1);

    // Tags read back in the common formats.
    for (int format : {1, 3, 7, 12, 14}) {
        SCOPED_TRACE(format);
        const QString out = dir() + QStringLiteral("tags%1.bin").arg(format);
        load(engine, clip(), out);
        job.format = Pick::Format(format);
        // Non-ASCII letters, a word starting with a dash, a percent sign, a colon and quotes must
        // all come back unchanged from each container's tags.
        job.title = "Título";
        job.author = "Ann -y Smith";
        job.comment = "50% off: \"quoted\"";
        run = RunConversion(engine, job);
        ASSERT_TRUE(run.errorCodes.isEmpty()) << run.errorMessages.join("\n").toStdString();
        const MediaInfo info = probe(out);
        EXPECT_EQ(info.title, "Título");
        EXPECT_EQ(info.artist, "Ann -y Smith");
        EXPECT_EQ(info.comment, "50% off: \"quoted\"");
    }
}

TEST_F(EngineTest, ASizeLimitIsNeverExceededNorCutShort) {
    // A minute of picture and sound: far more than the limits hold with the
    // formats' own rates.
    const QString source = dir() + "minute.avi";
    // -q:v 2 makes a large, high-quality mpeg4 source, so every limit below makes the engine lower
    // its rates.
    ASSERT_TRUE(TestMedia::RunFfmpeg({"-f", "lavfi", "-i",
                                      "testsrc2=size=160x120:rate=25:duration=60", "-f", "lavfi",
                                      "-i", "sine=frequency=300:sample_rate=44100:duration=60",
                                      "-c:v", "mpeg4", "-q:v", "2", "-ac", "2", "file:" + source}));
    enum Outcome { Fits, DoesNotFit, Refused };
    const struct {
        const char* name;
        int format;
        double megabytes;
        Outcome outcome;
    } cases[] = {
        // The sound's rate is lowered beside the picture's.
        {"MP4", 7, 1, Fits},
        {"MP4", 7, 0.5, Fits},
        {"AVI", 1, 1, Fits},
        {"MKV", 19, 1, Fits},
        {"WEBM", 20, 1, Fits},
        {"MPEG", 2, 1, Fits},
        // Raw samples cannot be made smaller at all.
        {"WAV", 13, 1, Refused},
        // Not even the container's header fits.
        {"MP4", 7, 0.001, DoesNotFit},
    };
    FfmpegEngine engine;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.megabytes));
        const QString out = dir() + QStringLiteral("%1-%2.bin").arg(c.name).arg(c.megabytes);
        load(engine, source, out);
        job.format = Pick::Format(c.format);
        job.sizeLimitMB = c.megabytes;
        // A 180 s timeout, since re-encoding a full minute at lowered rates can take far longer
        // than the default.
        const ConvertRun run = RunConversion(engine, job, 180000);
        EXPECT_EQ(run.doneCount, 1);
        // Megabytes are binary: 1 gives 1048576 bytes, 0.5 gives 524288, and 0.001 gives 1048
        // after truncation.
        const qint64 limit = qint64(c.megabytes * 1024 * 1024);
        if (c.outcome == Fits) {
            ASSERT_TRUE(run.errorCodes.isEmpty()) << run.errorMessages.join("\n").toStdString();
            const qint64 size = QFileInfo(out).size();
            EXPECT_LE(size, limit);
            // More than half the limit shows that the budget was used rather than undershot by
            // far.
            EXPECT_GT(size, limit / 2);
            const MediaInfo info = probe(out);
            EXPECT_TRUE(info.hasAudio);
            // The whole minute, not what fitted before a hard stop.
            const double seconds =
                info.durationSeconds > 0 ? info.durationSeconds : ScanMediaDuration(out);
            EXPECT_GT(seconds, 59);
        } else {
            ASSERT_EQ(run.errorCodes.size(), 1);
            // Refused means turned down before running (SettingsCannotWork); DoesNotFit means the
            // output failed its check after running (OutputCheckFailed). Either way there is
            // exactly one error and no file.
            EXPECT_EQ(run.errorCodes[0], c.outcome == Refused ? FfmpegEngine::SettingsCannotWork
                                                              : FfmpegEngine::OutputCheckFailed);
            const QString message = run.errorMessages.value(0);
            EXPECT_TRUE(message.contains("size limit")) << message.toStdString();
            EXPECT_FALSE(QFileInfo::exists(out));
        }
    }
    expectNoTemporaries();
}

TEST_F(EngineTest, AwkwardFileNamesWorkAsSourceAndDestination) {
    // Both names start with option-like text and contain quotes, percent signs, a colon and
    // non-ASCII letters. Any place where the engine passes a path unquoted, or lets ffmpeg read it
    // as an option or protocol, would fail here.
    const QString source = dir() + "-i it's \"a\" 100% clip: é.avi";
    ASSERT_TRUE(QFile::copy(clip(), source));
    const QString out = dir() + "-y out 50% \"ü\": 'x'.mp4";
    FfmpegEngine engine;
    load(engine, source, out);
    job.format = Pick::Format(7);
    const ConvertRun run = RunConversion(engine, job);
    ASSERT_TRUE(run.errorCodes.isEmpty()) << run.errorMessages.join("\n").toStdString();
    EXPECT_EQ(engine.DestinationFile(), out);
    EXPECT_TRUE(probe(out).hasVideo);
    expectNoTemporaries();
}

TEST_F(EngineTest, AbortMidwayLeavesTheOlderFileAndNoOutput) {
    // A clip long enough and a codec slow enough to be caught mid-way.
    const QString source = dir() + "long.avi";
    ASSERT_TRUE(
        TestMedia::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=30",
                              "-c:v", "mpeg4", "-q:v", "10", "file:" + source}));
    const QString out = dir() + "aborted.avi";
    // The file already at the destination must survive the abort byte for byte.
    writeAll(out, "older file");
    FfmpegEngine engine;
    load(engine, source, out);
    job.videoCodec = Pick::VideoCodec(18);  // Snow
    Pick::VideoRate(job, 17);               // "Insane Quality"
    QElapsedTimer sinceAbort;
    // Abort is called from the first progress callback above zero; because sinceAbort starts only
    // once, later callbacks do not abort again.
    const ConvertRun run = RunConversion(engine, job, 60000, [&](double percent) {
        if (!sinceAbort.isValid() && percent > 0) {
            sinceAbort.start();
            engine.Abort();
        }
    });
    ASSERT_TRUE(sinceAbort.isValid()) << "no progress before the end";
    EXPECT_TRUE(run.done);
    EXPECT_EQ(run.doneCount, 1);
    // An abort ends with ConvertDone alone: it is no error, and 100 is never reported.
    EXPECT_TRUE(run.errorCodes.isEmpty());
    EXPECT_LT(sinceAbort.elapsed(), 10000);
    EXPECT_FALSE(run.percents.contains(100));
    EXPECT_TRUE(engine.DestinationFile().isEmpty());
    EXPECT_EQ(readAll(out), "older file");
    expectNoTemporaries();
}

TEST_F(EngineTest, FfmpegKilledFromOutsideIsAnErrorWithoutOutput) {
    const QString source = dir() + "long.avi";
    ASSERT_TRUE(
        TestMedia::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=30",
                              "-c:v", "mpeg4", "-q:v", "10", "file:" + source}));
    const QString out = dir() + "killed.avi";
    FfmpegEngine engine;
    load(engine, source, out);
    job.videoCodec = Pick::VideoCodec(18);
    Pick::VideoRate(job, 17);
    bool killed = false;
    const ConvertRun run = RunConversion(engine, job, 60000, [&](double percent) {
        if (killed || percent <= 0)
            return;
        // Kills every direct child whose name starts with ffmpeg. killed stays false until one is
        // found, so later callbacks try again.
        for (int pid : childProcesses("ffmpeg")) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
    });
    ASSERT_TRUE(killed);
    // An outside SIGKILL must show as FfmpegCrashed, with no output file and no destination
    // recorded.
    ASSERT_EQ(run.errorCodes, QList<int>{FfmpegEngine::FfmpegCrashed});
    EXPECT_EQ(run.doneCount, 1);
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_TRUE(engine.DestinationFile().isEmpty());
    expectNoTemporaries();
}

TEST_F(EngineTest, MisbehavingConverterGivesOneErrorThenDone) {
    struct Case {
        const char* mode;
        int code;
    };
    const Case cases[] = {
        {"fail", FfmpegEngine::FfmpegFailed},
        {"crash", FfmpegEngine::FfmpegCrashed},
        {"nothing", FfmpegEngine::OutputCheckFailed},
    };
    const QString out = dir() + "kept.avi";
    writeAll(out, "older file");
    // The engine runs the FAKE_FFMPEG program. Each case sets FAKE_FFMPEG_MODE before loading to
    // choose how the program ends.
    FfmpegEngine engine(QStringLiteral(FAKE_FFMPEG));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        qputenv("FAKE_FFMPEG_MODE", c.mode);
        load(engine, clip(), out);
        const ConvertRun run = RunConversion(engine, job, 20000);
        ASSERT_EQ(run.errorCodes, QList<int>{c.code});
        EXPECT_EQ(run.doneCount, 1);
        EXPECT_FALSE(run.percents.contains(100));
        EXPECT_TRUE(engine.DestinationFile().isEmpty());
        EXPECT_EQ(readAll(out), "older file");
        if (c.code == FfmpegEngine::FfmpegFailed) {
            // A first line that names the item, then the converter's last lines.
            const QStringList lines = run.errorMessages[0].split("\r\n");
            EXPECT_TRUE(lines[0].contains("clip.avi")) << lines[0].toStdString();
            EXPECT_TRUE(lines[0].contains("AVI - Audio-Video Interleave"));
            EXPECT_GE(lines.size(), 6);
            EXPECT_TRUE(lines.last().contains("Conversion failed!"));
        }
    }
    expectNoTemporaries();

    // One that ignores "q" and SIGTERM is killed after the grace periods.
    qputenv("FAKE_FFMPEG_MODE", "hang");
    // Grace periods of 200 ms each keep the kill path short; even ending with a kill, the abort
    // must give no error.
    engine.setGracePeriods(200, 200);
    load(engine, clip(), out);
    bool aborted = false;
    const ConvertRun run = RunConversion(engine, job, 20000, [&](double) {
        if (!aborted) {
            aborted = true;
            engine.Abort();
        }
    });
    EXPECT_TRUE(aborted);
    EXPECT_EQ(run.doneCount, 1);
    EXPECT_TRUE(run.errorCodes.isEmpty());
    EXPECT_EQ(readAll(out), "older file");
    expectNoTemporaries();

    // One that stops making progress is stopped after the stall timeout.
    engine.setStallTimeout(500);
    load(engine, clip(), out);
    const ConvertRun stalled = RunConversion(engine, job, 20000);
    EXPECT_EQ(stalled.errorCodes, QList<int>{FfmpegEngine::FfmpegStalled});
    EXPECT_EQ(stalled.doneCount, 1);
    EXPECT_TRUE(stalled.errorMessages.value(0).startsWith(
        "The converter made no progress for 0.5 seconds while converting \"clip.avi\""))
        << stalled.errorMessages.value(0).toStdString();
    // The message names the setting that gives the time.
    EXPECT_TRUE(stalled.errorMessages.value(0).contains("ConverterStallSeconds"));
    EXPECT_EQ(readAll(out), "older file");
    // No converter process may remain after a stall.
    EXPECT_TRUE(childProcesses("fake_ffmpeg").isEmpty());
    expectNoTemporaries();
    // Back to 60 s so that the shutdown case below is not ended early by the stall check.
    engine.setStallTimeout(60000);

    // Shutdown ends a converter that is still running.
    load(engine, clip(), out);
    engine.Prepare(job);
    engine.Start();
    QElapsedTimer wait;
    wait.start();
    // Processes events until the converter process appears, for up to 10 s, so that Shutdown meets
    // a running child.
    while (childProcesses("fake_ffmpeg").isEmpty() && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_FALSE(childProcesses("fake_ffmpeg").isEmpty());
    // The checks right after this call do not wait, so Shutdown must have ended the child by the
    // time it returns.
    engine.Shutdown();
    EXPECT_TRUE(childProcesses("fake_ffmpeg").isEmpty());
    EXPECT_FALSE(engine.IsConverting());
    // Cleared so that later tests in this process are not affected by the mode.
    qunsetenv("FAKE_FFMPEG_MODE");
}

TEST_F(EngineTest, AConverterAtWorkIsNotStoppedWhileItWritesNothing) {
    // Encoders that look ahead take pictures for a long time before anything
    // comes out, and give out their last ones without a word: neither is a
    // stall, even at four times the stall timeout.
    FfmpegEngine engine(QStringLiteral(FAKE_FFMPEG));
    // A 500 ms stall timeout. Both modes must still finish with a written output and no
    // FfmpegStalled error.
    engine.setStallTimeout(500);
    for (const char* mode : {"lookahead", "busy"}) {
        SCOPED_TRACE(mode);
        qputenv("FAKE_FFMPEG_MODE", mode);
        const QString out = dir() + mode + ".avi";
        load(engine, clip(), out);
        const ConvertRun run = RunConversion(engine, job, 60000);
        EXPECT_TRUE(run.errorCodes.isEmpty()) << run.errorMessages.join('|').toStdString();
        EXPECT_EQ(run.doneCount, 1);
        EXPECT_EQ(engine.DestinationFile(), out);
        EXPECT_GT(QFileInfo(out).size(), 0);
    }
    qunsetenv("FAKE_FFMPEG_MODE");
    expectNoTemporaries();
}

TEST_F(EngineTest, ConvertersSideBySideShareTheCores) {
    // Alone, ffmpeg takes what it likes; beside another, each one started
    // gets its share of the cores for its own threads.
    qputenv("FAKE_FFMPEG_MODE", "stall");
    // Three engines run the FAKE_FFMPEG program in 'stall' mode, which keeps each one converting
    // until it is stopped, so their runs overlap.
    FfmpegEngine first(QStringLiteral(FAKE_FFMPEG)), second(QStringLiteral(FAKE_FFMPEG)),
        third(QStringLiteral(FAKE_FFMPEG));
    const auto threads = [](const FfmpegEngine& engine) {
        const QStringList a = engine.LastArguments();
        // lastIndexOf, because several -threads options may appear and the last one comes just
        // before the output.
        const qsizetype at = a.lastIndexOf("-threads");
        return at >= 0 ? a.value(at + 1) : QString();
    };
    const auto start = [&](FfmpegEngine& engine, const char* name) {
        load(engine, clip(), dir() + name + ".avi");
        engine.Prepare(job);
        engine.Start();
        ASSERT_TRUE(engine.IsConverting());
    };
    start(first, "first");
    // Started alone, the engine passes no -threads at all.
    EXPECT_EQ(threads(first), QString());
    start(second, "second");
    // With two converters running, each gets half the cores and at least one: 8 cores give '4',
    // and 1 core gives '1'.
    const QString share = QString::number(std::max(1, QThread::idealThreadCount() / 2));
    EXPECT_EQ(threads(second), share);
    // Before each input and before the output, and the filters'.
    const QStringList a = second.LastArguments();
    // '-threads N -i input' puts -threads two places before -i, and '-threads N output' puts it
    // third from the end.
    EXPECT_EQ(a.at(a.indexOf("-i") - 2), "-threads");
    EXPECT_EQ(a.at(a.size() - 3), "-threads");
    EXPECT_TRUE(a.contains("-filter_threads"));
    // One that ends makes room for the next.
    QSignalSpy done(&first, &VideoEngine::ConvertDone);
    first.Abort();
    // ConvertDone may already have fired during Abort; otherwise this waits up to 10 s.
    ASSERT_TRUE(done.count() > 0 || done.wait(10000));
    start(third, "third");
    // With first ended, third runs beside second and gets the same half share.
    EXPECT_EQ(threads(third), share);
    second.Shutdown();
    third.Shutdown();
    // With all three stopped, first starts alone again and gets no -threads.
    start(first, "again");
    EXPECT_EQ(threads(first), QString());
    first.Shutdown();
    qunsetenv("FAKE_FFMPEG_MODE");
    expectNoTemporaries();
}

TEST_F(EngineTest, ItemsThatCannotStartReportWhy) {
    FfmpegEngine engine;
    // Never opened.
    job.output = dir() + "x.avi";
    ConvertRun run = RunConversion(engine, job, 5000);
    EXPECT_EQ(run.errorCodes, QList<int>{FfmpegEngine::NoSource});
    EXPECT_EQ(run.doneCount, 1);

    // Snow cannot go into MP4: said before anything runs.
    load(engine, clip(), dir() + "snow.mp4");
    job.format = Pick::Format(7);
    job.videoCodec = Pick::VideoCodec(18);
    run = RunConversion(engine, job, 5000);
    ASSERT_EQ(run.errorCodes, QList<int>{FfmpegEngine::SettingsCannotWork});
    EXPECT_TRUE(run.errorMessages[0].contains("Snow"));
    EXPECT_TRUE(run.errorMessages[0].contains("MP4 - MPEG4 Container"));
    EXPECT_TRUE(engine.DestinationFile().isEmpty());

    // A folder that does not exist.
    job.videoCodec = Pick::VideoCodec(1);
    load(engine, clip(), dir() + "no/such/folder/x.mp4");
    run = RunConversion(engine, job, 5000);
    EXPECT_EQ(run.errorCodes, QList<int>{FfmpegEngine::DestinationNotWritable});

    // No converter program.
    FfmpegEngine missing(dir() + "no-ffmpeg-here");
    load(missing, clip(), dir() + "y.avi");
    run = RunConversion(missing, job, 5000);
    EXPECT_EQ(run.errorCodes, QList<int>{FfmpegEngine::FfmpegNotStarted});
    EXPECT_EQ(run.doneCount, 1);
    expectNoTemporaries();
}

TEST_F(EngineTest, SourceThatOpensButCannotBeDecodedGivesNoOutput) {
    // Keep the AVI headers and index, scramble the frames in between.
    QByteArray data = readAll(clip());
    ASSERT_GT(data.size(), 20000);
    // A fixed seed makes the scrambling the same on every run.
    QRandomGenerator random(20261214);
    // Every byte from offset 8000 up to 4000 before the end is overwritten, so the start and end
    // of the file keep their original bytes.
    for (qsizetype i = 8000; i < data.size() - 4000; ++i) data[i] = char(random.bounded(256));
    const QString broken = dir() + "broken.avi";
    writeAll(broken, data);
    FfmpegEngine engine;
    // The open must succeed, so that the failure comes from the conversion itself.
    ASSERT_EQ(engine.OpenSource(broken), 0) << "the scrambled file did not open";
    load(engine, broken, dir() + "from-broken.mp4");
    job.format = Pick::Format(7);
    const ConvertRun run = RunConversion(engine, job);
    // Exactly one error, whatever its code, and no output file left behind.
    ASSERT_EQ(run.errorCodes.size(), 1);
    EXPECT_EQ(run.doneCount, 1);
    EXPECT_FALSE(QFileInfo::exists(dir() + "from-broken.mp4"));
    EXPECT_TRUE(engine.DestinationFile().isEmpty());
    expectNoTemporaries();
}
