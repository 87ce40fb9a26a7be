// Picture timing and cover pictures through the shipped scenarios, judged as
// players see the files: the frames kept, flashes against beeps, the cover in
// the file.
#include "DestinationNaming.h"
#include "Helpers.h"
#include "Scenario.h"
#include "Startup.h"
#include "TestEnvironment.h"
#include "VideoEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(180000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Sources made once for all cases.
QTemporaryDir& SourceFolder() {
    static QTemporaryDir dir;
    return dir;
}

QString Made(const char* name, const QStringList& arguments) {
    const QString path = SourceFolder().filePath(QString::fromLatin1(name));
    if (!QFileInfo::exists(path) && !TestMedia::RunFfmpeg(arguments + QStringList{"file:" + path}))
        return {};
    return path;
}

enum class Source {
    HighRate,    // Matroska, 5 s at 25 fps, MPEG-2 with B-frames at 17 Mbit/s (over 5 MB)
    MixedRate,   // Matroska, 3 s at 24 fps then 3 s at 60 (252 frames), H.264 with B-frames
                 // at 17 Mbit/s; its header says 24 fps
    PhoneMixed,  // the same frames in MP4, counted in 1/90000 s as a phone's clip
};

QString SourceFile(Source source) {
    const QString noise = QStringLiteral(",noise=alls=30:allf=t");
    switch (source) {
        case Source::HighRate:
            return Made("high rate.mkv",
                        {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25:duration=5" + noise,
                         "-c:v", "mpeg2video", "-bf", "2", "-g", "12", "-b:v", "17M", "-maxrate",
                         "17M", "-bufsize", "8M"});
        case Source::MixedRate:
            return Made("mixed rate.mkv", {"-f",
                                           "lavfi",
                                           "-i",
                                           "testsrc2=size=640x360:rate=24:duration=3" + noise,
                                           "-f",
                                           "lavfi",
                                           "-i",
                                           "testsrc2=size=640x360:rate=60:duration=3" + noise,
                                           "-filter_complex",
                                           "[0][1]concat=n=2:v=1:a=0,settb=1/1000[v]",
                                           "-map",
                                           "[v]",
                                           "-c:v",
                                           "libx264",
                                           "-preset",
                                           "veryfast",
                                           "-bf",
                                           "3",
                                           "-b:v",
                                           "17M",
                                           "-fps_mode",
                                           "vfr"});
        case Source::PhoneMixed:
            return Made("phone.mp4", {"-i", "file:" + SourceFile(Source::MixedRate), "-c", "copy",
                                      "-video_track_timescale", "90000"});
    }
    return {};
}

// A white frame and a beep at every whole second, for five seconds.
QString FlashesAndBeeps(int rate) {
    const QByteArray name = QStringLiteral("flashes at %1.mp4").arg(rate).toUtf8();
    return Made(name.constData(),
                {"-f", "lavfi", "-i",
                 QStringLiteral("color=c=black:s=320x240:r=%1:d=5,drawbox=w=iw:h=ih:color=white:"
                                "t=fill:enable='lt(mod(t\\,1)\\,0.02)'")
                     .arg(rate),
                 "-f", "lavfi", "-i",
                 "aevalsrc='if(lt(mod(t\\,1)\\,0.05)\\,sin(2*PI*1000*t)\\,0)':s=44100:d=5", "-c:v",
                 "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
}

// A 96 kHz FLAC with a JPEG cover, as a ripper writes it.
QString CoveredFlac() {
    const QString cover =
        Made("cover.jpg", {"-f", "lavfi", "-i", "testsrc=size=240x240", "-frames:v", "1"});
    return Made("album track.flac",
                {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=96000:duration=2", "-i",
                 "file:" + cover, "-map", "0:a", "-map", "1:v", "-c:a", "flac", "-c:v", "copy",
                 "-disposition:v", "attached_pic", "-metadata:s:v", "comment=Cover (front)"});
}

struct Converted {
    QString path;  // empty when the conversion failed
    QStringList notes;
};

// Converts `source` with the shipped scenario `name` as a run does.
Converted Convert(TestEnvironment& env, const QString& name, const QString& source) {
    Startup::InstallShippedFiles();
    const std::optional<Scenario> scenario = Scenarios::Find(name);
    if (!scenario) {
        ADD_FAILURE() << "no scenario " << name.toStdString();
        return {};
    }
    std::unique_ptr<VideoEngine> engine = env.services.createEngine();
    ConversionJob job = scenario->Job();
    QDir().mkpath(env.path("out"));
    const QString output = env.path(
        "out/a." +
        QFileInfo(MakeDestinationName(scenario->pattern(), 1, "a", scenario->format())).suffix());
    QFile::remove(output);
    job.output = output;
    if (engine->OpenSource(source) != 0) {
        ADD_FAILURE() << "cannot open " << source.toStdString();
        return {};
    }
    job.source = source;
    QSignalSpy done(engine.get(), &VideoEngine::ConvertDone);
    QSignalSpy errors(engine.get(), &VideoEngine::ConvertError);
    engine->Prepare(job);
    engine->Start();
    if (done.count() == 0 && !done.wait(180000)) {
        ADD_FAILURE() << "no end";
        return {};
    }
    for (const QList<QVariant>& e : errors)
        ADD_FAILURE() << "error " << e.at(0).toInt() << ": " << e.at(1).toString().toStdString();
    if (engine->DestinationFile() != output)
        return {};
    return {output, engine->ConvertNotes()};
}

int FrameCount(const QString& path) {
    return RunTool("ffprobe",
                   {"-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
                    "stream=nb_read_packets", "-of", "default=nw=1:nk=1", "file:" + path})
        .trimmed()
        .toInt();
}

// --- frames kept -------------------------------------------------------------

struct FramesCase {
    const char* scenario;
    Source source;
    int frames;
};

void PrintTo(const FramesCase& c, std::ostream* os) {
    *os << c.scenario << " from source " << int(c.source);
}

class FramesKept : public ::testing::TestWithParam<FramesCase> {};

TEST_P(FramesKept, ByTheRateTheSourceHas) {
    const FramesCase& c = GetParam();
    TestEnvironment env;
    const QString source = SourceFile(c.source);
    ASSERT_FALSE(source.isEmpty());
    const Converted out = Convert(env, QString::fromUtf8(c.scenario), source);
    ASSERT_FALSE(out.path.isEmpty());
    EXPECT_NEAR(FrameCount(out.path), c.frames, c.frames * 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Matroska, FramesKept,
    ::testing::Values(
        // A constant rate read over whole groups of pictures, not cut off in
        // the middle of one (which made it 23.8 fps of varying rate).
        FramesCase{"Video AVI - Audio Video Interleave (DIVX)", Source::HighRate, 125},
        FramesCase{"Video WMV - Windows Media Video", Source::HighRate, 125},
        FramesCase{"Video MPEG - Moving Picture Experts Group", Source::HighRate, 125},
        // 24 then 60 fps: the average (41.9 fps) where the container shows
        // frames at one rate ...
        FramesCase{"Video AVI - Audio Video Interleave (DIVX)", Source::MixedRate, 252},
        FramesCase{"Video WMV - Windows Media Video", Source::MixedRate, 252},
        // ... MPEG's standard rate that keeps the closest frames (60 fps) ...
        FramesCase{"Video MPEG - Moving Picture Experts Group", Source::MixedRate, 360},
        // ... and every frame at its own time where the container stores it,
        // also with an encoder that counts time in 16 bits.
        FramesCase{"Video MP4 - iPhone and PSP 480x272", Source::MixedRate, 252},
        FramesCase{"Video MP4 - iPhone and PSP 480x272", Source::PhoneMixed, 252}),
    [](const ::testing::TestParamInfo<FramesCase>& info) {
        std::string out = std::to_string(int(info.param.source)) + "_";
        for (const char* c = info.param.scenario; *c; ++c)
            out += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return out;
    });

// --- picture and sound together ---------------------------------------------

// The times of the flashes (a bright frame after a dark one) and of the
// beeps (a loud 5 ms after a quiet one), as decoders give them.
struct Events {
    QList<double> flashes, beeps;
};

Events FlashesAndBeepsOf(const QString& path) {
    QTemporaryDir dir;
    const QString v = dir.filePath("v.txt"), a = dir.filePath("a.txt");
    RunTool("ffmpeg",
            {"-nostdin", "-v", "error", "-copyts", "-i", "file:" + path, "-filter_complex",
             "[0:v]signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=" + v +
                 "[vo];[0:a]aresample=8000,asetnsamples=n=40,astats=metadata=1:reset=1,"
                 "ametadata=print:key=lavfi.astats.Overall.Peak_level:file=" +
                 a + "[ao]",
             "-map", "[vo]", "-f", "null", "-", "-map", "[ao]", "-f", "null", "-"});
    // "frame:N pts:P pts_time:T" lines, each followed by "key=value".
    const auto onsets = [](const QString& file, const auto& loud) {
        QFile f(file);
        QList<double> times;
        if (!f.open(QIODevice::ReadOnly))
            return times;
        static const QRegularExpression time(QStringLiteral("pts_time:(-?[0-9.]+)"));
        double at = 0;
        bool before = false;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QString text = QString::fromUtf8(line);
            if (const QRegularExpressionMatch m = time.match(text); m.hasMatch()) {
                at = m.captured(1).toDouble();
            } else if (const qsizetype eq = text.indexOf('='); eq > 0) {
                const bool now = loud(text.mid(eq + 1).trimmed());
                if (now && !before)
                    times << at;
                before = now;
            }
        }
        return times;
    };
    Events e;
    e.flashes = onsets(v, [](const QString& value) { return value.toDouble() > 128; });
    e.beeps = onsets(a, [](const QString& value) {
        return value != QLatin1String("-inf") && value.toDouble() > -20;
    });
    return e;
}

struct SyncCase {
    const char* scenario;
    int sourceRate;
    double outputRate;
};

void PrintTo(const SyncCase& c, std::ostream* os) {
    *os << c.scenario;
}

class PictureWithTheSound : public ::testing::TestWithParam<SyncCase> {};

TEST_P(PictureWithTheSound, WhenTheRateIsConverted) {
    const SyncCase& c = GetParam();
    TestEnvironment env;
    const QString source = FlashesAndBeeps(c.sourceRate);
    ASSERT_FALSE(source.isEmpty());
    const Converted out = Convert(env, QString::fromUtf8(c.scenario), source);
    ASSERT_FALSE(out.path.isEmpty());
    const Events e = FlashesAndBeepsOf(out.path);
    ASSERT_EQ(e.flashes.size(), 5) << e.flashes.size();
    ASSERT_EQ(e.beeps.size(), 5) << e.beeps.size();
    // Each flash within a frame of the output of its beep (the output
    // option -r put it two frames behind).
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(e.flashes[i], e.beeps[i], 1.0 / c.outputRate + 0.005)
            << "second " << i << ": flash at " << e.flashes[i] << ", beep at " << e.beeps[i];
}

INSTANTIATE_TEST_SUITE_P(Clips, PictureWithTheSound,
                         ::testing::Values(SyncCase{"Video 3GP - Mobile Phones (H.263)", 25, 15},
                                           SyncCase{"Video 3GP2 - Mobile Phones (MPEG-4)", 25, 15},
                                           SyncCase{"Video MPEG-1 - VCD 352x288", 30, 25},
                                           // The joiner's parts: a join carries what each part has.
                                           SyncCase{"Joining Bridge", 30, 25}),
                         [](const ::testing::TestParamInfo<SyncCase>& info) {
                             std::string out;
                             for (const char* c = info.param.scenario; *c; ++c)
                                 out += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return out;
                         });

// The video buffer an MPEG-1 stream declares, in units of 16 kbit.
int MpegVideoBuffer(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    const qsizetype at = bytes.indexOf(QByteArray::fromHex("000001B3"));
    if (at < 0 || at + 12 > bytes.size())
        return -1;
    // Width, height (12 bits each), aspect, rate (4), bit rate (18), a
    // marker bit, then the buffer size (10).
    const auto byte = [&](int i) { return quint8(bytes[at + 4 + i]); };
    return ((byte(6) & 0x1F) << 5) | (byte(7) >> 3);
}

TEST(VideoCd, DeclaresTheBufferOfAVideoCdPlayer) {
    TestEnvironment env;
    const Converted out = Convert(env, "Video MPEG-1 - VCD 352x288", FlashesAndBeeps(30));
    ASSERT_FALSE(out.path.isEmpty());
    // 40 KiB: 20 units (a larger buffer let the stream's clock run a second
    // behind its pictures).
    const int units = MpegVideoBuffer(out.path);
    EXPECT_GT(units, 0);
    EXPECT_LE(units, 20);
}

// --- cover pictures ---------------------------------------------------------

struct CoverCase {
    const char* scenario;
    bool kept;
};

void PrintTo(const CoverCase& c, std::ostream* os) {
    *os << c.scenario;
}

class CoverPicture : public ::testing::TestWithParam<CoverCase> {};

TEST_P(CoverPicture, IsKeptWhereTheFormatHoldsOne) {
    const CoverCase& c = GetParam();
    TestEnvironment env;
    const QString source = CoveredFlac();
    ASSERT_FALSE(source.isEmpty());
    const Converted out = Convert(env, QString::fromUtf8(c.scenario), source);
    ASSERT_FALSE(out.path.isEmpty());
    const QJsonArray streams =
        QJsonDocument::fromJson(
            RunTool("ffprobe", {"-v", "error", "-show_entries",
                                "stream=codec_type,codec_name,width,height:stream_disposition="
                                "attached_pic",
                                "-of", "json", "file:" + out.path})
                .toUtf8())
            .object()["streams"]
            .toArray();
    QList<QJsonObject> pictures;
    for (const QJsonValue& v : streams)
        if (v.toObject()["codec_type"] == "video")
            pictures << v.toObject();
    const QString notes = out.notes.join(' ');
    if (c.kept) {
        // The picture as it was, shown as the cover (not as a video).
        ASSERT_EQ(pictures.size(), 1);
        EXPECT_EQ(pictures[0]["codec_name"].toString(), "mjpeg");
        EXPECT_EQ(pictures[0]["width"].toInt(), 240);
        EXPECT_EQ(pictures[0]["disposition"].toObject()["attached_pic"].toInt(), 1);
        EXPECT_FALSE(notes.contains("Cover")) << notes.toStdString();
    } else {
        EXPECT_TRUE(pictures.isEmpty());
        EXPECT_TRUE(notes.contains("Cover picture left out")) << notes.toStdString();
    }
    // Nothing of the item's own is left beside the output.
    EXPECT_EQ(QDir(env.path("out"))
                  .entryList(QDir::Hidden | QDir::Files)
                  .filter(QRegularExpression("^\\.")),
              QStringList());
}

INSTANTIATE_TEST_SUITE_P(Album, CoverPicture,
                         ::testing::Values(CoverCase{"Audio FLAC - Lossless", true},
                                           CoverCase{"Audio MP3 - MPEG-1 Audio Layer 3", true},
                                           CoverCase{"Audio M4A - MPEG-4 Audio", true},
                                           CoverCase{"Video MKV - H.265 (archive)", true},
                                           CoverCase{"Audio WAV - Waveform Audio Format", false},
                                           CoverCase{"Audio OGG - Ogg Vorbis Audio Streaming",
                                                     false}),
                         [](const ::testing::TestParamInfo<CoverCase>& info) {
                             std::string out;
                             for (const char* c = info.param.scenario; *c; ++c)
                                 out += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return out;
                         });

}  // namespace
