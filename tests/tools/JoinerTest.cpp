#include "JoinRun.h"
#include "ToolsTestSupport.h"
#include "cFileTools.h"
#include "frmVideoJoiner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QString kDivx = QStringLiteral("Video AVI - Audio Video Interleave (DIVX)");

// A joiner on the fixture's main window, its log recorded line by line.
struct Joiner {
    frmVideoJoiner window;
    QStringList log;
    explicit Joiner(ToolsFixture& f)
        : window(f.env.services, *f.main, *f.main->scenarioEditor(), f.main) {
        QObject::connect(window.run(), &Run::log, [this](const QString& t) { log << t; });
        window.show();
    }
    // Clicks Join and waits for the run's end; answers whether it aborted.
    bool join() {
        QSignalSpy finished(&window, &ToolWindow::runFinished);
        QTest::mouseClick(window.cmdStart(), Qt::LeftButton);
        EXPECT_TRUE(WaitFor([&] { return finished.count() > 0; })) << "the join did not end";
        return finished.isEmpty() ? false : finished.first().first().toBool();
    }
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// A clip of one colour (with a tone) of the given size and length.
QString ColourClip(const QString& path, const QString& colour, const QString& size, double seconds,
                   bool sound = true) {
    QStringList args{
        "-f", "lavfi", "-i",
        QStringLiteral("color=c=%1:size=%2:rate=25:duration=%3").arg(colour, size).arg(seconds)};
    if (sound)
        args << QStringList{
            "-f",  "lavfi", "-i",   QStringLiteral("sine=frequency=440:duration=%1").arg(seconds),
            "-ac", "2",     "-c:a", "aac"};
    args << QStringList{"-c:v", "mpeg4", "-q:v", "3", "-shortest", "file:" + path};
    return TestMedia::RunFfmpeg(args) ? path : QString();
}

// The average colour of the frame shown at `seconds` ('r', 'g', 'b' for the
// strongest channel when it stands out; '?' otherwise).
char ColourAt(const QString& path, double seconds) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-v", "error", "-ss", QString::number(seconds), "-i", "file:" + path, "-frames:v",
                  "1", "-vf", "scale=1:1", "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"});
    if (!ffmpeg.waitForFinished(60000))
        return '?';
    const QByteArray rgb = ffmpeg.readAllStandardOutput();
    if (rgb.size() != 3)
        return '?';
    const int r = static_cast<unsigned char>(rgb[0]), g = static_cast<unsigned char>(rgb[1]),
              b = static_cast<unsigned char>(rgb[2]);
    if (r > 2 * g + 40 && r > 2 * b + 40)
        return 'r';
    if (g > 2 * r + 40 && g > 2 * b + 40)
        return 'g';
    if (b > 2 * r + 40 && b > 2 * g + 40)
        return 'b';
    return '?';
}

TEST(Joiner, JoinsClipsOfThreeContainersIntoOneFileThatPlaysWhole) {
    ToolsFixture f;
    // Three containers, two picture sizes: 1 s + 2 s + 1.2 s at 25 fps.
    const QString a = TestMedia::VideoWithAudio(f.media + "a.mp4", 1.0);
    ASSERT_TRUE(
        TestMedia::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-f",
                              "lavfi", "-i", "sine=frequency=330:duration=2", "-c:v", "mpeg4",
                              "-c:a", "mp3", "-shortest", "file:" + f.media + "b clip.avi"}));
    const QString c = TestMedia::VideoWithAudio(f.media + "c.mov", 1.2);
    f.add({a, f.media + "b clip.avi", c});
    ASSERT_EQ(f.grid()->Rows(), 3) << f.env.messages.texts().join('|').toStdString();
    f.choose(kDivx);

    Joiner j(f);
    frmVideoJoiner& w = j.window;
    EXPECT_EQ(w.cboBridges()->currentText(), "Joining Bridge");
    EXPECT_FALSE(w.cboBridges()->isEnabled());
    EXPECT_EQ(w.cboScens()->currentText(), kDivx);
    EXPECT_EQ(w.txtJoinedFileName()->text(), "Joined_File-[date]-[time].[dest_extension]");
    EXPECT_EQ(w.lblProgressTotal()->text(), "Total (0/3)");
    EXPECT_EQ(w.cmdStart()->text(), "Join");
    w.txtJoinedFileName()->setText("Part-[source_extension].[dest_extension]");
    w.chkPlaySound()->setChecked(true);
    w.chkOpenDestinationFolder()->setChecked(false);
    w.chkTurnOffComputer()->setChecked(false);

    // The phases show in their order, each in bold while it runs.
    QStringList bold;
    QObject::connect(w.run(), &JoinRun::phaseChanged, [&](JoinRun::Phase p) {
        for (int i = 1; i <= 3; ++i)
            if (w.phaseLabel(i)->font().bold())
                bold << w.phaseLabel(i)->text();
        if (p == JoinRun::Phase::None)
            bold << "-";
    });
    EXPECT_FALSE(j.join());
    EXPECT_EQ(bold, QStringList({"Bridging", "Joining", "Converting", "-"}));

    const QString result = f.out + "part-avi.avi";
    ASSERT_TRUE(QFileInfo::exists(result)) << j.log.join('\n').toStdString();
    const ProbedFile probed = ProbeWithFfprobe(result);
    EXPECT_NEAR(probed.videoFrames, 105, 2);  // 4.2 s at 25 fps
    EXPECT_NEAR(probed.seconds, 4.2, 0.2);
    EXPECT_TRUE(DecodesCleanly(result));

    const QString t = f.out + "tmp/";
    EXPECT_EQ(filesIn(t),
              QStringList({"TempJoinedFile.mpeg", "a.mp4.mpeg", "b clip.avi.mpeg", "c.mov.mpeg"}));
    EXPECT_EQ(j.log,
              QStringList({" - Opening a.mp4", " - Start bridging...", " - Success.",
                           " - Opening b clip.avi", " - Start bridging...", " - Success.",
                           " - Opening c.mov", " - Start bridging...", " - Success.", " - Done.",
                           " - Start joining...", " - Opening " + t + "TempJoinedFile.mpeg",
                           " - Start convert...", " - Success.", " - Done."}));
    EXPECT_EQ(w.lblProgressCurrent()->text(), "Ready");
    EXPECT_EQ(w.totalBar()->text(), "100 %");
    EXPECT_TRUE(w.cmdStart()->isEnabled());
    EXPECT_TRUE(w.cmdExit()->isEnabled());
    EXPECT_FALSE(w.cmdAbort()->isEnabled());
    EXPECT_EQ(f.env.sound.played.size(), 1);  // the end-of-job events ran
    EXPECT_EQ(f.env.messages.count(), 0) << f.env.messages.texts().join('\n').toStdString();

    // A second join finds the intermediates and asks, item by item; No reuses
    // them. The result is asked about too.
    QFile::resize(t + "TempJoinedFile.mpeg", 0);
    f.env.messages.script << Messages::No << Messages::No << Messages::No << Messages::Yes;
    j.log.clear();
    EXPECT_FALSE(j.join());
    QStringList asked;
    for (const char* name : {"a.mp4.mpeg", "b clip.avi.mpeg", "c.mov.mpeg"})
        asked << "The file: \r\n" + t + name + "\r\nis already exists, overwrite it?";
    asked << "The file: \r\n" + result + "\r\nis already exists, overwrite it?";
    EXPECT_EQ(f.env.messages.texts(), asked);
    EXPECT_FALSE(j.log.contains(" - Start bridging..."));
    EXPECT_NEAR(ProbeWithFfprobe(result).videoFrames, 105, 2);

    // Closing the window empties the temporary folder, which stays.
    QTest::mouseClick(w.cmdExit(), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(QFileInfo(t).isDir());
    EXPECT_EQ(filesIn(t), QStringList());
}

TEST(Joiner, PartsOfTheSameNameAreEachJoinedInTheirOrder) {
    ToolsFixture f;
    QDir().mkpath(f.media + "a");
    QDir().mkpath(f.media + "b");
    // The same file name in two folders: red for 1 s, then blue for 2 s.
    const QString a = ColourClip(f.media + "a/Clip.mp4", "red", "160x120", 1.0);
    const QString b = ColourClip(f.media + "b/Clip.mp4", "blue", "160x120", 2.0);
    f.add({a, b});
    ASSERT_EQ(f.grid()->Rows(), 2);
    f.choose(kDivx);
    Joiner j(f);
    j.window.chkPlaySound()->setChecked(false);
    j.window.txtJoinedFileName()->setText("result.[dest_extension]");
    EXPECT_FALSE(j.join());
    EXPECT_EQ(f.env.messages.count(), 0) << f.env.messages.texts().join('\n').toStdString();

    const QString t = f.out + "tmp/";
    EXPECT_EQ(filesIn(t),
              QStringList({"Clip.mp4 (2).mpeg", "Clip.mp4.mpeg", "TempJoinedFile.mpeg"}));
    const QString result = f.out + "result.avi";
    ASSERT_TRUE(QFileInfo::exists(result)) << j.log.join('\n').toStdString();
    EXPECT_NEAR(ProbeWithFfprobe(result).seconds, 3.0, 0.2);
    EXPECT_EQ(ColourAt(result, 0.5), 'r');
    EXPECT_EQ(ColourAt(result, 1.5), 'b');
    EXPECT_EQ(ColourAt(result, 2.7), 'b');

    // A second join asks about each part's own intermediate; No keeps both.
    f.env.messages.script << Messages::No << Messages::No << Messages::Yes;
    EXPECT_FALSE(j.join());
    EXPECT_EQ(
        f.env.messages.texts(),
        QStringList({"The file: \r\n" + t + "Clip.mp4.mpeg\r\nis already exists, overwrite it?",
                     "The file: \r\n" + t + "Clip.mp4 (2).mpeg\r\nis already exists, overwrite it?",
                     "The file: \r\n" + result + "\r\nis already exists, overwrite it?"}));
    EXPECT_EQ(ColourAt(result, 0.5), 'r');
    EXPECT_EQ(ColourAt(result, 2.7), 'b');
}

TEST(Joiner, AnItemThatCannotBeBridgedFailsAndNoResultIsWritten) {
    ToolsFixture f;
    const QString a = TestMedia::VideoWithAudio(f.media + "a.mp4", 1.0);
    const QString b = TestMedia::VideoWithAudio(f.media + "b.mp4", 1.0);
    f.add({a, b});
    ASSERT_EQ(f.grid()->Rows(), 2);
    f.choose(kDivx);
    // The second source goes away; an intermediate an earlier join left
    // under its name must not be joined in its place.
    QFile::remove(b);
    QDir().mkpath(f.out + "tmp");
    {
        QFile stale(f.out + "tmp/b.mp4.mpeg");
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write(readAll(a));
    }
    Joiner j(f);
    j.window.chkPlaySound()->setChecked(true);
    j.window.txtJoinedFileName()->setText("result.[dest_extension]");
    f.env.messages.script << Messages::Yes;  // overwrite the stale intermediate
    EXPECT_FALSE(j.join());

    EXPECT_EQ(f.env.messages.texts(), QStringList({"The file: \r\n" + f.out + "tmp/b.mp4.mpeg" +
                                                       "\r\nis already exists, overwrite it?",
                                                   "Error opening the source file."}));
    EXPECT_TRUE(j.log.contains("Error opening the source file."));
    EXPECT_TRUE(j.log.contains("Cannot open source file:-1 (-5)"));
    EXPECT_EQ(j.window.lblProgressCurrent()->text(), "Cannot open source file:-1 (-5)");
    EXPECT_FALSE(QFileInfo::exists(f.out + "result.avi"));
    EXPECT_FALSE(QFileInfo::exists(f.out + "tmp/b.mp4.mpeg"));
    EXPECT_TRUE(f.env.sound.played.isEmpty());
    EXPECT_TRUE(j.window.cmdStart()->isEnabled());
    EXPECT_TRUE(j.window.cmdExit()->isEnabled());
    EXPECT_FALSE(j.window.cmdAbort()->isEnabled());
    EXPECT_EQ(j.window.run()->phase(), JoinRun::Phase::None);
}

TEST(Joiner, AbortAndCancelStopTheRunWithoutEndEventsOrAHalfResult) {
    const struct {
        const char* title;
        bool abortInJoin;  // else: Cancel at the result's overwrite question
    } cases[] = {{"Abort while joining", true}, {"Cancel at the result's question", false}};
    for (const auto& c : cases) {
        ToolsFixture f;
        f.add({TestMedia::VideoWithAudio(f.media + "a.mp4", 1.0),
               TestMedia::VideoWithAudio(f.media + "b.mp4", 1.0)});
        f.choose(kDivx);
        Joiner j(f);
        j.window.chkPlaySound()->setChecked(true);
        j.window.txtJoinedFileName()->setText("result.[dest_extension]");
        const QString result = f.out + "result.avi";
        if (c.abortInJoin) {
            // Small blocks, and Abort clicked at the join's first event: the
            // click reaches the window between two blocks.
            j.window.run()->bufferSize = 512;
            QObject::connect(j.window.run(), &JoinRun::phaseChanged, [&](JoinRun::Phase p) {
                if (p != JoinRun::Phase::Joining)
                    return;
                QTimer::singleShot(0, [&] {
                    QObject::connect(
                        j.window.run()->fileTools(), &cFileTools::ProgressFileJoin, &j.window,
                        [&] {
                            if (j.window.cmdAbort()->isEnabled() && !j.window.run()->aborted())
                                QTimer::singleShot(0, [&] {
                                    QTest::mouseClick(j.window.cmdAbort(), Qt::LeftButton);
                                });
                        },
                        Qt::SingleShotConnection);
                });
            });
            f.env.messages.script << Messages::Yes;
        } else {
            QDir().mkpath(f.out);
            QFile old(result);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("older result");
            old.close();
            f.env.messages.script << Messages::Cancel;
        }
        EXPECT_TRUE(j.join()) << c.title;
        EXPECT_TRUE(f.env.sound.played.isEmpty()) << c.title;
        EXPECT_EQ(j.window.lblProgressCurrent()->text(), "Aborted") << c.title;
        EXPECT_TRUE(j.window.cmdStart()->isEnabled()) << c.title;
        EXPECT_TRUE(j.window.cmdExit()->isEnabled()) << c.title;
        if (c.abortInJoin) {
            EXPECT_EQ(f.env.messages.texts(), QStringList({"Abort operation?"})) << c.title;
            EXPECT_TRUE(j.log.contains("Aborted")) << c.title;
            EXPECT_FALSE(j.log.contains(" - Start convert...")) << c.title;
            EXPECT_FALSE(QFileInfo::exists(result)) << c.title;
        } else {
            EXPECT_EQ(readAll(result), "older result") << c.title;
        }
        EXPECT_EQ(filesIn(f.out),
                  QStringList(c.abortInJoin ? QStringList() : QStringList{"result.avi"}))
            << c.title;
    }
}

TEST(Joiner, NamesTheResultAndPicksTheBridgeScenario) {
    const QDateTime when(QDate(2026, 12, 11), QTime(14, 5, 9));
    const struct {
        const char* pattern;
        const char* format;
        const char* name;
    } cases[] = {
        {"Joined_File-[date]-[time].[dest_extension]", "AVI - Audio-Video Interleave",
         "joined_file-11-12-2026-14-05-09.avi"},
        {"Part-[source_extension].[dest_extension]", "AVI - Audio-Video Interleave",
         "part-avi.avi"},
        {"[time]/[time]", "MP4 - MPEG4 Container", "14-05-09/14-05-09"},
        {"plain", "MPEG", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinRun::ExpandJoinPattern(c.pattern, c.format, when, "dd/MM/yyyy"), c.name)
            << c.pattern;

    const struct {
        QStringList entries;
        const char* selected;
    } lists[] = {
        {{"A General", "Joining Bridge", "Other"}, "Joining Bridge"},
        {{"Joining Bridge", "B", "My Joining Bridge 2"}, "My Joining Bridge 2"},  // never the first
        {{"Joining Bridge", "B", "C"}, "B"},
        {{"A", "joining bridge"}, "joining bridge"},  // the second, as no entry matches
    };
    for (const auto& l : lists) {
        QComboBox combo;
        combo.addItems(l.entries);
        frmVideoJoiner::SelectCbo(&combo, "Joining Bridge");
        EXPECT_EQ(combo.currentText(), l.selected) << l.entries.join(',').toStdString();
    }
}

TEST(Joiner, OneItemIsNothingToJoin) {
    ToolsFixture f;
    f.add({TestMedia::VideoWithAudio(f.media + "a.mp4", 1.0)});
    f.choose(kDivx);
    Joiner j(f);
    QTest::mouseClick(j.window.cmdStart(), Qt::LeftButton);
    ASSERT_EQ(f.env.messages.count(), 1);
    EXPECT_EQ(f.env.messages.shown[0].text,
              "Nothing to join.\r\n\r\nAdd more then one file to the '" +
                  f.main->currentListName() + "' items list.             ");
    EXPECT_FALSE(f.main->currentListName().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(f.out + "tmp"));
    EXPECT_TRUE(j.window.cmdStart()->isEnabled());
}

}  // namespace
