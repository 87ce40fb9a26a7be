/*
 * Tests the scenario library kept in the source tree from end to end. Startup::InstallShippedFiles
 * copies the library into each test's TestEnvironment. The first two tests check that every file
 * is present, holds every field with a listed entry, is stored exactly as ScenarioFile::Compose
 * writes it, and opens in the editor without counting as changed. The parameterised suites convert
 * generated clips the way a run does (Scenarios::Find, Scenario::Job, OpenSource, Prepare, Start,
 * then a wait for ConvertDone) and inspect the output with ffprobe, FFmpeg filters and raw byte
 * searches.
 */
#include "ConversionTestSupport.h"
#include "DestinationNaming.h"
#include "FfmpegEngine.h"
#include "Helpers.h"
#include "MediaProbe.h"
#include "ProductIdentity.h"
#include "Scenario.h"
#include "ScenarioFile.h"
#include "ScenarioLists.h"
#include "ScenarioRules.h"
#include "Startup.h"
#include "VideoEngine.h"
#include "frmConvertProperites.h"
#include "mdlScens.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace ConversionTest;

namespace {

// The scenario names of the library in the source tree.
std::vector<std::string> ShippedNames() {
    // Takes every .xml file in the folder the build's macro names and strips the extension. The
    // error code keeps a missing folder from throwing; the loop then sees no entries and the list
    // is empty. The size check skips a file named only ".xml", and sorting gives the parameterised
    // suite a fixed order.
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(VIDTROVE_SHIPPED_SCENS, ec)) {
        const std::string file = entry.path().filename().string();
        if (file.size() > 4 && file.ends_with(".xml"))
            names.push_back(file.substr(0, file.size() - 4));
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ShippedScenarios, AreInstalledAtFirstStartAndCoverEveryFormat) {
    TestEnvironment env;
    Startup::InstallShippedFiles();
    const QStringList names = Scenarios::Names();
    // The installed list must match the source tree's file count exactly, so a file left out of
    // installing, or an extra one, shows up here.
    ASSERT_EQ(static_cast<size_t>(names.size()), ShippedNames().size());
    for (const QString& required : {QString("A General"), MainFormat.Description,
                                    FormatTable.at(0).Description, QString("Joining Bridge")})
        EXPECT_TRUE(names.contains(required)) << required.toStdString();
    // Each format in FormatTable needs a scenario named after its description.
    for (const FormatEntry& f : FormatTable)
        EXPECT_TRUE(names.contains(f.Description)) << f.Description.toStdString();

    // A std::set, so the count checked at the end is 0 or 1; it only shows whether some scenario
    // converts to each format.
    std::set<QString> formats;
    for (const QString& name : names) {
        ScenarioFile file;
        ASSERT_TRUE(file.Load(Scenarios::Path(name))) << file.reason().toStdString();
        ScenarioValues values;
        // Every field in the table must be present in each file. A field backed by an editor list
        // must also hold one of that list's entries.
        for (int i = 0; i < ScenarioFieldCount; ++i) {
            const QString element = ScenarioFields()[i].element;
            const auto value = file.Field(element);
            ASSERT_TRUE(value.has_value()) << name.toStdString() << " " << element.toStdString();
            values[i] = *value;
            if (const QStringList* list = ScenarioLists::ForElement(element)) {
                EXPECT_TRUE(list->contains(*value))
                    << name.toStdString() << " " << element.toStdString();
            }
        }
        // Written in the program's own format.
        EXPECT_EQ(ReadScenarioBytes(name), ScenarioFile::Compose(values)) << name.toStdString();
        // An empty problem text means Scenarios finds nothing wrong with the stored scenario.
        EXPECT_TRUE(Scenarios::Problem(name).isEmpty()) << name.toStdString();
        formats.insert(values[ScenarioFieldIndex("ConvertTo")]);
        if (name == "Joining Bridge") {
            EXPECT_EQ(values[ScenarioFieldIndex("ConvertTo")],
                      "MPEG - Moving Picture Experts Group");
        }
    }
    for (const QString& format : ScenarioLists::ConvertTo())
        EXPECT_EQ(formats.count(format), 1u) << format.toStdString();
}

TEST(ShippedScenarios, OpenInTheEditorWithoutAskingToSave) {
    TestEnvironment env;
    Startup::InstallShippedFiles();
    frmConvertProperites editor(env.services);
    const QStringList names = Scenarios::Names();
    for (int i = 0; i < names.size(); ++i) {
        // Chosen in the editor's own list: the rate and sample numbers are
        // then the engine's, which the files hold too.
        editor.LoadScenarioNamed(names[i == 0 ? 1 : 0]);
        editor.cboScens()->setCurrentIndex(i);
        ASSERT_EQ(editor.cboScens()->currentText(), names[i]);
        // False means the editor's values equal the stored file, so switching away would not ask
        // to save.
        EXPECT_FALSE(mdlScens::ScenarioChanged(editor, editor.cboScens()))
            << names[i].toStdString();
    }
    EXPECT_EQ(env.messages.count(), 0) << env.messages.texts().join("|").toStdString();
}

// Declared ahead of the definitions further down; the default for errorOutput can only be given
// here, on the first declaration.
QString RunTool(const QString& program, const QStringList& arguments, bool errorOutput = false);
QByteArray FileBytes(const QString& path);

// Each test takes one shipped scenario name; the suite is instantiated at the end of the file with
// every name that ShippedNames finds.
class ShippedScenarioConverts : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedScenarioConverts, AGeneratedPhoneClip) {
    TestEnvironment env;
    Startup::InstallShippedFiles();
    const QString name = QString::fromStdString(GetParam());

    // A phone-like clip: 16:9 H.264 at 30 fps with 48 kHz stereo AAC.
    const QString source = env.path("Phone Clip.mp4");
    // A 1.5 s clip, 320x180 at 30 fps with 48 kHz stereo sound. These are the values the checks
    // below fall back on wherever the scenario keeps the source's.
    ASSERT_TRUE(TestMedia::RunFfmpeg(
        {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=1.5", "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=48000:duration=1.5", "-ac", "2", "-c:v", "libx264",
         "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", "file:" + source}));

    // As a run does it: the scenario read from its file, its settings to
    // the run's own engine.
    const std::optional<Scenario> scenario = Scenarios::Find(name);
    ASSERT_TRUE(scenario.has_value());
    std::unique_ptr<VideoEngine> engine = env.services.createEngine();
    ConversionJob job = scenario->Job();

    const QString destination = env.path("out/");
    ASSERT_EQ(MakeFolder(destination), 0);
    // Named from the scenario's pattern for item 1, as a run would name it; DestinationFile must
    // later return exactly this path.
    const QString output =
        destination +
        MakeDestinationName(scenario->pattern(), 1, GetFileName(source), scenario->format());
    job.output = output;
    // The source is opened on the engine before Prepare. Job leaves the source, the tag switch and
    // the title empty or off, so they are filled in here as a run does.
    ASSERT_EQ(engine->OpenSource(source), 0);
    job.source = source;
    job.writeTags = true;
    job.title = ExpandNameTokens("[file_name] ([123])", 1, GetFileName(source), scenario->format());

    // The spies are attached before Start so that a ConvertDone emitted during Start is still
    // counted. The wait, of up to two minutes, only runs when none has arrived.
    QSignalSpy done(engine.get(), &VideoEngine::ConvertDone);
    QSignalSpy errors(engine.get(), &VideoEngine::ConvertError);
    engine->Prepare(job);
    engine->Start();
    ASSERT_TRUE(done.count() > 0 || done.wait(120000));
    // Errors are reported as failures without stopping the test, so the path and size checks below
    // still run.
    for (const QList<QVariant>& e : errors)
        ADD_FAILURE() << "error " << e.at(0).toInt() << ": " << e.at(1).toString().toStdString();
    ASSERT_EQ(engine->DestinationFile(), output);
    ASSERT_TRUE(QFileInfo(output).size() > 0) << output.toStdString();

    // The output plays: it opens, lasts about as long as the clip and holds
    // the streams the scenario asks for.
    std::unique_ptr<VideoEngine> probe = env.services.createEngine();
    // A second engine opens the output as a source to read its length and codecs.
    ASSERT_EQ(probe->OpenSource(output), 0);
    // The length must read between 1 and 2 for the 1.5 s clip.
    EXPECT_GE(probe->TotalLength().toInt(), 1);
    EXPECT_LE(probe->TotalLength().toInt(), 2);
    // A scenario whose VideoCodec entry is "Empty" writes sound only, so no video codec is
    // expected then; sound is expected in every case.
    const bool video = scenario->value("VideoCodec") != "Empty";
    EXPECT_EQ(!probe->SourceVideoCodec().isEmpty(), video)
        << probe->SourceVideoCodec().toStdString();
    EXPECT_FALSE(probe->SourceAudioCodec().isEmpty());
    EXPECT_EQ(env.messages.count(), 0) << env.messages.texts().join("|").toStdString();

    // The picture and the sound are as the scenario file says (the source's
    // where it says "Same" or "As Default"), except where the engine says it
    // had to fit what the codec or the container takes.
    MediaInfo out;
    ASSERT_EQ(ProbeMediaFile(output, out), 0);
    // The plan is only available from the FFmpeg engine, so the engine must be one. The plan's
    // adaptations list the changes the engine made to fit the codec or container.
    const auto* ffmpeg = dynamic_cast<const FfmpegEngine*>(engine.get());
    ASSERT_NE(ffmpeg, nullptr);
    const ConversionPlan& plan = ffmpeg->LastPlan();
    const QString adapted = plan.adaptations.join(" | ");
    // Reloads the scenario file on each call and returns the raw entry; a missing element gives an
    // empty string.
    const auto fileValue = [&](const char* element) {
        ScenarioFile file;
        EXPECT_TRUE(file.Load(Scenarios::Path(name)));
        return file.Field(element).value_or(QString());
    };
    if (video) {
        // The frame starts as the source's size. A resolution entry that parses, with a width
        // other than "-1", replaces it, and an adaptation naming the frame replaces both with the
        // plan's size.
        QSize frame(320, 180);
        if (const auto xy = ScenarioRules::ResolutionFromEntry(fileValue("VideoResolution"));
            xy && xy->first != "-1")
            frame = QSize(xy->first.toInt(), xy->second.toInt());
        if (adapted.contains("frame "))
            frame = QSize(plan.width, plan.height);
        EXPECT_EQ(QSize(out.width, out.height), frame) << adapted.toStdString();

        bool chosen = false;
        // The rate is the number at the start of the FPS entry. An entry with none, such as "As
        // Default", keeps the source's 30.
        double fps = ScenarioRules::LeadingNumber(fileValue("VideoFPS"), &chosen);
        if (!chosen)
            fps = 30;
        if (adapted.contains(" fps for ")) {
            // Takes the last word before the first " fps for " and splits it at '/'. A note
            // containing "30000/1001 fps for" gives 29.97, and a word with no '/' is divided by 1.
            const QStringList rate = adapted.section(" fps for ", 0, 0).section(' ', -1).split('/');
            fps = rate.value(0).toDouble() / rate.value(1, "1").toDouble();
        }
        EXPECT_NEAR(out.fps(), fps, 0.01) << adapted.toStdString();
    }
    // Read from the stored text box by its control name. -1, empty or missing text reads as 0 or
    // less and keeps the source's 48000.
    int sampleRate = fileValue("txtAudioSample").toInt();
    if (sampleRate <= 0)
        sampleRate = 48000;
    if (adapted.contains(" Hz for "))
        sampleRate = plan.sampleRate;
    EXPECT_EQ(out.sampleRate, sampleRate) << adapted.toStdString();
    const QString channels = fileValue("AudioChannels");
    // The source is stereo, so any entry but Mono should keep two channels.
    EXPECT_EQ(out.channels, channels == "Mono" ? 1 : 2) << channels.toStdString();

    // Picture and sound end together.
    if (video) {
        // ffprobe prints one duration per stream, one per line; the first is taken as the
        // picture's and the second as the sound's.
        const QStringList ends =
            RunTool("ffprobe", {"-v", "error", "-show_entries", "stream=duration", "-of",
                                "default=nw=1:nk=1", "file:" + output})
                .split('\n', Qt::SkipEmptyParts);
        // Within a picture and a sound packet of each other, and (where the
        // stream lengths are exact) the picture no more than its last frame
        // past the clip.
        if (ends.size() == 2 && ends[0] != "N/A" && ends[1] != "N/A" && out.fps() > 0) {
            // The tolerance is one frame time plus 50 ms, about 0.083 s at 30 fps.
            EXPECT_NEAR(ends[0].toDouble(), ends[1].toDouble(), 1 / out.fps() + 0.05)
                << ends.join(' ').toStdString();
            // For these muxers the picture may end at most one frame plus 5 ms past 1.5 s, which
            // is about 1.538 s at 30 fps.
            if (plan.muxer == "3gp" || plan.muxer == "3g2" || plan.muxer == "mp4") {
                EXPECT_LE(ends[0].toDouble(), 1.5 + 1 / out.fps() + 0.005)
                    << ends.join(' ').toStdString();
            }
        }
    }
    // QuickTime's family: the index first, so that playing starts at once;
    // compressed sound described as all players read it (not QuickTime's
    // version 1 sound description).
    const QByteArray bytes = FileBytes(output);
    // Plain byte searches for the two box names; the checks run only when both names occur.
    const qsizetype moov = bytes.indexOf("moov"), mdat = bytes.indexOf("mdat");
    if (moov >= 0 && mdat >= 0) {
        EXPECT_LT(moov, mdat);
        // The first sound entry after the index. The value 12 bytes past its name must read 0 as a
        // big-endian 16-bit number.
        const qsizetype entry = bytes.indexOf("mp4a", moov);
        if (entry > 0 && entry + 10 < bytes.size()) {
            EXPECT_EQ(int(bytes[entry + 12]) * 256 + quint8(bytes[entry + 13]), 0);
        }
    }
}

// --- what players show ------------------------------------------------------

// Sources that players trip over, made once for all the cases below.
enum class Kind {
    Vfr,          // 6 s, 165 frames: 3 s at 25 fps then 3 s at 30 fps
    Interlaced,   // PAL 720x576 fields, top first, 16:9 through its pixel shape (64:45)
    Rotated,      // a phone's portrait clip: 320x180 coded, shown turned as 180x320
    VfrMatroska,  // the same frames as Vfr in Matroska, which keeps no frame count:
                  // FFmpeg's guess from the first frames reads it as 25 fps
    NoSound,      // 1 s at 30 fps, no sound
};

// Builds the requested source on the first call and returns the cached path after that. The
// directory and the paths are function statics that live until the program exits, so every case
// shares one file per kind. The array has one slot per Kind, indexed by its value. The outcome of
// RunFfmpeg is not looked at here; callers check the file's size.
QString SourceOf(Kind kind) {
    static QTemporaryDir dir;
    static QString made[5];
    QString& path = made[int(kind)];
    if (!path.isEmpty())
        return path;
    // A tone with no end; each command below bounds its length with -t.
    const QStringList sound = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000"};
    switch (kind) {
        case Kind::Vfr:
            path = dir.filePath("vfr.mp4");
            // Two 3 s test patterns are joined: 75 frames at 25 fps, then 90 at 30 fps, 165 in
            // all. settb=1/150 sets a time base in which both frame lengths are whole ticks (6 and
            // 5), and -fps_mode vfr keeps those times instead of forcing one rate.
            TestMedia::RunFfmpeg(
                QStringList{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=3", "-f",
                            "lavfi", "-i", "testsrc=size=160x120:rate=30:duration=3"} +
                sound +
                QStringList{"-filter_complex", "[0:v][1:v]concat=n=2:v=1:a=0,settb=1/150[v]",
                            "-map", "[v]", "-map", "2:a", "-t", "6", "-c:v", "libx264", "-pix_fmt",
                            "yuv420p", "-c:a", "aac", "-fps_mode", "vfr", "file:" + path});
            break;
        case Kind::Interlaced:
            path = dir.filePath("pal.mpg");
            // The 50 fps pattern is woven in pairs into 25 interlaced frames per second, top field
            // first, then encoded with interlaced flags and marked 16:9.
            TestMedia::RunFfmpeg(
                QStringList{"-f", "lavfi", "-i",
                            "testsrc=size=720x576:rate=50,tinterlace=interleave_top,setfield=tff"} +
                sound +
                QStringList{"-t", "1", "-c:v", "mpeg2video", "-flags", "+ildct+ilme", "-top", "1",
                            "-b:v", "4M", "-aspect", "16:9", "-c:a", "mp2", "file:" + path});
            break;
        case Kind::VfrMatroska:
            path = dir.filePath("vfr.mkv");
            // Recurses to make the Vfr file first, then copies its streams unchanged into a
            // Matroska file.
            TestMedia::RunFfmpeg(
                {"-i", "file:" + SourceOf(Kind::Vfr), "-c", "copy", "file:" + path});
            break;
        case Kind::NoSound:
            path = dir.filePath("nosound.mp4");
            TestMedia::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=30", "-t", "1",
                                  "-c:v", "libx264", "-pix_fmt", "yuv420p", "file:" + path});
            break;
        case Kind::Rotated: {
            const QString plain = dir.filePath("plain.mp4");
            // Made in two steps: a plain landscape file, then a stream copy that adds a 90-degree
            // rotation tag, so only the tag turns the picture.
            path = dir.filePath("portrait.mp4");
            TestMedia::RunFfmpeg(QStringList{"-f", "lavfi", "-i", "testsrc=size=320x180:rate=30"} +
                                 sound +
                                 QStringList{"-t", "1", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                                             "-c:a", "aac", "file:" + plain});
            TestMedia::RunFfmpeg({"-i", "file:" + plain, "-c", "copy", "-metadata:s:v:0",
                                  "rotate=90", "file:" + path});
            break;
        }
    }
    return path;
}

// The source's shape as shown and its frame count.
double ShownShape(Kind kind) {
    // Shapes as width over height: 16:9 for the anamorphic PAL clip, 180/320 = 0.5625 for the
    // portrait clip, and 4:3 for the 160x120 clips.
    return kind == Kind::Interlaced ? 16.0 / 9 : kind == Kind::Rotated ? 180.0 / 320 : 4.0 / 3;
}

// Starts the program, waits up to two minutes, and returns its standard output, or its error
// output when errorOutput is set, decoded as UTF-8. The exit code is not looked at.
QString RunTool(const QString& program, const QStringList& arguments, bool errorOutput) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(120000);
    return QString::fromUtf8(errorOutput ? p.readAllStandardError() : p.readAllStandardOutput());
}

QString VideoEntry(const QString& path, const char* entry) {
    // Asks ffprobe for one field of the first video stream, printed bare, and trims the line end.
    return RunTool("ffprobe",
                   {"-v", "error", "-select_streams", "v:0", "-show_entries",
                    QStringLiteral("stream=") + entry, "-of", "default=nw=1:nk=1", "file:" + path})
        .trimmed();
}

// Reads "a:b" or "a/b" as a number, so "64:45" gives about 1.422. A missing denominator counts as
// 1, and a zero or negative one gives 0.
double Fraction(const QString& text) {
    const QStringList parts = text.split(QRegularExpression("[:/]"));
    const double den = parts.value(1, "1").toDouble();
    return den > 0 ? parts.value(0).toDouble() / den : 0;
}

// The picture inside any bars: width x SAR / height.
double PictureShape(const QString& path) {
    const QString log = RunTool("ffmpeg",
                                {"-nostdin", "-i", "file:" + path, "-vf",
                                 "cropdetect=limit=24:round=2:reset=0", "-an", "-f", "null", "-"},
                                true);
    // The last line holds the largest picture seen.
    QRegularExpressionMatch crop;
    for (auto it = QRegularExpression("crop=(\\d+):(\\d+):").globalMatch(log); it.hasNext();)
        crop = it.next();
    // A sample aspect of 0, or one that cannot be read, counts as square pixels. For example, a
    // 720x576 crop with 64:45 pixels gives 720 x 1.422 / 576, about 1.778, which is 16:9.
    double sar = Fraction(VideoEntry(path, "sample_aspect_ratio"));
    if (sar <= 0)
        sar = 1;
    // With no crop line at all the result is 0, which fails any shape check.
    return crop.hasMatch() ? crop.captured(1).toDouble() * sar / crop.captured(2).toDouble() : 0;
}

// The share of frames idet finds interlaced.
double InterlacedShare(const QString& path) {
    // idet's multi-frame summary counts top-first, bottom-first, progressive and undetermined
    // frames; the share is the first two counts over all four.
    const QString log =
        RunTool("ffmpeg",
                {"-nostdin", "-i", "file:" + path, "-vf", "idet", "-an", "-f", "null", "-"}, true);
    const QRegularExpressionMatch m =
        QRegularExpression(
            "Multi frame detection: TFF: *(\\d+) *BFF: *(\\d+) *Progressive: *(\\d+) "
            "*Undetermined: *(\\d+)")
            .match(log);
    const double interlaced = m.captured(1).toDouble() + m.captured(2).toDouble();
    const double all = interlaced + m.captured(3).toDouble() + m.captured(4).toDouble();
    // When no summary is found every count reads 0, and the share is then 1, which fails the check
    // for a deinterlaced output.
    return all > 0 ? interlaced / all : 1;
}

// The whole file, or an empty array when the file cannot be opened.
QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The MPEG video's aspect code is one its standard defines: 1-4 in MPEG-2
// (which has a sequence extension), 1-14 in MPEG-1.
bool ValidMpegAspect(const QByteArray& bytes, QString* what) {
    // Finds the first occurrence of the marker and needs eight bytes from it. The aspect code is
    // the top four bits of the byte seven past the marker's start.
    const qsizetype header = bytes.indexOf(QByteArray::fromHex("000001B3"));
    if (header < 0 || header + 8 > bytes.size())
        return false;
    const int code = (quint8(bytes[header + 7]) >> 4) & 0x0F;
    const qsizetype extension = bytes.indexOf(QByteArray::fromHex("000001B5"), header);
    // The stream counts as MPEG-2 when a second marker follows whose byte four past its start has
    // 1 in its top four bits.
    const bool mpeg2 =
        extension > 0 && extension + 4 < bytes.size() && (quint8(bytes[extension + 4]) >> 4) == 1;
    *what = QStringLiteral("%1 aspect code %2").arg(mpeg2 ? "MPEG-2" : "MPEG-1").arg(code);
    return code >= 1 && code <= (mpeg2 ? 4 : 14);
}

// An MPEG-2 program stream: its pack headers start with the bits 01.
bool IsMpeg2ProgramStream(const QByteArray& bytes) {
    const qsizetype pack = bytes.indexOf(QByteArray::fromHex("000001BA"));
    // Only the first pack is examined. With no pack marker, or too few bytes after it, the stream
    // reads as not MPEG-2.
    return pack >= 0 && pack + 4 < bytes.size() && (quint8(bytes[pack + 4]) >> 6) == 1;
}

struct ShowCase {
    const char* scenario;
    Kind source;
    int frames;  // expected frame count, 0 = not checked
};

// Gives gtest a readable description of a case for failure output.
void PrintTo(const ShowCase& c, std::ostream* os) {
    *os << c.scenario << " from source " << int(c.source);
}

class PlayersShowRight : public ::testing::TestWithParam<ShowCase> {};

TEST_P(PlayersShowRight, ShapeTimingAndFrames) {
    const ShowCase& c = GetParam();
    TestEnvironment env;
    Startup::InstallShippedFiles();
    const QString name = QString::fromUtf8(c.scenario);
    const QString source = SourceOf(c.source);
    ASSERT_TRUE(QFileInfo(source).size() > 0);

    const std::optional<Scenario> scenario = Scenarios::Find(name);
    ASSERT_TRUE(scenario.has_value());
    std::unique_ptr<VideoEngine> engine = env.services.createEngine();
    ConversionJob job = scenario->Job();
    // Only the extension is taken from the pattern's name; the file itself is always named "out".
    const QString output = env.path(
        "out." +
        QFileInfo(MakeDestinationName(scenario->pattern(), 1, "a", scenario->format())).suffix());
    job.output = output;
    ASSERT_EQ(engine->OpenSource(source), 0);
    job.source = source;
    QSignalSpy done(engine.get(), &VideoEngine::ConvertDone);
    QSignalSpy errors(engine.get(), &VideoEngine::ConvertError);
    engine->Prepare(job);
    engine->Start();
    ASSERT_TRUE(done.count() > 0 || done.wait(120000));
    for (const QList<QVariant>& e : errors)
        ADD_FAILURE() << "error " << e.at(0).toInt() << ": " << e.at(1).toString().toStdString();
    ASSERT_EQ(engine->DestinationFile(), output);

    if (c.frames > 0) {
        // -count_packets makes ffprobe read the whole stream and count its packets, which are
        // taken as frames. The 5 % tolerance is about 8 frames for 165.
        const int frames =
            RunTool("ffprobe",
                    {"-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
                     "stream=nb_read_packets", "-of", "default=nw=1:nk=1", "file:" + output})
                .trimmed()
                .toInt();
        EXPECT_NEAR(frames, c.frames, c.frames * 0.05);
        // An AVI index has an entry for every frame time at its rate: one at
        // a rate that merely divides all frame times is mostly empty entries.
        if (QFileInfo(output).suffix() == "avi") {
            EXPECT_NEAR(VideoEntry(output, "nb_frames").toInt(), c.frames, c.frames * 0.05);
        }
    }
    // The shown shape must be within 3 % of the source's.
    EXPECT_NEAR(PictureShape(output), ShownShape(c.source), ShownShape(c.source) * 0.03);
    if (c.source == Kind::Interlaced) {
        // Fewer than 10 % of the frames may still look interlaced after conversion.
        EXPECT_LT(InterlacedShare(output), 0.1);
    }
    const QString codec = VideoEntry(output, "codec_name");
    // For MPEG video the stored aspect code must be a valid one. MPEG-2 video must sit in an
    // MPEG-2 program stream, and MPEG-1 video must not.
    if (codec.startsWith("mpeg1video") || codec.startsWith("mpeg2video")) {
        const QByteArray bytes = FileBytes(output);
        QString what;
        EXPECT_TRUE(ValidMpegAspect(bytes, &what)) << what.toStdString();
        EXPECT_EQ(IsMpeg2ProgramStream(bytes), codec == "mpeg2video");
    }
}

// The counts: 165 is the Vfr source's own frame count, 180 is its 6 s at about 29.97 fps, 25 is
// one second of the woven PAL clip, and 30 is one second at the source's 30 fps.
INSTANTIATE_TEST_SUITE_P(
    Sources, PlayersShowRight,
    ::testing::Values(
        // Frames at their own times, or at the source's average rate: never
        // a rate that merely divides all of them (150 fps).
        ShowCase{"A General", Kind::Vfr, 165},
        ShowCase{"Video MP4 - H.264 (web and phones)", Kind::Vfr, 165},
        ShowCase{"Video MP4 - MPEG4 Container", Kind::Vfr, 165},
        ShowCase{"Video MOV - Apple Quicktime Movie", Kind::Vfr, 165},
        ShowCase{"Video ASF - Advanced Systems Format", Kind::Vfr, 165},
        ShowCase{"Video WMV - Windows Media Video", Kind::Vfr, 165},
        ShowCase{"Video SWF - Shockwave Flash Multimedia", Kind::Vfr, 165},
        ShowCase{"Video FLV - Flash Video", Kind::Vfr, 165},
        ShowCase{"Video AVI - Audio Video Interleave (DIVX)", Kind::Vfr, 165},
        ShowCase{"Video OGM - Ogg Theora Video", Kind::Vfr, 165},
        ShowCase{"Video AVI - Audio Video Interleave (DIVX)", Kind::VfrMatroska, 165},
        // A picture whose rate is converted ends with the clip, sound or none.
        ShowCase{"Video 3GP - Mobile Phones (H.263)", Kind::NoSound, 15},
        // MPEG-2 takes 29.97 fps, the standard rate nearest the average.
        ShowCase{"Video MPEG - Moving Picture Experts Group", Kind::Vfr, 180},
        // Interlaced 16:9 PAL: deinterlaced, and shown 16:9 whatever the
        // output can store of the pixels' shape.
        ShowCase{"A General", Kind::Interlaced, 25},
        ShowCase{"Video FLV - Flash Video", Kind::Interlaced, 25},
        ShowCase{"Video SWF - Shockwave Flash Multimedia", Kind::Interlaced, 25},
        ShowCase{"Video MPEG - Moving Picture Experts Group", Kind::Interlaced, 25},
        ShowCase{"Joining Bridge", Kind::Interlaced, 25},
        ShowCase{"Video MPEG-1 - VCD 352x288", Kind::Interlaced, 25},
        ShowCase{"Video AVI - Audio Video Interleave (DIVX)", Kind::Interlaced, 25},
        // A portrait clip keeps its shape, with bars in a fixed frame.
        ShowCase{"A General", Kind::Rotated, 30}, ShowCase{"Joining Bridge", Kind::Rotated, 25},
        ShowCase{"Video MPEG-1 - VCD 352x288", Kind::Rotated, 25},
        ShowCase{"Video MPEG - Moving Picture Experts Group", Kind::Rotated, 30},
        ShowCase{"Video FLV - Flash Video", Kind::Rotated, 30}),
    [](const ::testing::TestParamInfo<ShowCase>& info) {
        // Names start with the source's Kind number, which keeps the same scenario with different
        // sources apart. Every non-alphanumeric character of the scenario name becomes '_', so the
        // result is a valid gtest name.
        std::string out = std::to_string(int(info.param.source)) + "_";
        for (const char* c = info.param.scenario; *c; ++c)
            out += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return out;
    });

// --- every track the format holds -------------------------------------------

// A camera's clip as a Matroska file: H.264 with English sound (the default,
// a tone) and a silent French commentary at another rate, forced English
// subtitles, two chapters, the recording time and place, a title and an
// artist. Made once for all the cases below.
QString TracksSource() {
    // Built once, like SourceOf, but the path is stored only when ffmpeg succeeds, so a failure
    // returns empty and a later call tries again. A helper file that cannot be opened for writing
    // also gives empty.
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    const QString subtitles = dir.filePath("subs.srt"), tags = dir.filePath("tags.txt");
    QFile srt(subtitles), meta(tags);
    if (!srt.open(QIODevice::WriteOnly) || !meta.open(QIODevice::WriteOnly))
        return {};
    // Two cues that fall inside the 2 s clip.
    srt.write(
        "1\n00:00:00,200 --> 00:00:00,900\nHello\n\n2\n00:00:01,000 --> "
        "00:00:01,800\nWorld\n");
    // An FFmpeg metadata file with global tags and two one-second chapters timed in milliseconds.
    meta.write(
        ";FFMETADATA1\ntitle=Holiday\nartist=Camera Owner\n"
        "creation_time=2021-06-05T10:20:30.000000Z\nlocation=+48.8577+002.2950/\n"
        "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=Start\n"
        "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=End\n");
    srt.close();
    meta.close();
    const QString made = dir.filePath("camera.mkv");
    const QStringList inputs{"-f", "lavfi",
                             "-i", "testsrc2=size=160x120:rate=25:duration=2",
                             "-f", "lavfi",
                             "-i", "sine=frequency=440:sample_rate=48000:duration=2",
                             "-f", "lavfi",
                             "-i", "anullsrc=sample_rate=44100:channel_layout=stereo",
                             "-i", "file:" + subtitles,
                             "-i", "file:" + tags};
    // Input 0 is the picture, 1 the tone, 2 the silent 44.1 kHz track and 3 the subtitles; input 4
    // supplies only tags and chapters. -t 2 bounds the silent input, which has no end of its own.
    const QStringList streams{"-map", "0:v", "-map",          "1:a", "-map",          "2:a",
                              "-map", "3:s", "-map_metadata", "4",   "-map_chapters", "4",
                              "-t",   "2"};
    const QStringList codecs{"-c:v",    "libx264", "-preset", "ultrafast", "-pix_fmt",
                             "yuv420p", "-c:a",    "aac",     "-c:s",      "srt"};
    // Audio 0 is marked English and default; audio 1 is French, titled, with no flags; the
    // subtitle is English and forced.
    const QStringList tracks{"-metadata:s:a:0",  "language=eng",
                             "-metadata:s:a:1",  "language=fre",
                             "-metadata:s:a:1",  "title=Commentary",
                             "-metadata:s:s:0",  "language=eng",
                             "-disposition:a:0", "default",
                             "-disposition:a:1", "0",
                             "-disposition:s:0", "forced"};
    if (TestMedia::RunFfmpeg(inputs + streams + codecs + tracks + QStringList{"file:" + made}))
        path = made;
    return path;
}

struct TracksCase {
    const char* scenario;
    // How many audio tracks the output must hold; 1 means only the default track was kept.
    int audioTracks;
    const char* subtitleCodec;  // "" = none
    bool timeAndPlace;          // recording time and place as tags (else the day only)
    int chapters;
};

void PrintTo(const TracksCase& c, std::ostream* os) {
    *os << c.scenario;
}

class EveryTrackTheFormatHolds : public ::testing::TestWithParam<TracksCase> {};

TEST_P(EveryTrackTheFormatHolds, ComesOutOfAConversion) {
    const TracksCase& c = GetParam();
    TestEnvironment env;
    Startup::InstallShippedFiles();
    const QString source = TracksSource();
    ASSERT_FALSE(source.isEmpty());
    const std::optional<Scenario> scenario = Scenarios::Find(QString::fromUtf8(c.scenario));
    ASSERT_TRUE(scenario.has_value());
    std::unique_ptr<VideoEngine> engine = env.services.createEngine();
    ConversionJob job = scenario->Job();
    const QString output = env.path(
        "out." +
        QFileInfo(MakeDestinationName(scenario->pattern(), 1, "a", scenario->format())).suffix());
    job.output = output;
    ASSERT_EQ(engine->OpenSource(source), 0);
    job.source = source;
    // The item's own title wins over the source's; its artist stays.
    job.writeTags = true;
    job.title = "From the item";
    QSignalSpy done(engine.get(), &VideoEngine::ConvertDone);
    QSignalSpy errors(engine.get(), &VideoEngine::ConvertError);
    engine->Prepare(job);
    engine->Start();
    ASSERT_TRUE(done.count() > 0 || done.wait(120000));
    for (const QList<QVariant>& e : errors)
        ADD_FAILURE() << "error " << e.at(0).toInt() << ": " << e.at(1).toString().toStdString();
    ASSERT_EQ(engine->DestinationFile(), output);

    // One JSON document holding the container's tags, each stream's type, codec, tags and default
    // and forced flags, and the chapters.
    const QJsonObject probe =
        QJsonDocument::fromJson(
            RunTool("ffprobe", {"-v", "error", "-show_entries",
                                "format_tags:stream=codec_type,codec_name:stream_tags:stream_"
                                "disposition=default,forced",
                                "-show_chapters", "-of", "json", "file:" + output})
                .toUtf8())
            .object();
    QList<QJsonObject> audio, subtitles;
    for (const QJsonValue& v : probe["streams"].toArray()) {
        const QJsonObject stream = v.toObject();
        if (stream["codec_type"] == "audio")
            audio << stream;
        else if (stream["codec_type"] == "subtitle")
            subtitles << stream;
    }
    // Looks a key up ignoring case, so a key written in capitals still matches; a missing key
    // gives an empty string.
    const auto tag = [](const QJsonObject& object, const char* key) {
        const QJsonObject tags = object["tags"].toObject();
        for (auto it = tags.begin(); it != tags.end(); ++it)
            if (it.key().compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
                return it.value().toString();
        return QString();
    };
    // A missing disposition entry reads as 0.
    const auto flag = [](const QJsonObject& stream, const char* key) {
        return stream["disposition"].toObject()[key].toInt();
    };

    ASSERT_EQ(audio.size(), c.audioTracks);
    // All of the engine's notes joined into one string with spaces.
    const QString notes = engine->ConvertNotes().join(' ');
    if (c.audioTracks == 2) {
        EXPECT_EQ(tag(audio[0], "language"), "eng");
        EXPECT_EQ(tag(audio[1], "language"), "fre");
        const QString title = tag(audio[1], "title");
        // A track title may come back as the handler name instead, so the handler name is read
        // when title is empty.
        EXPECT_EQ(title.isEmpty() ? tag(audio[1], "handler_name") : title, "Commentary");
        EXPECT_EQ(flag(audio[0], "default"), 1);
        EXPECT_EQ(flag(audio[1], "default"), 0);
        // The MPEG-4 writer shows the first subtitle track, which the source
        // did not: said so, and nothing else.
        if (QString(c.subtitleCodec) == "mov_text")
            EXPECT_TRUE(notes.startsWith("No subtitle track of the source is shown by default") &&
                        !notes.contains(". "))
                << notes.toStdString();
        else
            EXPECT_TRUE(notes.isEmpty()) << notes.toStdString();
    } else {
        // The default track, with a word on the one left out.
        const QString volume = RunTool(
            "ffmpeg",
            {"-nostdin", "-i", "file:" + output, "-af", "volumedetect", "-f", "null", "-"}, true);
        // The peak level from the volumedetect filter, printed on the error output.
        const QRegularExpressionMatch peak =
            QRegularExpression("max_volume: (-?[\\d.]+) dB").match(volume);
        ASSERT_TRUE(peak.hasMatch()) << volume.toStdString();
        EXPECT_GT(peak.captured(1).toDouble(), -40);  // the tone, not the silent commentary
        // The engine must name both the kept English track and the left-out French commentary.
        EXPECT_TRUE(notes.contains("default audio track (eng)") &&
                    notes.contains("Left out: fre \"Commentary\""))
            << notes.toStdString();
    }
    if (QString(c.subtitleCodec).isEmpty()) {
        EXPECT_TRUE(subtitles.isEmpty());
    } else {
        ASSERT_EQ(subtitles.size(), 1);
        EXPECT_EQ(subtitles[0]["codec_name"].toString(), c.subtitleCodec);
        EXPECT_EQ(tag(subtitles[0], "language"), "eng");
        EXPECT_EQ(flag(subtitles[0], "forced"), 1);
        // Not shown by default, as in the source, where the format can say so.
        EXPECT_EQ(flag(subtitles[0], "default"), QString(c.subtitleCodec) == "mov_text" ? 1 : 0);
    }
    // The chapter count must match exactly: two for the video formats here, none for WAV.
    EXPECT_EQ(probe["chapters"].toArray().size(), c.chapters);

    // The global tags: the item's title, the source's artist, when and where.
    QJsonObject tags = probe["format"].toObject();
    // Ogg and WebM's Opus keep them with the stream.
    if (tag(tags, "artist").isEmpty() && !audio.isEmpty())
        tags = audio[0];
    EXPECT_EQ(tag(tags, "title"), "From the item");
    EXPECT_EQ(tag(tags, "artist"), "Camera Owner");
    // Cases flagged timeAndPlace keep the full creation time and the location tag; the other case
    // writes only the recording day.
    if (c.timeAndPlace) {
        EXPECT_TRUE(tag(tags, "creation_time").startsWith("2021-06-05T10:20:30"))
            << tag(tags, "creation_time").toStdString();
        EXPECT_EQ(tag(tags, "location"), "+48.8577+002.2950/");
    } else {
        EXPECT_EQ(tag(tags, "date"), "2021-06-05");
    }
}

// Three video formats keep both sound tracks, a subtitle in their own codec and the chapters; the
// WAV case keeps one track and only the day.
INSTANTIATE_TEST_SUITE_P(
    Camera, EveryTrackTheFormatHolds,
    ::testing::Values(TracksCase{"Video MKV - H.265 (archive)", 2, "subrip", true, 2},
                      TracksCase{"Video MP4 - H.264 (web and phones)", 2, "mov_text", true, 2},
                      TracksCase{"Video WEBM - VP9", 2, "webvtt", true, 2},
                      TracksCase{"Audio WAV - Waveform Audio Format", 1, "", false, 0}),
    [](const ::testing::TestParamInfo<TracksCase>& info) {
        std::string out;
        for (const char* c = info.param.scenario; *c; ++c)
            out += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return out;
    });

// Turns a scenario name into a valid gtest name by replacing each non-alphanumeric character with
// '_'.
std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string out;
    for (char c : info.param) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out;
}

// ShippedNames is called when the suite is registered, so each .xml file present at that point
// becomes one test.
INSTANTIATE_TEST_SUITE_P(Library, ShippedScenarioConverts, ::testing::ValuesIn(ShippedNames()),
                         TestName);

}  // namespace
