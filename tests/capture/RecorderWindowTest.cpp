/*
 * Tests of the audio recorder window, each driving the window through its buttons and combo boxes,
 * found by object name, and checking its log, its status bar, the message boxes and the files it
 * writes. A private sound server routes its null output back as the only input, so a tone that
 * TonePlayer plays is exactly what gets recorded. Recordings are then read back with ffprobe and
 * ffmpeg through Probe and PeakOf, independently of the recorder. Other tests cover a recorder
 * child process killed mid-file, a sound server frozen with SIGSTOP, and a server address that
 * names nothing.
 */
#include "CaptureTestSupport.h"
#include "PulseWaveRecorder.h"
#include "Startup.h"
#include "TestEnvironment.h"
#include "TestSoundServer.h"
#include "frmMain.h"
#include "frmMicRecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include <csignal>

namespace {

// The recorder window opened from the main window's command, on a private
// sound server whose only input is the monitor of its null output.
// Without a server, the sound server's address names nothing.
struct RecorderFixture {
    // Empty when the fixture runs without a server; the destructor then also unsets the
    // PULSE_SERVER variable the constructor set. Being declared first, it is destroyed last, so
    // the server outlives the window and the main window.
    std::optional<TestSoundServer> sound;
    TestEnvironment env;
    Startup startup{env.services};
    frmMain* main = nullptr;
    // A QPointer turns null once the window is deleted, which the Add test waits for after a
    // successful Add.
    QPointer<frmMicRecorder> window;

    // The server, when wanted, is started in the body, after env and startup exist but before Run
    // opens the main window, so the recorder window lists that server's devices.
    explicit RecorderFixture(bool withServer = true) {
        if (withServer)
            sound.emplace();
        else
            qputenv("PULSE_SERVER", "unix:/nonexistent/vidtrove-no-server");
        // Run may return null; window then stays null, and each test asserts on it before touching
        // it.
        main = startup.Run({QStringLiteral("vidtrove"), QStringLiteral("--home"), env.folder()});
        if (main) {
            main->RunCommand(QStringLiteral("Audio Recorder"));
            window = main->recorderWindow();
        }
    }
    // Unsetting PULSE_SERVER only when the fixture set it leaves the variable alone in the tests
    // that run their own server.
    ~RecorderFixture() {
        if (window)
            window->close();
        if (main)
            main->hide();
        if (!sound)
            qunsetenv("PULSE_SERVER");
    }

    bool serverRunning() const { return sound && sound->running(); }
    QString serverError() const { return sound ? sound->error() : QString(); }

    // ASSERT_NE inside a void helper returns only from the helper: the failure is recorded, but
    // the calling test goes on.
    void click(const char* name) {
        auto* button = window->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // An item text not in the box gives findText -1, and setCurrentIndex(-1) leaves nothing
    // chosen.
    void choose(const char* combo, const QString& text) {
        auto* box = window->findChild<QComboBox*>(QLatin1String(combo));
        ASSERT_NE(box, nullptr) << combo;
        box->setCurrentIndex(box->findText(text));
    }
    void setFile(const QString& path) { window->txtAudioFile()->setText(path); }
    // Counts occurrences rather than testing containment, so a second start or event shows up as
    // 2.
    int logCount(const QString& line) const { return window->logText().count(line); }
};

// Plays a tone into the null output while it lives.
struct TonePlayer {
    PulseWaveRecorder player;
    // EXPECT rather than ASSERT: a failed playback is reported and the test still runs to its own
    // checks.
    explicit TonePlayer(const QString& tone) {
        EXPECT_EQ(player.WavePlayStart(tone, 0, 8000), 0) << qPrintable(player.ErrorText(1));
    }
};

// The three combo texts to pick, the WAVEFORMATEX fields they must give, and the codec ffprobe
// must report; nBlockAlign is channels times bytes per sample, and nAvgBytesPerSec is rate times
// nBlockAlign, e.g. 2 × 2 = 4 and 44100 × 4 = 176400.
struct FormatCase {
    QString bits, rate, channels;
    int nChannels, nSamplesPerSec, wBitsPerSample, nBlockAlign, nAvgBytesPerSec;
    QString codec;
};

// gtest prints each case as "16 bits, 44100, Stereo" instead of raw bytes.
void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << qPrintable(c.bits + " bits, " + c.rate + ", " + c.channels);
}

class RecorderFormat : public ::testing::TestWithParam<FormatCase> {};

}  // namespace

TEST_P(RecorderFormat, RecordsTheToneInTheChosenFormat) {
    const FormatCase& c = GetParam();
    RecorderFixture f;
    ASSERT_TRUE(f.serverRunning()) << qPrintable(f.serverError());
    ASSERT_NE(f.window, nullptr);
    // The private server's only input is its null output's monitor, listed as device 0.
    EXPECT_EQ(f.window->cboDevices()->count(), 1);
    EXPECT_TRUE(f.window->cboDevices()->currentText().startsWith("0 - Monitor of "));

    f.choose("cboBitPerSample", c.bits);
    f.choose("cboSamplesPerSec", c.rate);
    f.choose("cboChannels", c.channels);
    const WAVEFORMATEX format = f.window->currentFormat();
    // Format tag 1 is plain PCM; cbSize 0 means no extra format bytes follow.
    EXPECT_EQ(format.wFormatTag, 1);
    EXPECT_EQ(format.nChannels, c.nChannels);
    EXPECT_EQ(format.nSamplesPerSec, c.nSamplesPerSec);
    EXPECT_EQ(format.wBitsPerSample, c.wBitsPerSample);
    EXPECT_EQ(format.nBlockAlign, c.nBlockAlign);
    EXPECT_EQ(format.nAvgBytesPerSec, c.nAvgBytesPerSec);
    EXPECT_EQ(format.cbSize, 0);

    const QString tone = ToneWav(f.env.path("tone.wav"), 4);
    const QString wav = f.env.path("recorded.wav");
    f.setFile(wav);
    TonePlayer player(tone);
    // The spy is attached before Record so it sees every meter level from the first buffer.
    QSignalSpy levels(f.window->recorder(), &WaveRecorder::MeterLevel);
    f.click("cmdRecord");
    EXPECT_EQ(f.logCount(": RecordStart Success."), 1) << qPrintable(f.window->logText());
    // Two seconds from the moment the sound arrives (a busy machine delays
    // the server's first buffers).
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(wav).size() > 44; }, 10000));
    // The two seconds waited here are what the duration check below expects, within 0.4 s.
    QTest::qWait(2000);
    f.click("cmdStopRec");
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.logCount(": DoneRecord Event.") == 1; }, 5000));

    int loudest = 0;
    // The level is the signal's first argument; the loudest one seen must reach 60.
    for (const QList<QVariant>& event : levels) loudest = qMax(loudest, event.at(0).toInt());
    EXPECT_GE(loudest, 60) << "the meter did not see the tone";

    WaveFileInfo info;
    ASSERT_EQ(f.window->recorder()->GetWaveFileInfo(wav, info), 0);
    EXPECT_EQ(info.format.nChannels, c.nChannels);
    EXPECT_EQ(info.format.nSamplesPerSec, c.nSamplesPerSec);
    EXPECT_EQ(info.format.wBitsPerSample, c.wBitsPerSample);
    EXPECT_EQ(info.format.nBlockAlign, c.nBlockAlign);
    // fileName holds the name alone, without its folder.
    EXPECT_EQ(info.fileName, "recorded.wav");
    const ProbedFile probed = Probe(wav);
    ASSERT_TRUE(probed.readable);
    ASSERT_NE(probed.stream("audio"), nullptr);
    EXPECT_EQ(probed.stream("audio")->codec, c.codec);
    EXPECT_EQ(probed.stream("audio")->sampleRate, c.nSamplesPerSec);
    EXPECT_EQ(probed.stream("audio")->channels, c.nChannels);
    EXPECT_NEAR(probed.duration, 2.0, 0.4);
    EXPECT_GT(PeakOf(wav), 0.05) << "the recording is silent";
}

INSTANTIATE_TEST_SUITE_P(
    Choices, RecorderFormat,
    ::testing::Values(FormatCase{"8", "8000", "Mono", 1, 8000, 8, 1, 8000, "pcm_u8"},
                      FormatCase{"16", "44100", "Stereo", 2, 44100, 16, 4, 176400, "pcm_s16le"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) {
        const FormatCase& c = info.param;
        return QStringLiteral("Bits%1Rate%2%3").arg(c.bits, c.rate, c.channels).toStdString();
    });

TEST(RecorderWindow, PauseLeavesNoGapAndUnpauseOnlyActsWhenPaused) {
    RecorderFixture f;
    ASSERT_TRUE(f.serverRunning()) << qPrintable(f.serverError());
    const QString wav = f.env.path("paused.wav");
    f.setFile(wav);
    const QString before = f.window->logText();
    // Unpause while idle must leave the log exactly as it was.
    f.click("cmdUnPauseIn");  // idle
    EXPECT_EQ(f.window->logText(), before);

    TonePlayer player(ToneWav(f.env.path("tone.wav"), 8));
    auto size = [&] { return QFileInfo(wav).size(); };
    f.click("cmdRecord");
    // 88200 bytes is half a second at the default 176400 bytes a second (16 bits, 44100, stereo).
    EXPECT_TRUE(QTest::qWaitFor([&] { return size() > 44 + 88200; }, 10000));
    const QString recording = f.window->logText();
    f.click("cmdUnPauseIn");  // recording, not paused
    EXPECT_EQ(f.window->logText(), recording);

    f.click("cmdPauseIn");
    EXPECT_TRUE(f.window->recorder()->IsRecordPaused());
    // The short wait lets a buffer already on its way land before the paused size is taken.
    QTest::qWait(100);
    const qint64 paused = size();
    QTest::qWait(1200);
    EXPECT_EQ(size(), paused) << "the file grew while paused";
    f.click("cmdUnPauseIn");
    EXPECT_EQ(f.logCount(": RecordPause."), 1);
    EXPECT_EQ(f.logCount(": RecordUnPause."), 1);
    // Recording resumes: another half second must arrive after the pause.
    EXPECT_TRUE(QTest::qWaitFor([&] { return size() > paused + 88200; }, 10000));
    f.click("cmdStopRec");
    // What was recorded before and after the pause, and nothing between.
    const double seconds = Probe(wav).duration;
    // A gap would make the header's duration longer than the data: e.g. 352800 data bytes must
    // read as 2.0 s.
    EXPECT_NEAR(seconds, (size() - 44) / 176400.0, 0.05);
    EXPECT_GT(PeakOf(wav), 0.05);
}

TEST(RecorderWindow, PlayWhilePlayingDoesNothingAndStopRewinds) {
    RecorderFixture f;
    ASSERT_TRUE(f.serverRunning()) << qPrintable(f.serverError());
    f.setFile(ToneWav(f.env.path("tone.wav"), 1.6));
    f.click("cmdPlay");
    EXPECT_EQ(f.logCount(": PlayeStart Success."), 1) << qPrintable(f.window->logText());
    EXPECT_TRUE(f.window->logText().contains("\n\n") || f.window->logText().startsWith("\n"));
    auto* length = f.window->findChild<QLabel*>("lbTotalLengthSec");
    // The 1.6-second tone shows as 0:00:02.
    EXPECT_EQ(length->text(), "0:00:02");
    QTest::qWait(300);
    // A second Play while playing must log no second success and leave playback running.
    f.click("cmdPlay");
    EXPECT_EQ(f.logCount(": PlayeStart Success."), 1);
    EXPECT_TRUE(f.window->recorder()->IsPlaying());
    auto* slider = f.window->findChild<QSlider*>("cSlider1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return slider->value() > 10; }, 3000));

    f.click("cmdStop");
    // Stop moves the slider back to 0 at once, before the done event arrives.
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(f.logCount(": PlayStop Success."), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.logCount(": DonePlay Event.") == 1; }, 3000));
    EXPECT_FALSE(f.window->recorder()->IsPlaying());

    // Played to the end: the done event, and the position stays at the end.
    f.click("cmdPlay");
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.logCount(": DonePlay Event.") == 2; }, 6000));
    QTest::qWait(250);
    // After the done event and a short wait, the slider stays at its end value of 100.
    EXPECT_EQ(slider->value(), 100);
    // The position counts whole seconds as the length does.
    EXPECT_EQ(f.window->findChild<QLabel*>("lblCurrentPositionSec")->text(), length->text());
}

// The recorder runs in a child process so that SIGKILL ends it without any chance to finish the
// file's header.
TEST(RecorderWindow, ARecordingKilledMidwayIsStillReadable) {
    TestSoundServer sound;
    ASSERT_TRUE(sound.running()) << qPrintable(sound.error());
    TestEnvironment env;
    const QString tone = ToneWav(env.path("tone.wav"), 5);
    TonePlayer player(tone);
    const QString wav = env.path("killed.wav");
    QProcess child;
    child.start(QStringLiteral(RECORDER_CHILD), {wav});
    // The child prints "recording" once started; its stderr is shown when that never comes.
    ASSERT_TRUE(child.waitForReadyRead(20000)) << child.readAllStandardError().constData();
    ASSERT_EQ(child.readAllStandardOutput().trimmed(), "recording");
    // At least a second of sound (176400 bytes a second) before the kill.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(wav).size() > 44 + 176400; }, 10000));
    child.kill();  // SIGKILL: nothing is completed
    child.waitForFinished(5000);

    const ProbedFile probed = Probe(wav);
    ASSERT_TRUE(probed.readable);
    // The header covers all but the last buffer.
    const double inFile = (QFileInfo(wav).size() - 44) / 176400.0;
    EXPECT_GE(probed.duration, 1.0);
    // The duration read by ffprobe must match the data bytes actually on disk, within 0.1 s.
    EXPECT_NEAR(probed.duration, inFile, 0.1);
    EXPECT_GT(PeakOf(wav), 0.05);
}

TEST(RecorderWindow, CutSilenceTrimsTheQuietEnd) {
    RecorderFixture f;
    ASSERT_TRUE(f.serverRunning()) << qPrintable(f.serverError());
    f.window->findChild<QCheckBox*>("chkCutSilence")->setChecked(true);
    const QString wav = f.env.path("trimmed.wav");
    f.setFile(wav);
    const QString tone = ToneWav(f.env.path("tone.wav"), 1);
    f.click("cmdRecord");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(wav).size() > 44; }, 10000));
    // The tone starts only once the file grows, then about 1.5 s of silence follows before Stop.
    TonePlayer player(tone);  // one second of tone, then silence
    QTest::qWait(2500);
    f.click("cmdStopRec");
    // The log records the option and its value of 20 when the recording stops.
    EXPECT_EQ(f.logCount(": CutSilence=True, Val=20."), 1);
    // The tone is kept, the silence after it is gone: the file ends in sound.
    const double seconds = Probe(wav).duration;
    EXPECT_GT(seconds, 0.9);
    EXPECT_LT(seconds, 2.0);
    const QString end = f.env.path("end.wav");
    // The file's last 0.05 s goes to end.wav; a peak above 0.01 there means the end is tone, not
    // silence.
    ASSERT_TRUE(TestMedia::RunFfmpeg({"-sseof", "-0.05", "-i", wav, end}));
    EXPECT_GT(PeakOf(end), 0.01);
}

TEST(RecorderWindow, WithoutAnInputDeviceTheListPlaceAndStatusBarSaySo) {
    // Without a server the window must show the no-device label in place of the device list.
    RecorderFixture f(false);
    ASSERT_NE(f.window, nullptr);
    auto* label = f.window->findChild<QLabel*>("lblNoDevices");
    EXPECT_FALSE(label->isHidden());
    EXPECT_TRUE(label->text().startsWith("No audio input device was found."));
    // The wrapped text's height at the label's width fits in its height, so no line is cut off.
    EXPECT_LE(label->heightForWidth(label->width()), label->height());  // no overlap below
    EXPECT_TRUE(f.window->cboDevices()->isHidden());

    const QString missing = f.env.path("never.wav");
    f.setFile(missing);
    f.click("cmdPlay");
    // A missing file for Play is reported in a message box naming the path.
    EXPECT_EQ(f.env.messages.texts(),
              QStringList({"The audio file " + missing + " doesn't exists"}));
    f.click("cmdRecord");
    EXPECT_EQ(f.logCount(": Error RecordStart .The sound server cannot be reached."), 1)
        << qPrintable(f.window->logText());
    EXPECT_TRUE(f.window->cStatusBar1()->currentMessage().startsWith(
        "Error RecordStart .The sound server cannot be reached."));
    // The bar is narrower than what it says: the whole text is its tooltip.
    EXPECT_EQ(f.window->cStatusBar1()->toolTip(), f.window->cStatusBar1()->currentMessage());
    // A failed RecordStart leaves no file behind.
    EXPECT_FALSE(QFileInfo::exists(f.env.path("never.wav")));

    // Playing something that is not sound fails the same visible way.
    const QString notSound = f.env.path("notes.wav");
    QFile text(notSound);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a sound file");
    text.close();
    f.setFile(notSound);
    f.click("cmdPlay");
    EXPECT_EQ(f.logCount(": Error Play Start:The file cannot be read as a sound file."), 1)
        << qPrintable(f.window->logText());
    EXPECT_TRUE(f.window->cStatusBar1()->currentMessage().startsWith(
        "Error Play Start:The file cannot be read as a sound file."));
}

// A server frozen with SIGSTOP connects but never answers; opening the window must still take
// under 15 s and end in the no-device state.
TEST(RecorderWindow, ASoundServerThatDoesNotAnswerDoesNotHangTheWindow) {
    TestSoundServer sound;
    ASSERT_TRUE(sound.running()) << qPrintable(sound.error());
    ::kill(pid_t(sound.processId()), SIGSTOP);
    TestEnvironment env;
    Startup startup{env.services};
    frmMain* main = startup.Run({"vidtrove", "--home", env.folder()});
    ASSERT_NE(main, nullptr);
    QElapsedTimer clock;
    clock.start();
    main->RunCommand(QStringLiteral("Audio Recorder"));
    EXPECT_LT(clock.elapsed(), 15000);
    QPointer<frmMicRecorder> window = main->recorderWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->findChild<QLabel*>("lblNoDevices")->isHidden());
    window->close();
    main->hide();
    ::kill(pid_t(sound.processId()), SIGCONT);
}

TEST(RecorderWindow, PreScreenPlaysWhatIsRecordedToTheOutput) {
    // The input is the output's monitor: with pre-screen on, a short tone
    // goes round and round and is still there at the end of the recording;
    // without it the end is silent.
    for (const bool preScreen : {false, true}) {
        // A fresh fixture on each pass, so each run has its own server, folder and window.
        RecorderFixture f;
        ASSERT_TRUE(f.serverRunning()) << qPrintable(f.serverError());
        f.window->findChild<QCheckBox*>("chkPreScreen")->setChecked(preScreen);
        const QString wav = f.env.path("listened.wav");
        f.setFile(wav);
        const QString tone = ToneWav(f.env.path("tone.wav"), 0.5);
        f.click("cmdRecord");
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(wav).size() > 44; }, 10000));
        TonePlayer player(tone);
        QTest::qWait(2500);
        f.click("cmdStopRec");
        // Record logs which way the pre-screen option was set when it started.
        EXPECT_EQ(f.logCount(preScreen ? ": PreScreenOpen." : ": PreScreenClose."), 1);
        const QString end = f.env.path("end.wav");
        // The last half second decides: tone kept looping only with pre-screen on.
        ASSERT_TRUE(TestMedia::RunFfmpeg({"-sseof", "-0.5", "-i", wav, end}));
        if (preScreen)
            EXPECT_GT(PeakOf(end), 0.02);
        else
            EXPECT_LT(PeakOf(end), 0.01);
    }
}

TEST(RecorderWindow, AddRefusesMissingAndEmptyFilesAndAddsTheRest) {
    RecorderFixture f(false);
    ASSERT_NE(f.window, nullptr);
    const QString missing = f.env.path("missing.wav");
    // Both files are valid WAVs of 64 and 65 bytes; the 64-byte one is refused as empty, the
    // 65-byte one is added.
    const QString empty = SmallWav(f.env.path("b64.wav"), 64);
    const QString full = SmallWav(f.env.path("b65.wav"), 65);
    f.setFile(missing);
    f.click("cmdAdd");
    f.setFile(empty);
    f.click("cmdAdd");
    EXPECT_EQ(f.env.messages.texts(), QStringList({"The file:" + missing + " was not found.",
                                                   "The file:" + empty + " is empty."}));
    // Refusals keep the window open; a successful Add closes and deletes it within two seconds.
    EXPECT_TRUE(f.window->isVisible());
    EXPECT_EQ(RowsWithSource(*f.main, empty), 0);

    f.setFile(full);
    f.click("cmdAdd");
    EXPECT_EQ(RowsWithSource(*f.main, full), 1);
    // The successful Add shows no message: the count stays at the two refusals.
    EXPECT_EQ(f.env.messages.count(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.window.isNull(); }, 2000));
}

TEST(RecorderWindow, PathDialogAsksBeforeReplacingAndHelpOpensItsPage) {
    RecorderFixture f(false);
    ASSERT_NE(f.window, nullptr);
    const QString existing = SmallWav(f.env.path("old.wav"), 100);
    const QString before = f.window->txtAudioFile()->text();
    // The scripted save dialog returns an existing file, and the scripted No answers the overwrite
    // question, so the path must not change.
    f.env.dialogs.saveSelections.enqueue(ScriptedDialogs::Selection(f.env.folder(), {existing}));
    f.env.messages.script.enqueue(Messages::No);
    f.click("cmdPath");
    EXPECT_EQ(f.window->txtAudioFile()->text(), before);
    EXPECT_EQ(f.env.messages.texts(),
              QStringList({"The file " + existing + " is already exists, overwrite it?"}));
    // Exactly one save dialog was shown, with this title.
    EXPECT_EQ(f.env.dialogs.titles, QStringList({"Save as WAV file"}));

    f.env.dialogs.saveSelections.enqueue(ScriptedDialogs::Selection(f.env.folder(), {existing}));
    f.env.messages.script.enqueue(Messages::Yes);
    f.click("cmdPath");
    EXPECT_EQ(f.window->txtAudioFile()->text(), existing);

    f.click("cmdHelp");
    // The help topic is opened with its space written as %20.
    EXPECT_EQ(f.env.shell.helpTopics, QStringList({"Audio%20Recorder.html"}));
}
