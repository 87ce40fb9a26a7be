/*
 * Tests the video splitter window and its planning function PlanSplit. The planning test checks
 * the part length, count, start times and errors for both split modes without any media. The other
 * tests make clips with ffmpeg, open an frmVideoSplitter on the selected item and click Start
 * through the Splitter helper. They check the numbered part files in the output folder, the log
 * lines, the message boxes answered from the fixture's script, and the window's buttons after a
 * finished, refused or aborted run.
 */
#include "SplitRun.h"
#include "ToolsTestSupport.h"
#include "frmVideoSplitter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QString kDivx = QStringLiteral("Video AVI - Audio Video Interleave (DIVX)");

// Wraps a splitter window on the fixture's main window and records its run's log line by line.
struct Splitter {
    frmVideoSplitter window;
    QStringList log;
    explicit Splitter(ToolsFixture& f)
        : window(f.env.services, *f.main, *f.main->scenarioEditor(), f.main) {
        QObject::connect(window.run(), &Run::log, [this](const QString& t) { log << t; });
        window.show();
    }
    // Clicks Start and waits for the run's end; answers whether it aborted.
    bool split() {
        QSignalSpy finished(&window, &JobWindow::runFinished);
        QTest::mouseClick(window.cmdStart(), Qt::LeftButton);
        EXPECT_TRUE(WaitFor([&] { return finished.count() > 0; })) << "the split did not end";
        // runFinished's first argument is the aborted flag; false is returned if the wait timed
        // out.
        return finished.isEmpty() ? false : finished.first().first().toBool();
    }
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

TEST(Splitter, PlansPartsWithHalvesRoundedToEven) {
    const struct {
        SplitMode mode;
        double total;
        const char* number;
        qint64 partLength;
        int count;
        QList<qint64> starts;
        QString error;
    } cases[] = {
        {SplitMode::Parts, 100, "6", 17, 6, {0, 17, 34, 51, 68, 85}, {}},
        {SplitMode::Parts, 100, "3", 33, 3, {0, 33, 66, 99}, {}},
        {SplitMode::Parts, 100, "8", 12, 8, {0, 12, 24, 36, 48, 60, 72, 84, 96}, {}},
        {SplitMode::Parts, 2, "6", 0, 0, {}, "Source file length is to small.       "},
        {SplitMode::Seconds, 100, "60", 60, 2, {0, 60}, {}},
        {SplitMode::Seconds, 60, "60", 60, 0, {}, "Source file length is to small.       "},
        {SplitMode::Parts, 100, "0", 0, 0, {}, SplitNumberError(SplitMode::Parts)},
        {SplitMode::Parts, 100, "-4", 0, 0, {}, SplitNumberError(SplitMode::Parts)},
        {SplitMode::Parts, 100, "", 0, 0, {}, SplitNumberError(SplitMode::Parts)},
        {SplitMode::Seconds, 100, "-", 0, 0, {}, SplitNumberError(SplitMode::Seconds)},
        // Exact lengths: the parts reach the end; a tail under a second goes
        // with the last part.
        {SplitMode::Parts, 10.4, "5", 2, 5, {0, 2, 4, 6, 8}, {}},
        {SplitMode::Parts, 11.5, "5", 2, 5, {0, 2, 4, 6, 8, 10}, {}},
        {SplitMode::Seconds, 10.4, "5", 5, 2, {0, 5}, {}},
        {SplitMode::Seconds, 60.4, "60", 60, 0, {}, "Source file length is to small.       "},
        {SplitMode::Seconds, 61.0, "60", 60, 1, {0, 60}, {}},
    };
    for (const auto& c : cases) {
        // The number is passed as the typed text, so empty, "-" and negative inputs go through the
        // same parsing.
        const SplitPlan plan = PlanSplit(c.mode, c.total, c.number);
        const std::string title = std::to_string(c.total) + " / " + c.number;
        EXPECT_EQ(plan.error, c.error) << title;
        // A plan with an error is checked for its message only.
        if (!c.error.isEmpty())
            continue;
        EXPECT_EQ(plan.partLength, c.partLength) << title;
        EXPECT_EQ(plan.count, c.count) << title;
        EXPECT_EQ(plan.starts, c.starts) << title;
        // The parts are the whole source.
        double sum = 0;
        // The lengths add up to the exact total, e.g. 10.4 s in 2 s parts ends with a 2.4 s part.
        for (double length : plan.lengths) sum += length;
        EXPECT_DOUBLE_EQ(sum, c.total) << title;
        EXPECT_GE(plan.lengths.last(), 1.0) << title;
    }
    // 6 parts give a bar maximum of 600; 100 s in 60 s pieces gives 167.
    EXPECT_EQ(PlanSplit(SplitMode::Parts, 100, "6").barMaximum, 600);
    EXPECT_EQ(PlanSplit(SplitMode::Seconds, 100, "60").barMaximum, 167);
}

TEST(Splitter, SplitsTheSelectedItemIntoPartsThatAddUpToIt) {
    ToolsFixture f;
    f.add({TestMedia::VideoWithAudio(f.media + "short.mp4", 1.0),
           TestMedia::VideoWithAudio(f.media + "long.mp4", 3.0)});
    ASSERT_EQ(f.grid()->Rows(), 2);
    // Row 2 is long.mp4, so the split must take the selected item and not the first one.
    f.grid()->setSelectedRow(2);
    f.choose(kDivx);
    Splitter s(f);
    frmVideoSplitter& w = s.window;
    // Default settings: split by parts, 6 parts or 60 seconds.
    EXPECT_TRUE(w.ptnSplitByParts()->isChecked());
    EXPECT_EQ(w.txtSplitParts()->text(), "6");
    EXPECT_EQ(w.txtSplitSecs()->text(), "60");
    EXPECT_EQ(w.lblProgressTotal()->text(), "Total (0/0)");
    w.txtSplitParts()->setText("3");
    w.chkPlaySound()->setChecked(true);
    EXPECT_FALSE(s.split());

    int frames = 0;
    for (int p = 1; p <= 3; ++p) {
        // Parts are named by their number with an upper-case AVI extension, in the output folder.
        const QString part = f.out + QString::number(p) + ".AVI";
        const ProbedFile probed = ProbeWithFfprobe(part);
        EXPECT_NEAR(probed.videoFrames, 25, 2) << part.toStdString();
        frames += probed.videoFrames;
    }
    EXPECT_NEAR(frames, 75, 2);  // the selected item's 3 s, not the first's 1 s
    EXPECT_FALSE(QFileInfo::exists(f.out + "4.AVI"));
    // Each part opens the source again, once per part.
    EXPECT_EQ(s.log.count(" - Opening long.mp4"), 3);
    EXPECT_EQ(s.log.count(" - Success."), 3);
    EXPECT_EQ(w.lblProgressTotal()->text(), "Total (3/3)");
    EXPECT_EQ(f.env.sound.played.size(), 1);

    // Again: part 1 replaced, part 2 kept (No), Cancel at part 3 ends the run.
    writeAll(f.out + "2.AVI", "kept");
    writeAll(f.out + "3.AVI", "kept too");
    f.env.messages.clear();
    // Yes replaces part 1 left from the first run, No keeps part 2, and Cancel at part 3 ends the
    // run as aborted.
    f.env.messages.script << Messages::Yes << Messages::No << Messages::Cancel;
    s.log.clear();
    EXPECT_TRUE(s.split());
    EXPECT_EQ(f.env.messages.count(), 3) << f.env.messages.texts().join('|').toStdString();
    EXPECT_EQ(f.env.messages.texts().value(1),
              "The file: \r\n" + f.out + "2.AVI\r\nis already exists, overwrite it?");
    EXPECT_EQ(readAll(f.out + "2.AVI"), "kept");
    EXPECT_EQ(readAll(f.out + "3.AVI"), "kept too");
    // Only part 1 was converted this time.
    EXPECT_EQ(s.log.count(" - Start convert..."), 1);
    EXPECT_EQ(f.env.sound.played.size(), 1);  // no end events after Cancel
    EXPECT_TRUE(w.cmdStart()->isEnabled());
    EXPECT_TRUE(w.cmdExit()->isEnabled());
}

TEST(Splitter, PartsOfAClipOfNoWholeSecondsAddUpToIt) {
    // 10.4 s: 5 parts of 2 s with the last 2.4 s, or 5 s and 5.4 s.
    const struct {
        bool byParts;
        const char* number;
        QList<double> lengths;
    } cases[] = {{true, "5", {2, 2, 2, 2, 2.4}}, {false, "5", {5, 5.4}}};
    ToolsFixture f;
    // 10.4 s at 25 fps is 260 frames.
    f.add({TestMedia::VideoWithAudio(f.media + "a.mp4", 10.4)});
    ASSERT_EQ(f.grid()->Rows(), 1);
    f.choose(kDivx);
    Splitter s(f);
    for (const auto& c : cases) {
        QDir().mkpath(f.out);
        // Clears the parts of the previous case, so no overwrite questions come up.
        for (const QString& name : QDir(f.out).entryList(QDir::Files)) QFile::remove(f.out + name);
        (c.byParts ? s.window.ptnSplitByParts() : s.window.ptnSplitBySecs())->setChecked(true);
        (c.byParts ? s.window.txtSplitParts() : s.window.txtSplitSecs())->setText(c.number);
        EXPECT_FALSE(s.split()) << c.number;
        EXPECT_EQ(f.env.messages.count(), 0) << f.env.messages.texts().join('|').toStdString();
        int frames = 0;
        for (int p = 1; p <= c.lengths.size(); ++p) {
            const ProbedFile probed = ProbeWithFfprobe(f.out + QString::number(p) + ".AVI");
            EXPECT_NEAR(probed.seconds, c.lengths[p - 1], 0.1) << p;
            EXPECT_NEAR(probed.videoFrames, c.lengths[p - 1] * 25, 1) << p;
            frames += probed.videoFrames;
        }
        EXPECT_NEAR(frames, 260, 1) << c.byParts;  // 10.4 s at 25 fps
        // No extra part is written after the last planned one.
        EXPECT_FALSE(QFileInfo::exists(f.out + QString::number(c.lengths.size() + 1) + ".AVI"));
    }
}

TEST(Splitter, NumbersThatGiveNoPartAreToldAndNothingStarts) {
    ToolsFixture f;
    f.add({TestMedia::VideoWithAudio(f.media + "a.mp4", 3.0)});
    f.choose(kDivx);
    QDir().mkpath(f.out);
    Splitter s(f);
    const struct {
        bool byParts;
        const char* number;
        QString message;
    } cases[] = {
        {true, "0", SplitNumberError(SplitMode::Parts)},
        {true, "", SplitNumberError(SplitMode::Parts)},
        {true, "-2", SplitNumberError(SplitMode::Parts)},
        {false, "0", SplitNumberError(SplitMode::Seconds)},
        {true, "7", "Source file length is to small.       "},   // 3 s / 7 rounds to 0
        {false, "3", "Source file length is to small.       "},  // not longer than 3 s
    };
    for (const auto& c : cases) {
        f.env.messages.clear();
        (c.byParts ? s.window.ptnSplitByParts() : s.window.ptnSplitBySecs())->setChecked(true);
        (c.byParts ? s.window.txtSplitParts() : s.window.txtSplitSecs())->setText(c.number);
        // Its result is not checked: the run is refused before it starts, and the only outcome
        // checked is the message.
        s.split();
        EXPECT_EQ(f.env.messages.texts(), QStringList({c.message})) << c.number;
        EXPECT_TRUE(s.window.cmdStart()->isEnabled()) << c.number;
        EXPECT_TRUE(s.window.cmdExit()->isEnabled()) << c.number;
        EXPECT_FALSE(s.window.cmdAbort()->isEnabled()) << c.number;
    }
    // No case wrote a file or played the end sound.
    EXPECT_TRUE(QDir(f.out).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(f.env.sound.played.isEmpty());
    // Only digits and "-" can be typed.
    s.window.txtSplitParts()->clear();
    // The field drops letters and dots and keeps digits and "-".
    QTest::keyClicks(s.window.txtSplitParts(), "1a-2.");
    EXPECT_EQ(s.window.txtSplitParts()->text(), "1-2");
}

TEST(Splitter, AbortMidSplitLeavesNoHalfPartAndRunsNoEndEvents) {
    ToolsFixture f;
    f.add({TestMedia::VideoWithAudio(f.media + "a.mp4", 3.0)});
    f.choose(kDivx);
    Splitter s(f);
    s.window.txtSplitParts()->setText("3");
    s.window.chkPlaySound()->setChecked(true);
    // Yes answers the abort question that the click raises.
    f.env.messages.script << Messages::Yes;
    // Abort as soon as part 2 is under way: the click comes from the event
    // loop right after the part started.
    QObject::connect(s.window.run(), &Run::progressChanged, &s.window, [&](const RunProgress& p) {
        // Acts only once part 2 is splitting and no abort has happened yet, so a single click is
        // scheduled.
        if (s.window.run()->part() != 2 || p.phase != RunProgress::Phase::Splitting ||
            s.window.run()->aborted())
            return;
        QTimer::singleShot(0, [&] {
            // Checked again when the deferred click runs, since the run may have ended or aborted
            // meanwhile.
            if (s.window.cmdAbort()->isEnabled() && !s.window.run()->aborted())
                QTest::mouseClick(s.window.cmdAbort(), Qt::LeftButton);
        });
    });
    EXPECT_TRUE(s.split());
    EXPECT_TRUE(QFileInfo::exists(f.out + "1.AVI"));
    // Part 1 is kept whole and the unfinished part 2 is removed.
    EXPECT_EQ(QDir(f.out).entryList(QDir::Files), QStringList({"1.AVI"}));
    EXPECT_TRUE(f.env.sound.played.isEmpty());
    EXPECT_EQ(s.window.lblProgressCurrent()->text(), "Aborted");
}

}  // namespace
