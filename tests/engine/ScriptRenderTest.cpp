/*
 * Tests the script renderer and the FFmpeg engine that opens scripts, using two clips the fixture
 * generates in a temporary folder. Each test writes a script and renders it with RenderAvsScript
 * or RenderAvsText into a ScriptGraph. It checks the graph's ok flag, error text, inputs or sizes,
 * then hands the same script to FfmpegEngine::OpenSource and RunConversion to see that the engine
 * agrees. A refused script must name its line and reason and leave no output file. The player form
 * of a rendered graph is run through an ffmpeg process as a lavfi input.
 */
#include "AvsScript.h"
#include "EngineTestSupport.h"
#include "FfmpegEngine.h"
#include "JobPicks.h"
#include "MediaProbe.h"
#include "ScriptRender.h"
#include "TestMedia.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes the text as UTF-8 over any earlier content. An ASSERT in a void helper only returns from
// this helper, so a failed open is reported but the caller goes on.
void writeText(const QString& path, const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// The graph as FFmpeg's lavfi input takes it (what the players open).
void ExpectPlayerGraphRuns(const QString& graph) {
    QProcess ffmpeg;
    // "-f null -" discards the output, so only the exit code and the error text matter. -nostdin
    // keeps ffmpeg from reading the terminal.
    ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-f", "lavfi", "-i",
                            graph, "-f", "null", "-"});
    // Waits up to 60 s, so a graph that hangs fails here instead of blocking the run.
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    // The log level is error, so on failure the message printed is FFmpeg's complaint about the
    // graph.
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
}

// Scripts over two generated clips: a 2 s 320x240 one with sound and a 1 s
// 160x120 one without.
class ScriptTest : public ::testing::Test {
protected:
    // Runs before each test, so each test gets fresh clips in its own temporary folder.
    void SetUp() override {
        // big.avi gets 2 s of 25 fps test pattern and a 440 Hz sine forced to two channels;
        // -shortest ends the file with the shorter stream. The "file:" prefix makes FFmpeg treat
        // the path as a local file.
        ASSERT_TRUE(
            TestMedia::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2",
                                  "-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-ac", "2",
                                  "-shortest", "file:" + dir() + "big.avi"}));
        // An empty path from TestMedia means the clip was not made.
        ASSERT_FALSE(TestMedia::VideoOnly(dir() + "small.mp4", 1.0).isEmpty());
    }
    // Ends in a slash so that file names can be appended directly.
    QString dir() const { return m_dir.path() + QLatin1Char('/'); }
    // A script of both clips spliced, then `effects`.
    QString script(const QStringList& effects, const QString& name = "s.avs") {
        // The first source has an absolute path and the second a bare name, so every script tests
        // both kinds. Because the spliced length is checked as 3 s, the bare name must be found
        // beside the script. "++" puts File2 after File1.
        QString text = "File1 = Directshowsource(\"" + dir() +
                       "big.avi\")\r\nFile2 = Directshowsource(\"small.mp4\")\r\n"
                       "videoclip = File1 ++ File2\r\n";
        // Each effect reassigns videoclip, so the effects chain in list order.
        for (const QString& e : effects) text += "videoclip = " + e + "\r\n";
        text += "return videoclip\r\n";
        writeText(dir() + name, text);
        // The same name is rewritten on each call, which lets a case loop reuse one file.
        return dir() + name;
    }
    QTemporaryDir m_dir;
};

TEST_F(ScriptTest, OpenSourceDescribesWhatTheScriptMakes) {
    // Sizes traced from 320x240: a Crop with non-positive last arguments cuts from the right and
    // bottom (320-8 by 240-16 gives 312x224), while positive ones give the width and height
    // (100x50). AddBorders 2,4,6,8 gives 320+2+6 by 240+4+8, which is 328x252. A crop by 1 and
    // then a turn gives 240x319.
    const struct {
        QStringList effects;
        const char* resolution;
    } cases[] = {
        {{}, "320x240"},
        {{"Crop (videoclip, 8, 0, 0, 0)"}, "312x240"},
        {{"Crop (videoclip, 0, 0, -8, -16)"}, "312x224"},
        {{"Crop (videoclip, 4, 4, 100, 50)"}, "100x50"},
        {{"TurnLeft (videoclip)"}, "240x320"},
        {{"AddBorders (videoclip, 2, 4, 6, 8, color=255)"}, "328x252"},
        {{"Crop (videoclip, 1, 0, 0, 0)", "TurnRight (videoclip)"}, "240x319"},
    };
    // One engine reopens every case's script in turn.
    FfmpegEngine engine;
    for (const auto& c : cases) {
        // Zero means the script opened; otherwise OpenError holds the reason.
        ASSERT_EQ(engine.OpenSource(script(c.effects)), 0) << engine.OpenError().toStdString();
        // The reported size follows the first clip and its effects, not the 160x120 second clip.
        EXPECT_EQ(engine.SourceVideoResolution(), c.resolution);
        // Every case keeps the length at 3 s, because none of these effects changes the frame
        // count.
        EXPECT_EQ(engine.TotalLength(), "3");
        EXPECT_EQ(engine.FileInfoText(), "0:00:03");
        EXPECT_EQ(engine.SourceVideoFPS(), "25 fps");
        // Two channels come from big.avi even though small.mp4 has no sound.
        EXPECT_EQ(engine.SourceAudioChannels(), 2);
        EXPECT_FALSE(engine.SourceAudioCodec().isEmpty());
    }
    // The players ask the probe.
    EXPECT_NEAR(ProbeMediaLengthMs(script({})), 3040, 1);  // 51 + 25 frames
}

TEST_F(ScriptTest, LinesTheRendererCannotTakeAreNamed) {
    const struct {
        QString text;
        const char* says;
    } cases[] = {
        {"videoclip = File1\r\n#\r\nvideoclip = Levels (videoclip, 0, 1, 255)\r\nreturn videoclip",
         "Line 6 of the script cannot be rendered: videoclip = Levels (videoclip, 0, 1, 255)"},
        {"videoclip = Crop (videoclip, , 0, 0, 0)", "Line 4 of the script cannot be rendered"},
        {"videoclip = Crop (videoclip, 400, 0, 0, 0)\r\nreturn videoclip", "does not lie within"},
        {"videoclip = Blur (videoclip, 15)\r\nreturn videoclip", "from -1 to 1.58"},
        {"videoclip = Subtitle (videoclip)\r\nreturn videoclip", "needs its argument \"text\""},
        {"videoclip = Crop (clip, 1, 0, 0, 0)\r\nreturn videoclip", "\"clip\" is not defined"},
        {"audio = WavSource (\"none.wav\")\r\nreturn videoclip", "does not exist"},
        {"x = Directshowsource(\"s.avs\")\r\nreturn videoclip", "is a script itself"},
        {"", "returns no clip"},
    };
    for (const auto& c : cases) {
        // The same file is rewritten for every case.
        const QString path = dir() + "bad.avs";
        writeText(path,
                  "File1 = Directshowsource(\"big.avi\")\r\nvideoclip = File1\r\n\r\n" + c.text);
        // The renderer is asked first, on its own, before the engine sees the file.
        const ScriptGraph g = RenderAvsScript(path);
        EXPECT_FALSE(g.ok);
        EXPECT_TRUE(g.error.contains(c.says)) << g.error.toStdString();

        // The engine refuses to open it and says why when asked to convert.
        FfmpegEngine engine;
        // A non-zero result means the engine would not open the script.
        EXPECT_NE(engine.OpenSource(path), 0);
        ConversionJob job;
        job.source = path;
        job.output = dir() + "bad.mp4";
        // A conversion of a refused script must stop before writing anything.
        const ConvertRun run = RunConversion(engine, job);
        // Only NoSource is reported, and its message must carry the renderer's reason.
        ASSERT_EQ(run.errorCodes, QList<int>{FfmpegEngine::NoSource});
        EXPECT_TRUE(run.errorMessages.first().contains(c.says));
        EXPECT_FALSE(QFile::exists(dir() + "bad.mp4"));
    }
}

// Every effect in one chain: the graph converts and plays as a whole.
TEST_F(ScriptTest, EveryEffectConvertsAndPlays) {
    // sound.wav gives the WavSource line a real 1 s file beside the script.
    ASSERT_FALSE(TestMedia::AudioOnly(dir() + "sound.wav", 1.0).isEmpty());
    // The Blur strength of 1.58 is the top of the range named in the refused-line cases.
    const QStringList effects = {
        "TurnLeft (videoclip)",
        "TurnRight (videoclip)",
        "Turn180 (videoclip)",
        "Subtitle (videoclip, \"Text\")",
        "Subtitle (videoclip, \"a 'b': c, [d]; e\\\\f %{n}\", x=-1, y=40, font=\"DejaVu Sans\", "
        "size=24, text_color=16711680, first_frame=5, last_frame=30)",
        "Reverse (videoclip)",
        "FlipHorizontal (videoclip)",
        "FlipVertical (videoclip)",
        "AddBorders (videoclip, 3, 4, 5, 6)",
        "Crop (videoclip, 8, 4, -8, 0)",
        "Letterbox (videoclip, 20, 20, x1=4, x2=8, color=255)",
        "Blur (videoclip, 1.58)",
        "Sharpen (videoclip, 1)",
        "FadeIn (videoclip, 10, color=0, fps=24.0)",
        "FadeOut (videoclip, 100, color=16777215, fps=24.0)",
    };
    QString path = script(effects);
    {
        // The return line is replaced so that the chain ends with the WAV file dubbed onto the
        // video.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll())
                                 .replace("return videoclip",
                                          "audio = WavSource (\"sound.wav\")\r\n"
                                          "return AudioDubEx(videoclip, audio)");
        f.close();
        writeText(path, text);
    }
    const ScriptGraph g = RenderAvsScript(path);
    ASSERT_TRUE(g.ok) << g.error.toStdString();
    FfmpegEngine engine;
    ASSERT_EQ(engine.OpenSource(path), 0);
    // 320x240 turned four times, bordered, cropped.
    EXPECT_EQ(engine.SourceVideoResolution(), "312x246");
    ConversionJob job;
    job.source = path;
    job.output = dir() + "out.avi";
    const ConvertRun run = RunConversion(engine, job);
    EXPECT_TRUE(run.errorCodes.isEmpty()) << run.errorMessages.join("\n").toStdString();
    MediaInfo out;
    ASSERT_EQ(ProbeMediaFile(dir() + "out.avi", out), 0);
    // About 3.04 s: the 76 frames of the spliced clips.
    EXPECT_NEAR(out.durationSeconds, 3.04, 0.1);
    EXPECT_EQ(QStringLiteral("%1x%2").arg(out.width).arg(out.height), "312x246");
    // The sound must survive all the effects and the dub.
    EXPECT_TRUE(out.hasAudio);

    // The player's form of the graph runs as FFmpeg's lavfi input.
    ExpectPlayerGraphRuns(g.playerGraph);
}

TEST_F(ScriptTest, SourcesWithQuotesAndGraphCharactersInTheirNames) {
    // The name holds a quote, double quotes, brackets, a comma, a semicolon, a colon, a backslash
    // and a percent sign, each of which a filter graph or a script string could read as syntax.
    const QString odd = dir() + "it's \"odd\" [1],2;3:4 \\ %.avi";
    ASSERT_TRUE(QFile::copy(dir() + "big.avi", odd));
    // The path is wrapped in tripled quotes, so its own double quotes stay inside the string.
    writeText(dir() + "odd.avs", "File1 = Directshowsource(\"\"\"" + odd +
                                     "\"\"\")\r\nvideoclip = File1\r\nreturn videoclip\r\n");
    const ScriptGraph g = RenderAvsScript(dir() + "odd.avs");
    ASSERT_TRUE(g.ok) << g.error.toStdString();
    // The input list must hold the path exactly as written, with nothing escaped or cut.
    EXPECT_EQ(g.inputs, QStringList{odd});
    FfmpegEngine engine;
    ASSERT_EQ(engine.OpenSource(dir() + "odd.avs"), 0);
    ConversionJob job;
    job.source = dir() + "odd.avs";
    job.output = dir() + "odd.mp4";
    const ConvertRun run = RunConversion(engine, job);
    EXPECT_TRUE(run.errorCodes.isEmpty()) << run.errorMessages.join("\n").toStdString();
    EXPECT_TRUE(QFile::exists(dir() + "odd.mp4"));
    // The player form must quote the odd name well enough for FFmpeg to open it.
    ExpectPlayerGraphRuns(g.playerGraph);
}

TEST_F(ScriptTest, SurvivesMangledScripts) {
    QFile f(script({"Crop (videoclip, 8, 0, -8, 0)", "Letterbox (videoclip, 10, 10, x1=2)",
                    "FadeOut (videoclip, 10, color=255, fps=24.0)", "Turn180 (videoclip)"}));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    // The fixed seed makes the same 400 mutations on every run.
    QRandomGenerator random(14);
    const QByteArray alphabet = "\"(),=+-0123456789 \r\n";
    int rendered = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray text = good;
        // The index is always inside the text, because bounded(n) returns a value from 0 to n-1.
        const int at = int(random.bounded(text.size()));
        // Half the rounds replace one byte with script punctuation, digits or line ends; the other
        // half delete one to three bytes.
        if (random.bounded(2))
            text[at] = alphabet.at(int(random.bounded(alphabet.size())));
        else
            text.remove(at, 1 + int(random.bounded(3)));
        // The text is rendered with the fixture folder as its base, so no script file is written.
        const ScriptGraph g = RenderAvsText(QString::fromUtf8(text), dir());
        // Each outcome must be one of two things: a graph with a positive size, or a non-empty
        // error.
        if (g.ok) {
            ++rendered;
            EXPECT_FALSE(g.filterGraph.isEmpty());
            EXPECT_GT(g.info.width, 0);
            EXPECT_GT(g.info.height, 0);
        } else {
            EXPECT_FALSE(g.error.isEmpty());
        }
    }
    // At least one mutant must still render, so that the success branch is exercised.
    EXPECT_GT(rendered, 0);
}

// A call nested thousands deep (a 72 KB line) is refused by its line number,
// where reading or rendering it would overflow the stack; the deepest
// nesting allowed still renders.
TEST_F(ScriptTest, DeeplyNestedCallsAreRefusedWithTheirLine) {
    // nested(depth) makes depth calls: depth-1 TurnLeft calls around one Reverse. For example,
    // nested(3) gives "TurnLeft (TurnLeft (Reverse (File1)))".
    auto nested = [](int depth) {
        return QString("TurnLeft (").repeated(depth - 1) + "Reverse (File1" +
               QString(")").repeated(depth);
    };
    const QString head = "File1 = Directshowsource(\"big.avi\")\r\n#\r\n";
    const QString deep = nested(8000);
    // Each "TurnLeft (" is 10 characters, so 7999 of them alone pass 72000.
    ASSERT_GT(deep.size(), 72000);
    writeText(dir() + "deep.avs", head + "videoclip = " + deep + "\r\nreturn videoclip\r\n");
    const ScriptGraph g = RenderAvsScript(dir() + "deep.avs");
    EXPECT_FALSE(g.ok);
    EXPECT_TRUE(
        g.error.startsWith("Line 3 of the script cannot be rendered: videoclip = "
                           "TurnLeft (TurnLeft ("))
        << g.error.left(400).toStdString();
    EXPECT_TRUE(g.error.contains("nested more than 64 deep")) << g.error.left(400).toStdString();
    EXPECT_LT(g.error.size(), 1000);  // the line is quoted in part

    // Adding probes it through the engine, a conversion starts it: both refuse.
    FfmpegEngine engine;
    // The engine refuses both when it probes the script and when the conversion starts.
    EXPECT_NE(engine.OpenSource(dir() + "deep.avs"), 0);
    ConversionJob job;
    job.source = dir() + "deep.avs";
    job.output = dir() + "deep.mp4";
    const ConvertRun run = RunConversion(engine, job);
    ASSERT_EQ(run.errorCodes, QList<int>{FfmpegEngine::NoSource});
    EXPECT_TRUE(run.errorMessages.first().contains("Line 3 of the script"));
    EXPECT_FALSE(QFile::exists(dir() + "deep.mp4"));

    // Tests the limit exactly: AvsMaxCallNesting calls render, and one more is refused.
    const struct {
        int depth;
        bool ok;
    } cases[] = {{AvsMaxCallNesting, true}, {AvsMaxCallNesting + 1, false}};
    for (const auto& c : cases) {
        // The nested call follows "return" directly, with no videoclip line.
        const ScriptGraph r = RenderAvsText(head + "return " + nested(c.depth) + "\r\n", dir());
        EXPECT_EQ(r.ok, c.ok) << c.depth << " " << r.error.toStdString();
    }
}

// The value is wrapped in escaped single quotes. An inner single quote closes the quoted run, adds
// an escaped backslash and quote, and reopens the run. Brackets, commas and semicolons each get a
// backslash.
TEST(FilterGraphValue, QuotesEveryCharacterTheGraphReads) {
    EXPECT_EQ(FilterGraphValue("a"), "\\'a\\'");
    EXPECT_EQ(FilterGraphValue("it's"), "\\'it\\'\\\\\\'\\'s\\'");
    EXPECT_EQ(FilterGraphValue("[a],b;c"), "\\'\\[a\\]\\,b\\;c\\'");
}

}  // namespace
