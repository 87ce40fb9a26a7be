#include "AvsFile.h"
#include "ItemsGrid.h"
#include "MediaProbe.h"
#include "Startup.h"
#include "TestEnvironment.h"
#include "frmMain.h"
#include "frmVideoConverter.h"

#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// One picture of a file as grey levels (one byte a pixel), `seconds` in.
QByteArray GreyFrame(const QString& path, double seconds) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-ss",
                            QString::number(seconds), "-i", "file:" + path, "-frames:v", "1", "-f",
                            "rawvideo", "-pix_fmt", "gray", "pipe:1"});
    ffmpeg.waitForFinished(30000);
    return ffmpeg.readAllStandardOutput();
}

// The mean volume in dB of the first `seconds` of a file's sound.
double MeanVolume(const QString& path, double seconds) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-hide_banner", "-nostdin", "-i", "file:" + path, "-t", QString::number(seconds),
                  "-vn", "-af", "volumedetect", "-f", "null", "-"});
    ffmpeg.waitForFinished(30000);
    const QString log = QString::fromUtf8(ffmpeg.readAllStandardError());
    const QRegularExpressionMatch m = QRegularExpression("mean_volume: (-?[0-9.]+) dB").match(log);
    return m.hasMatch() ? m.captured(1).toDouble() : -1000;
}

// The brightest grey level in a rectangle of a frame `width` pixels wide.
int Brightest(const QByteArray& frame, int width, int x0, int y0, int x1, int y1) {
    int most = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) most = std::max(most, int(quint8(frame.at(y * width + x))));
    return most;
}

TEST(ScriptConversion, AScriptConvertsThroughTheConversionRun) {
    TestEnvironment env;
    const QString media = env.path("media/");
    const QString out = env.path("out/");
    QDir().mkpath(media);
    // Two blue clips of different sizes (the second with a tone) and a louder
    // WAV that replaces their sound.
    ASSERT_TRUE(
        TestMedia::RunFfmpeg({"-f", "lavfi", "-i", "color=c=blue:size=320x240:rate=25:duration=2",
                              "-an", "file:" + media + "first.avi"}));
    ASSERT_TRUE(TestMedia::RunFfmpeg({"-f", "lavfi", "-i",
                                      "color=c=blue:size=160x120:rate=25:duration=1", "-f", "lavfi",
                                      "-i", "sine=frequency=300:duration=1:sample_rate=22050",
                                      "-shortest", "file:" + media + "second.mp4"}));
    ASSERT_TRUE(TestMedia::RunFfmpeg({"-f", "lavfi", "-i",
                                      "sine=frequency=1000:duration=4:sample_rate=44100", "-ac",
                                      "2", "file:" + media + "dub.wav"}));
    const QString script = media + "scripted.avs";
    ASSERT_TRUE(
        SaveAVS(script, {media + "first.avi", media + "second.mp4"},
                {"Crop (videoclip, 16, 0, -16, 0)", "FadeIn (videoclip, 10, color=0, fps=24.0)",
                 "Subtitle (videoclip, \"HELLO\", x=20, y=200, size=40, "
                 "text_color=16777215)",
                 "WavSource (\"" + media + "dub.wav\")"},
                false));

    Startup startup(env.services);
    frmMain* main = startup.Run({"vidtrove", "--home", env.folder()});
    ASSERT_NE(main, nullptr);
    main->AddFilesToList({script});
    ItemsGrid* grid = main->cGrid1();
    ASSERT_EQ(grid->Rows(), 1) << env.messages.texts().join('|').toStdString();
    EXPECT_EQ(grid->CellText(1, COL_TIME), "0:00:03");
    EXPECT_EQ(grid->CellText(1, COL_FILEPROP_VIDEO_RESOLUTION), "288x240");

    frmVideoConverter converter(env.services, *main, main->scenarioEditor(), main);
    converter.txtToPath()->setEditText(out);
    converter.cboScens()->setCurrentText("A General");
    QSignalSpy finished(&converter, &frmVideoConverter::runFinished);
    converter.cmdStart_Click();
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(120000));
    EXPECT_EQ(grid->CellText(1, COL_PROGRESS), "Done.") << converter.logText().toStdString();

    const QStringList made = QDir(out).entryList(QDir::Files);
    ASSERT_EQ(made.size(), 1) << made.join(' ').toStdString();
    const QString output = out + made.first();
    MediaInfo info;
    ASSERT_EQ(ProbeMediaFile(output, info), 0);
    EXPECT_NEAR(info.durationSeconds, 3.0, 0.15);  // 2 s + 1 s
    ASSERT_EQ(QStringLiteral("%1x%2").arg(info.width).arg(info.height), "288x240");
    ASSERT_TRUE(info.hasAudio);

    // Black at first (the subtitle comes after the fade), blue later with
    // white letters where the subtitle is.
    const QByteArray first = GreyFrame(output, 0);
    ASSERT_EQ(first.size(), 288 * 240);
    EXPECT_LT(Brightest(first, 288, 0, 0, 288, 150), 24);
    EXPECT_GT(Brightest(first, 288, 4, 150, 200, 205), 200);
    const QByteArray later = GreyFrame(output, 2.5);  // in the second, smaller clip
    ASSERT_EQ(later.size(), 288 * 240);
    EXPECT_GT(Brightest(later, 288, 4, 150, 200, 205), 200);
    EXPECT_LT(Brightest(later, 288, 0, 0, 288, 120), 80);
    EXPECT_LT(Brightest(later, 288, 200, 150, 288, 205), 80);

    // The WAV's tone plays from the start, where the first clip had no sound.
    EXPECT_GT(MeanVolume(output, 1.5), -30);
    main->hide();
}

}  // namespace
