/*
 * Tests the scenario file format. ScenarioFile::Compose must produce an exact byte layout, Write
 * must leave only that file on disk, and Load or Parse must either read each field back or fail
 * with a nonzero errorCode and a non-empty reason. Field values are looked up by element name
 * through ScenarioFields(), whose order matches the order of the values list. Further cases feed
 * in truncated, randomly damaged and versioned files, and check that Scenarios::FileProblem and
 * ReadFile report the same message.
 */
#include "Scenario.h"
#include "ScenarioFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The values are in ScenarioFields() order, and each one fills the element at the same position in
// kSampleFile. For example, the twelfth value is empty and becomes the self-closed <VideoMinRate
// />.
ScenarioValues sampleValues() {
    return {"[file_name].[convert_extension]",
            "AVI - Audio-Video Interleave",
            "DivX Codec",
            "128x96  - Sub-Quarter CIF (Mobile)",
            "1",
            "128",
            "96",
            "1500 kbps",
            "4:3",
            "25 fps PAL",
            "1500",
            "",  // an emptied number box
            "-1",
            "-1",
            "2",
            "31",
            "-1",
            "MP3 (LAME)",
            "288  kbps",
            "288",
            "44.1 KHz (CD)",
            "44100",
            "Stereo",
            "As Default"};
}

// The exact expected bytes: CRLF line ends, tab indentation, one element per field, and a blank
// line after the closing root tag.
const char kSampleFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
    "<XML_DIZ_INFO>\r\n"
    "\t<MASTER_PAD_VERSION_INFO>\r\n"
    "\t\t<Prefix>[file_name].[convert_extension]</Prefix>\r\n"
    "\t\t<ConvertTo>AVI - Audio-Video Interleave</ConvertTo>\r\n"
    "\t\t<VideoCodec>DivX Codec</VideoCodec>\r\n"
    "\t\t<VideoResolution>128x96  - Sub-Quarter CIF (Mobile)</VideoResolution>\r\n"
    "\t\t<ManualRes>1</ManualRes>\r\n"
    "\t\t<ManualResX>128</ManualResX>\r\n"
    "\t\t<ManualResY>96</ManualResY>\r\n"
    "\t\t<VideoRate>1500 kbps</VideoRate>\r\n"
    "\t\t<VideoAspect>4:3</VideoAspect>\r\n"
    "\t\t<VideoFPS>25 fps PAL</VideoFPS>\r\n"
    "\t\t<VideoBitrate>1500</VideoBitrate>\r\n"
    "\t\t<VideoMinRate />\r\n"
    "\t\t<VideoMaxRate>-1</VideoMaxRate>\r\n"
    "\t\t<VideoBufferSize>-1</VideoBufferSize>\r\n"
    "\t\t<VideoQMin>2</VideoQMin>\r\n"
    "\t\t<VideoQMax>31</VideoQMax>\r\n"
    "\t\t<VideoFPSx>-1</VideoFPSx>\r\n"
    "\t\t<AudioCodec>MP3 (LAME)</AudioCodec>\r\n"
    "\t\t<AudioRate>288  kbps</AudioRate>\r\n"
    "\t\t<AudioBitrate>288</AudioBitrate>\r\n"
    "\t\t<AudioSample>44.1 KHz (CD)</AudioSample>\r\n"
    "\t\t<txtAudioSample>44100</txtAudioSample>\r\n"
    "\t\t<AudioChannels>Stereo</AudioChannels>\r\n"
    "\t\t<AudioProfile>As Default</AudioProfile>\r\n"
    "\t</MASTER_PAD_VERSION_INFO>\r\n"
    "</XML_DIZ_INFO>\r\n"
    "\r\n";

TEST(ScenarioFileFormat, ComposesTheFileByteForByte) {
    // The comparison is over whole byte arrays, so any change to spacing, line ends, escaping or
    // element order fails here.
    EXPECT_EQ(ScenarioFile::Compose(sampleValues()), QByteArray(kSampleFile));
}

TEST(ScenarioFileFormat, WritesAtomicallyAndReadsEveryFieldBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("X.xml");
    ASSERT_TRUE(ScenarioFile::Write(path, sampleValues()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(kSampleFile));
    // Only X.xml may remain in the folder, so any temporary file the write used must already be
    // gone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"X.xml"});  // no leftovers

    ScenarioFile file;
    ASSERT_TRUE(file.Load(path));
    const ScenarioValues values = sampleValues();
    // Reads every field back by its element name; on a mismatch, the streamed element name tells
    // which field failed.
    for (int i = 0; i < ScenarioFieldCount; ++i)
        EXPECT_EQ(file.Field(ScenarioFields()[i].element), values[i])
            << ScenarioFields()[i].element;
    // An element name the format does not know gives an empty optional, which is distinct from a
    // present field with empty text.
    EXPECT_FALSE(file.Field("Unknown").has_value());

    // Writing into a folder that does not exist fails and creates nothing.
    EXPECT_FALSE(ScenarioFile::Write(dir.filePath("missing/Y.xml"), values));
}

TEST(ScenarioFileFormat, MarkupCharactersInAValueSurviveTheRoundTrip) {
    ScenarioValues values = sampleValues();
    // The first value carries <, > and &, which Compose must escape and Parse must turn back into
    // the same text.
    values[0] = "a<b>&c";
    ScenarioFile file;
    ASSERT_TRUE(file.Parse(ScenarioFile::Compose(values)));
    EXPECT_EQ(file.Field("Prefix"), QString("a<b>&c"));
}

TEST(ScenarioFileReader, FailedLoadsGiveACodeAndAReason) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;  // null: no file at all
    };
    const QByteArray good(kSampleFile);
    const Case cases[] = {
        {"missing", QByteArray()},
        {"empty", QByteArray("")},
        {"not xml", QByteArray("this is not xml at all")},
        {"truncated", good.left(good.size() / 2)},
        {"binary", QByteArray("\x00\xff\xfe<\x01", 5)},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.name) + ".xml");
        // A null array means no file is written, which gives the "missing" case. QByteArray("") is
        // non-null, so the "empty" case writes a zero-byte file.
        if (!c.bytes.isNull()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        ScenarioFile file;
        EXPECT_FALSE(file.Load(path)) << c.name;
        EXPECT_NE(file.errorCode(), 0) << c.name;
        EXPECT_FALSE(file.reason().isEmpty()) << c.name;
        // A failed load leaves no field to answer, not even one that a good file would have.
        EXPECT_FALSE(file.Field("Prefix").has_value()) << c.name;
    }
}

TEST(ScenarioFileReader, SurvivesMangledFiles) {
    // Every cut of a good file, and random byte damage, load or fail cleanly.
    const QByteArray good(kSampleFile);
    // Each prefix, from zero bytes to the full file, either parses, after which one field is
    // looked up, or fails with a nonzero code.
    for (qsizetype n = 0; n <= good.size(); ++n) {
        ScenarioFile file;
        if (file.Parse(good.left(n)))
            file.Field("AudioProfile");
        else
            EXPECT_NE(file.errorCode(), 0);
    }
    // The fixed seed makes the 2000 damaged files the same on every run, so a failure can be
    // reproduced.
    QRandomGenerator rng(1234);
    int parsed = 0, refused = 0;
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes = good;
        // bounded(8) gives 0 to 7, so each round overwrites between 1 and 8 bytes at random
        // positions with random values.
        const int hits = 1 + static_cast<int>(rng.bounded(8));
        for (int h = 0; h < hits; ++h)
            bytes[rng.bounded(static_cast<int>(bytes.size()))] =
                static_cast<char>(rng.bounded(256));
        ScenarioFile file;
        if (file.Parse(bytes)) {
            // A file that still parses answers every field or none of it.
            ++parsed;
            EXPECT_EQ(file.errorCode(), 0);
            // Lookups after a successful parse are not compared with any value; they only have to
            // run for every field.
            for (const ScenarioField& f : ScenarioFields()) file.Field(f.element);
        } else {
            ++refused;
            EXPECT_NE(file.errorCode(), 0);
            EXPECT_FALSE(file.reason().isEmpty());
            EXPECT_FALSE(file.Field("ConvertTo").has_value());
        }
    }
    // Both kinds of damage were met.
    EXPECT_GT(parsed, 0);
    EXPECT_GT(refused, 0);
}

TEST(ScenarioFileReader, ReadsTheElementsTextAndIgnoresTheRest) {
    ScenarioFile file;
    ASSERT_TRUE(
        file.Parse("<XML_DIZ_INFO><MASTER_PAD_VERSION_INFO>"
                   "<VideoBitrate>12<!-- note -->34</VideoBitrate><Other>x</Other><VideoQMin/>"
                   "</MASTER_PAD_VERSION_INFO></XML_DIZ_INFO>"));
    // The text on both sides of the comment is joined, so "12" and "34" read as "1234".
    EXPECT_EQ(file.Field("VideoBitrate"), QString("1234"));
    // An empty self-closed element counts as present, with empty text.
    EXPECT_EQ(file.Field("VideoQMin"), QString(""));
    EXPECT_FALSE(file.Field("Prefix").has_value());
    // Elements outside the path are not fields.
    ASSERT_TRUE(file.Parse("<Root><Prefix>x</Prefix></Root>"));
    EXPECT_FALSE(file.Field("Prefix").has_value());
}

TEST(ScenarioFileReader, KnowsItsFormatVersionAndRefusesANewerOneByName) {
    QTemporaryDir dir;
    // Today's files carry no version: they are version 1 and read as ever.
    const QString today = dir.filePath("Today.xml");
    ASSERT_TRUE(ScenarioFile::Write(today, sampleValues()));
    ScenarioFile file;
    ASSERT_TRUE(file.Load(today));
    EXPECT_EQ(file.Version(), 1);
    EXPECT_EQ(Scenarios::FileProblem(today), "");
    ASSERT_TRUE(Scenarios::ReadFile(today).has_value());
    EXPECT_EQ(Scenarios::ReadFile(today)->values, sampleValues());

    // A version this program does not know yet, and one that is no number.
    struct Case {
        const char* version;
        int read;
        const char* says;
    };
    const Case cases[] = {
        {"1", 1, ""},
        {"2", 2,
         "was written by a newer Vidtrove (format version 2); this one reads versions up to 1."},
        {"x", 0, "its format version is not a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        QByteArray bytes = ScenarioFile::Compose(sampleValues());
        // The version goes in as an attribute on the root element of otherwise freshly composed
        // bytes.
        bytes.replace("<XML_DIZ_INFO>", QByteArray("<XML_DIZ_INFO version=\"") + c.version + "\">");
        const QString path = dir.filePath(QStringLiteral("v%1.xml").arg(c.version));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        // Load succeeds for every version. Refusing a newer or non-numeric version is left to
        // Scenarios::FileProblem and ReadFile.
        ASSERT_TRUE(file.Load(path));
        // The non-numeric version "x" reads as version 0.
        EXPECT_EQ(file.Version(), c.read);
        const QString problem = Scenarios::FileProblem(path);
        QString error;
        const std::optional<Scenario> read = Scenarios::ReadFile(path, &error);
        // An empty expected text marks a version that must be accepted without any problem.
        if (*c.says == 0) {
            EXPECT_EQ(problem, "");
            EXPECT_TRUE(read.has_value());
            continue;
        }
        EXPECT_TRUE(problem.startsWith("The converting scenario file " + path))
            << problem.toStdString();
        EXPECT_TRUE(problem.endsWith(c.says)) << problem.toStdString();
        EXPECT_FALSE(read.has_value());
        // ReadFile hands back, through its error pointer, the same message that FileProblem
        // returns.
        EXPECT_EQ(error, problem);
    }
}

}  // namespace
