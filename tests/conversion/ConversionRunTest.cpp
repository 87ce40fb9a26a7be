#include "ConversionJob.h"
#include "ConversionTestSupport.h"
#include "FfmpegEngine.h"
#include "Helpers.h"
#include "ItemsGrid.h"
#include "MediaProbe.h"
#include "ProductIdentity.h"
#include "ScenarioFile.h"
#include "ScenarioLists.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "TestEnvironment.h"
#include "VideoEngine.h"
#include "frmMain.h"
#include "frmVideoConverter.h"
#include "mdlScens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The main window with its scenario editor, a folder of generated clips and
// a conversion window on the main grid.
struct RunFixture {
    TestEnvironment env;
    Startup startup{env.services};
    frmMain* main = nullptr;
    QString media;
    QString out;

    RunFixture() {
        main = startup.Run({QStringLiteral("vidtrove"), QStringLiteral("--home"), env.folder()});
        media = env.path("media/");
        out = env.path("out/");
        QDir().mkpath(media);
    }
    ~RunFixture() {
        if (main)
            main->hide();
    }

    ItemsGrid* grid() { return main->cGrid1(); }

    // Appends an item for a clip as adding it would.
    int addItem(const QString& path, const QString& time) {
        const int row = grid()->Rows() + 1;
        grid()->setCellIcon(row, COL_INC, ICON_MARKED);
        grid()->setCellIcon(row, COL_TYPE, ICON_VIDEO);
        grid()->setCellText(row, COL_FILE, GetFileName(path));
        grid()->setCellText(row, COL_TIME, time);
        grid()->setCellText(row, COL_SOURCE, path);
        grid()->setCellText(row, COL_RANGE, "All");
        grid()->setCellText(row, COL_RANGE_ALL, "1");
        grid()->DrowProgress(row, "Ready.", false);
        return row;
    }

    // A conversion window on the main window, whose destination and scenario
    // it takes.
    std::unique_ptr<frmVideoConverter> converter(
        const QString& scenario = QStringLiteral("A General")) {
        main->mainDestinationCombo()->setEditText(out);
        main->mainScenarioCombo()->setCurrentText(scenario);
        return std::make_unique<frmVideoConverter>(env.services, *main, *main->scenarioEditor(),
                                                   main);
    }

    // Presses Start and waits for the run to end.
    bool run(frmVideoConverter& w, int timeoutMs = 120000) {
        QSignalSpy finished(&w, &frmVideoConverter::runFinished);
        w.cmdStart_Click();
        return !finished.isEmpty() || finished.wait(timeoutMs);
    }
};

// The hidden files of a folder (the engine's temporary files).
QStringList HiddenEntries(const QString& folder) {
    return QDir(folder).entryList({".*"}, QDir::Files | QDir::Hidden);
}

double probedSeconds(const QString& path, MediaInfo* out = nullptr) {
    MediaInfo info;
    if (ProbeMediaFile(path, info) != 0)
        return -1;
    if (out)
        *out = info;
    return info.durationSeconds;
}

TEST(ConversionRun, ThreeItemsConvertWithProgressLogAndEvents) {
    RunFixture f;
    for (int i = 1; i <= 3; ++i)
        ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + QStringLiteral("Clip.%1.avi").arg(i), 1.0)
                         .isEmpty());
    for (int i = 1; i <= 3; ++i)
        f.addItem(f.media + QStringLiteral("Clip.%1.avi").arg(i), "0:00:01");
    auto w = f.converter();
    EXPECT_EQ(w->lblProgressTotal()->text(), "Total (0/3)");
    EXPECT_TRUE(w->logText().contains(":3 items to convert."));
    w->chkPlaySound()->setChecked(true);
    w->chkOpenDestinationFolder()->setChecked(true);

    QStringList totals;
    QStringList captions;
    QObject::connect(w->job(), &ConversionJob::totalCaptionChanged,
                     [&](const QString& t) { totals << t; });
    QObject::connect(w->job(), &ConversionJob::captionChanged,
                     [&](const QString& t) { captions << t; });
    ASSERT_TRUE(f.run(*w));

    // The folder was created after the question, and every item converted.
    EXPECT_TRUE(f.env.messages.texts().first().startsWith("The folder " + f.out + " not exist."));
    for (int i = 1; i <= 3; ++i) {
        const QString output = f.out + QStringLiteral("clip%1.mp4").arg(i);
        EXPECT_NEAR(probedSeconds(output), 1.0, 0.2) << output.toStdString();
        EXPECT_EQ(f.grid()->CellText(i, COL_PROGRESS), "Done.");
    }
    EXPECT_TRUE(totals.contains("Total (1/3)"));
    EXPECT_EQ(totals.last(), "Total (3/3)");
    EXPECT_TRUE(captions.contains("(100 %) " + AppTitle()) ||
                captions.contains("(67 %) " + AppTitle()));
    EXPECT_EQ(captions.last(), AppTitle());
    EXPECT_EQ(f.main->windowTitle(), AppTitle());

    const QString log = w->logText();
    for (const char* line :
         {" - Opening Clip.1.avi", " - Start convert...", " - Success.", " - Done."})
        EXPECT_TRUE(log.contains(QLatin1String(line))) << line;
    EXPECT_EQ(log.count(" - Success."), 3);
    EXPECT_EQ(w->lblProgressCurrent()->text(), "Ready");
    EXPECT_EQ(w->totalBar()->value(), 300);
    EXPECT_TRUE(w->cmdStart()->isEnabled());
    EXPECT_FALSE(w->cmdAbort()->isEnabled());
    EXPECT_TRUE(f.main->convertEnabled());
    // End-of-job events: the sound and the destination folder.
    EXPECT_EQ(f.env.sound.played.size(), 1);
    EXPECT_EQ(f.env.shell.documents, QStringList({f.out}));
    EXPECT_EQ(f.env.powerOff.requests, 0);
}

TEST(ConversionRun, OverwriteQuestionSkipsOrEndsTheRun) {
    RunFixture f;
    QDir().mkpath(f.out);
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "a.avi", 1.0).isEmpty());
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "b.avi", 1.0).isEmpty());
    f.addItem(f.media + "a.avi", "0:00:01");
    f.addItem(f.media + "b.avi", "0:00:01");
    WriteTextFile("old", f.out + "a.mp4");

    {
        // No: the item is skipped as "Done." and the next one converts.
        auto w = f.converter();
        w->chkPlaySound()->setChecked(true);
        f.env.messages.script.enqueue(Messages::No);
        ASSERT_TRUE(f.run(*w));
        EXPECT_EQ(f.env.messages.shown.at(0).text,
                  "The file: \r\n" + f.out + "a.mp4\r\nis already exists, overwrite it?");
        EXPECT_EQ(ReadTextFile(f.out + "a.mp4"), "old");
        EXPECT_EQ(f.grid()->CellText(1, COL_PROGRESS), "Done.");
        EXPECT_EQ(f.grid()->CellText(2, COL_PROGRESS), "Done.");
        EXPECT_TRUE(QFileInfo::exists(f.out + "b.mp4"));
        // A skipped first item is no error.
        EXPECT_FALSE(w->lblError()->isVisible());
        EXPECT_FALSE(g_bJobError);
        EXPECT_EQ(f.env.sound.played.size(), 1);
    }
    {
        // Cancel: "Aborted.", the run ends, no end-of-job events.
        f.env.messages.clear();
        f.env.sound.played.clear();
        QFile::remove(f.out + "b.mp4");
        auto w = f.converter();
        w->chkPlaySound()->setChecked(true);
        f.env.messages.script.enqueue(Messages::Cancel);
        ASSERT_TRUE(f.run(*w));
        EXPECT_EQ(f.grid()->CellText(1, COL_PROGRESS), "Aborted.");
        EXPECT_FALSE(QFileInfo::exists(f.out + "b.mp4"));
        EXPECT_EQ(w->lblProgressCurrent()->text(), "Aborted");
        EXPECT_TRUE(f.env.sound.played.isEmpty());
        EXPECT_FALSE(w->logText().contains(" - Done."));
    }
}

TEST(ConversionRun, UnconvertibleScenarioShowsOneErrorBoxPerRun) {
    RunFixture f;
    // Snow cannot go into MP4: every item fails.
    ScenarioValues values = ConversionTest::SampleValues();
    values[1] = "MP4 - MPEG4 Container";
    values[2] = "Snow";
    values[17] = "MP4-AAC";
    values[0] = "[file_name].[convert_extension]";
    ConversionTest::WriteScenario("Broken", values);
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "a.avi", 1.0).isEmpty());
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "b.avi", 1.0).isEmpty());
    f.addItem(f.media + "a.avi", "0:00:01");
    f.addItem(f.media + "b.avi", "0:00:01");
    QDir().mkpath(f.out);
    mdlScens::RefreshScenarios(f.main->mainScenarioCombo());
    auto w = f.converter("Broken");
    ASSERT_EQ(w->cboScens()->currentText(), "Broken");
    w->chkPlaySound()->setChecked(true);
    w->chkTurnOffComputer()->setChecked(true);
    ASSERT_TRUE(f.run(*w));

    QStringList boxes;
    for (const auto& shown : f.env.messages.shown)
        if (shown.text.startsWith("Erorr:"))
            boxes << shown.text;
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(
        "\r\n\r\nFormat is not supported!\r\n\r\nTry to set a different Codec, FPS, Rate "
        "or the format himself."));
    EXPECT_TRUE(f.grid()->CellText(1, COL_PROGRESS).startsWith("Conversion Error ("));
    EXPECT_TRUE(f.grid()->CellText(2, COL_PROGRESS).startsWith("Conversion Error ("));
    EXPECT_FALSE(ReadTextFile(f.env.path("last_error.txt")).isEmpty());
    EXPECT_TRUE(w->lblError()->isVisibleTo(w.get()));
    EXPECT_FALSE(w->logText().contains(" - Success."));
    EXPECT_FALSE(w->logText().contains(" - Done."));
    EXPECT_TRUE(QDir(f.out).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // The error blocks only the turn-off.
    EXPECT_EQ(f.env.sound.played.size(), 1);
    EXPECT_EQ(f.env.powerOff.requests, 0);
    // The link opens the full text.
    QMetaObject::invokeMethod(w->lblError(), "linkActivated", Q_ARG(QString, "#"));
    EXPECT_EQ(f.env.shell.textFiles, QStringList({f.env.path("last_error.txt")}));
}

TEST(ConversionRun, RangeSizeLimitAndTagsReachTheOutput) {
    RunFixture f;
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "Party.avi", 4.0).isEmpty());
    // A larger clip for the size limit: noise compresses badly.
    ASSERT_TRUE(TestMedia::RunFfmpeg({"-f", "lavfi", "-i",
                                      "nullsrc=s=640x480:d=8,geq=random(1)*255:128:128", "-c:v",
                                      "mpeg4", "-q:v", "1", "file:" + f.media + "big.avi"}));
    const int ranged = f.addItem(f.media + "Party.avi", "0:00:04");
    f.grid()->setCellText(ranged, COL_RANGE_ALL, "0");
    f.grid()->setCellText(ranged, COL_RANGE_START_TIME, "1");
    f.grid()->setCellText(ranged, COL_RANGE_LENGTH_TIME, "2");
    f.grid()->setCellText(ranged, COL_TAG_TITLE, "[file_name] ([123])");
    f.grid()->setCellText(ranged, COL_TAG_AUTH, "Me as [convert_extension]");
    const int limited = f.addItem(f.media + "big.avi", "0:00:08");
    f.grid()->setCellText(limited, COL_RANGE_ALL, "0");
    f.grid()->setCellText(limited, COL_RANGE_MB, "1");
    auto w = f.converter();
    ASSERT_TRUE(f.run(*w));
    MediaInfo info;
    EXPECT_NEAR(probedSeconds(f.out + "party.mp4", &info), 2.0, 0.3);
    EXPECT_EQ(info.title, "Party (1)");
    EXPECT_EQ(info.artist, "Me as MP4");
    EXPECT_LE(QFileInfo(f.out + "big.mp4").size(), 1024 * 1024);
    EXPECT_GT(QFileInfo(f.out + "big.mp4").size(), 0);
}

TEST(ConversionRun, AbortMidItemLeavesNoOutputAndNoEvents) {
    RunFixture f;
    ASSERT_TRUE(
        TestMedia::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=1280x720:rate=30:duration=30",
                              "-c:v", "mpeg4", "-q:v", "3", "file:" + f.media + "long.avi"}));
    f.addItem(f.media + "long.avi", "0:00:30");
    auto w = f.converter("Video MP4 - MPEG4 Container");
    w->chkPlaySound()->setChecked(true);
    QSignalSpy progress(w->engine(), &VideoEngine::ConvertProgress);
    QSignalSpy finished(w.get(), &frmVideoConverter::runFinished);
    w->cmdStart_Click();
    ASSERT_TRUE(progress.wait(60000));
    // The time left of the item and of the whole list follow every second.
    QSignalSpy listLeft(w->job(), &ConversionJob::listTimeLeftChanged);
    for (int tick = 0; tick < 10 && w->lblListTimeLeft()->text().isEmpty(); ++tick)
        listLeft.wait(2000);
    EXPECT_TRUE(w->lblTimeLeft()->text().startsWith("Time Left: "));
    EXPECT_TRUE(w->lblListTimeLeft()->text().startsWith("List: "))
        << w->lblListTimeLeft()->text().toStdString();
    EXPECT_FALSE(w->cmdExit()->isEnabled());
    w->close();  // refused while running
    EXPECT_FALSE(w->cmdStart()->isEnabled());
    f.env.messages.script.enqueue(Messages::Yes);
    w->cmdAbort_Click();
    EXPECT_EQ(f.env.messages.texts().last(), "Abort operation?");
    EXPECT_TRUE(w->cmdExit()->isEnabled());
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(f.grid()->CellText(1, COL_PROGRESS), "Aborted.");
    EXPECT_FALSE(QFileInfo::exists(f.out + "long.mp4"));
    EXPECT_TRUE(QDir(f.out).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(f.env.sound.played.isEmpty());
    EXPECT_TRUE(w->logText().contains("Aborted"));
}

TEST(ConversionRun, EmptyListEndsAtOnceAndMissingOrBadSourcesMoveOn) {
    RunFixture f;
    QDir().mkpath(f.out);
    {
        auto w = f.converter();
        w->chkPlaySound()->setChecked(true);
        ASSERT_TRUE(f.run(*w, 5000));
        EXPECT_TRUE(w->logText().contains(" - Done."));
        EXPECT_EQ(f.env.sound.played.size(), 1);
    }
    // A source that is not there (a drive not mounted) is skipped and its
    // item kept; one that is no media fails; the run goes on.
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "b.avi", 1.0).isEmpty());
    WriteTextFile("no media", f.media + "text.avi");
    f.addItem(f.media + "gone.avi", "0:00:01");
    f.addItem(f.media + "text.avi", "0:00:01");
    f.addItem(f.media + "b.avi", "0:00:01");
    auto w = f.converter();
    ASSERT_TRUE(f.run(*w));
    EXPECT_EQ(f.grid()->CellText(1, COL_PROGRESS), "Source file not found.");
    EXPECT_EQ(f.env.messages.texts().count("Error opening the source file."), 1);
    EXPECT_EQ(f.grid()->CellText(2, COL_PROGRESS), "Error opening the source file.");
    EXPECT_EQ(f.grid()->CellText(3, COL_PROGRESS), "Done.");
    EXPECT_EQ(f.grid()->Rows(), 3);
    EXPECT_TRUE(QFileInfo::exists(f.out + "b.mp4"));
    EXPECT_TRUE(w->logText().contains(":Source file not found.\n"));
    EXPECT_FALSE(w->logText().contains(" - Done."));
    EXPECT_TRUE(g_bJobError);
    EXPECT_TRUE(w->cmdStart()->isEnabled());
}

// The next item starts from the event loop: a run over a long list of items
// that end at once (skipped, missing) must not grow the stack with the list.
TEST(ConversionRun, TwentyThousandItemsThatEndAtOnce) {
    TestEnvironment env;
    const QString out = env.path("out/");
    QDir().mkpath(out);
    WriteTextFile("old", out + "same.mp4");
    WriteTextFile("x", env.path("source.avi"));
    const struct {
        const char* name;
        QString source;
        QString progress;
    } cases[] = {
        {"outputs exist, not overwritten", env.path("source.avi"), "Done."},
        {"sources missing", env.path("drive/none.avi"), "Source file not found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr int kItems = 20000;
        ItemsGrid grid;
        grid.AddItemColumns();
        std::vector<ItemRecord> items(kItems);
        for (ItemRecord& item : items) {
            item.cell(COL_FILE) = GetFileName(c.source);
            item.cell(COL_SOURCE) = c.source;
            item.cell(COL_RANGE_ALL) = "1";
        }
        grid.gridModel()->AppendItems(std::move(items));
        std::unique_ptr<VideoEngine> engine = env.services.createEngine();
        env.messages.fallback = Messages::No;
        ConversionJob job(grid, *engine, env.messages);
        job.destination = out;
        job.destinationName = [](int) { return QStringLiteral("same.mp4"); };
        int finished = 0;
        QObject::connect(&job, &ConversionJob::itemFinished,
                         [&finished](int, ConversionJob::ItemOutcome outcome, const QString&) {
                             ++finished;
                             EXPECT_EQ(outcome, ConversionJob::ItemOutcome::Skipped);
                         });
        QSignalSpy ended(&job, &ConversionJob::runEnded);
        job.Run();
        ASSERT_TRUE(!ended.isEmpty() || ended.wait(240000));
        EXPECT_EQ(finished, kItems);
        EXPECT_EQ(grid.CellText(kItems, COL_PROGRESS), c.progress);
        EXPECT_EQ(ReadTextFile(out + "same.mp4"), "old");
        env.messages.clear();
    }
}

TEST(ConversionRun, OutputNamesAreNeverSharedAndSourcesNeverReplaced) {
    RunFixture f;
    QDir().mkpath(f.media + "a");
    QDir().mkpath(f.media + "b");
    QDir().mkpath(f.out);
    // Pairs that the lower-case pattern maps to one name, and a name of 244
    // bytes (80 CJK letters and ".mp4").
    const QString longName = QString(80, QChar(0x7247));
    const struct {
        QString source;
        double seconds;
    } clips[] = {{f.media + "a/Clip.avi", 1.0},
                 {f.media + "b/clip.AVI", 2.0},
                 {f.media + "a.b.avi", 1.0},
                 {f.media + "ab.avi", 2.0},
                 {f.media + longName + ".avi", 1.0}};
    for (const auto& c : clips) {
        ASSERT_FALSE(TestMedia::VideoWithAudio(c.source, c.seconds).isEmpty());
        f.addItem(c.source, "0:00:01");
    }
    // A source already in the destination under the output's name, and an
    // item whose output would replace the source of a later item.
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.out + "own.mp4", 1.0).isEmpty());
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "later.avi", 1.0).isEmpty());
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.out + "later.mp4", 1.0).isEmpty());
    const QByteArray own = ConversionTest::ReadFileBytes(f.out + "own.mp4");
    const QByteArray later = ConversionTest::ReadFileBytes(f.out + "later.mp4");
    const int ownRow = f.addItem(f.out + "own.mp4", "0:00:01");
    const int laterRow = f.addItem(f.media + "later.avi", "0:00:01");
    f.addItem(f.out + "later.mp4", "0:00:01");

    auto w = f.converter();                   // "A General": MP4, named "[file_name].mp4"
    f.env.messages.fallback = Messages::Yes;  // overwrite whatever is asked
    ASSERT_TRUE(f.run(*w));

    const struct {
        const char* name;
        double seconds;
    } outputs[] = {{"clip.mp4", 1.0}, {"clip (2).mp4", 2.0}, {"ab.mp4", 1.0}, {"ab (2).mp4", 2.0}};
    for (const auto& o : outputs)
        EXPECT_NEAR(probedSeconds(f.out + o.name), o.seconds, 0.3) << o.name;
    EXPECT_NEAR(probedSeconds(f.out + longName + ".mp4"), 1.0, 0.3);
    const QString log = w->logText();
    EXPECT_TRUE(
        log.contains(" - clip.mp4 was written by an earlier item of this run; this one "
                     "is written as clip (2).mp4"));

    for (int row : {ownRow, laterRow})
        EXPECT_EQ(f.grid()->CellText(row, COL_PROGRESS), "Cannot write over a source file.");
    EXPECT_TRUE(log.contains("Cannot write over a source file: " + f.out + "own.mp4"));
    EXPECT_EQ(ConversionTest::ReadFileBytes(f.out + "own.mp4"), own);
    EXPECT_EQ(ConversionTest::ReadFileBytes(f.out + "later.mp4"), later);
    EXPECT_FALSE(log.contains(" - Done."));
    EXPECT_TRUE(HiddenEntries(f.out).isEmpty());
}

TEST(ConversionRun, AStalledConverterFailsItsItemAndTheRunGoesOn) {
    RunFixture f;
    SettingsStore store;
    store.KeyRoot = SettingsStore::ProgramKeyRoot();
    store.Subkey = "General";
    ASSERT_TRUE(store.SetRegistryValue("ConverterStallSeconds", "1"));
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "a.avi", 10.0).isEmpty());
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "b.avi", 1.0).isEmpty());
    f.addItem(f.media + "a.avi", "0:00:10");
    f.addItem(f.media + "b.avi", "0:00:01");
    auto w = f.converter();
    auto* engine = dynamic_cast<FfmpegEngine*>(w->engine());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->StallTimeout(), 1000);
    // The first ffmpeg is stopped as soon as it runs, as a debugger or a dead
    // network share would leave it.
    qint64 stopped = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!stopped && engine->ProcessId() > 0) {
            stopped = engine->ProcessId();
            ::kill(pid_t(stopped), SIGSTOP);
        }
    });
    poll.start(2);
    ASSERT_TRUE(f.run(*w));
    ASSERT_NE(stopped, 0);
    EXPECT_EQ(f.grid()->CellText(1, COL_PROGRESS), "Conversion Error (9)");
    EXPECT_TRUE(w->logText().contains("The converter made no progress for 1 seconds"));
    EXPECT_EQ(f.grid()->CellText(2, COL_PROGRESS), "Done.");
    EXPECT_FALSE(QFileInfo::exists(f.out + "a.mp4"));
    EXPECT_TRUE(QFileInfo::exists(f.out + "b.mp4"));
    EXPECT_TRUE(HiddenEntries(f.out).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(stopped)));
}

TEST(ConversionRun, ADecimalSizeLimitIsHeld) {
    RunFixture f;
    ASSERT_TRUE(
        TestMedia::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=60",
                              "-f", "lavfi", "-i", "sine=frequency=300:duration=60", "-c:v",
                              "mpeg4", "-q:v", "2", "-ac", "2", "file:" + f.media + "long.avi"}));
    for (const char* limit : {"0.5", "0,75"}) {
        const int row = f.addItem(f.media + "long.avi", "0:01:00");
        f.grid()->setCellText(row, COL_RANGE_ALL, "0");
        f.grid()->setCellText(row, COL_RANGE_MB, limit);
    }
    auto w = f.converter();
    ASSERT_TRUE(f.run(*w));
    const qint64 sizes[] = {QFileInfo(f.out + "long.mp4").size(),
                            QFileInfo(f.out + "long (2).mp4").size()};
    EXPECT_GT(sizes[0], 0);
    EXPECT_LE(sizes[0], 1024 * 1024 / 2);
    EXPECT_GT(sizes[1], 0);
    EXPECT_LE(sizes[1], 1024 * 1024 * 3 / 4);
    EXPECT_EQ(w->logText().count(" - Success."), 2) << w->logText().toStdString();
}

TEST(ConversionRun, AScenarioThatDoesNotReadAsWrittenStartsNothing) {
    RunFixture f;
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "a.avi", 1.0).isEmpty());
    f.addItem(f.media + "a.avi", "0:00:01");
    QDir().mkpath(f.out);
    ScenarioValues values = ConversionTest::SampleValues();
    values[ScenarioFieldIndex("ConvertTo")] = "MP5 - MPEG5 Container";
    ConversionTest::WriteScenario("Misspelt", values);
    const QByteArray whole = ScenarioFile::Compose(ConversionTest::SampleValues());
    ConversionTest::WriteScenarioBytes("Cut", whole.left(whole.size() / 2));
    mdlScens::RefreshScenarios(f.main->mainScenarioCombo());
    for (const char* name : {"Misspelt", "Cut"}) {
        SCOPED_TRACE(name);
        f.env.messages.clear();
        auto w = f.converter(name);
        ASSERT_EQ(w->cboScens()->currentText(), name);
        QSignalSpy finished(w.get(), &frmVideoConverter::runFinished);
        w->cmdStart_Click();
        EXPECT_FALSE(w->running());
        EXPECT_TRUE(finished.isEmpty());
        ASSERT_EQ(f.env.messages.count(), 1);
        const QString text = f.env.messages.texts().first();
        EXPECT_TRUE(text.contains(mdlScens::ScenarioPath(name))) << text.toStdString();
        if (QLatin1String(name) == QLatin1String("Misspelt")) {
            EXPECT_TRUE(text.contains("\"MP5 - MPEG5 Container\" for ConvertTo"));
        }
        EXPECT_EQ(f.grid()->CellText(1, COL_PROGRESS), "Ready.");
    }
    EXPECT_TRUE(QDir(f.out).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(ConversionRun, ConvertButtonRunsTheWindowHidden) {
    RunFixture f;
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "a.avi", 1.0).isEmpty());
    f.addItem(f.media + "a.avi", "0:00:01");
    f.main->mainDestinationCombo()->setEditText(f.out);
    QDir().mkpath(f.out);
    f.main->cmdConvert_Click();
    frmVideoConverter* w = f.main->converterWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(f.main->convertEnabled());
    QSignalSpy finished(w, &frmVideoConverter::runFinished);
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(f.main->convertEnabled());
    EXPECT_EQ(f.grid()->CellText(1, COL_PROGRESS), "Done.");
}

TEST(ConversionJobText, TotalPercentAndFirstLine) {
    EXPECT_EQ(ConversionJob::TotalPercentText(150, 4), "38 %");  // 37.5 to the even neighbour
    EXPECT_EQ(ConversionJob::TotalPercentText(250, 4), "62 %");  // 62.5
    EXPECT_EQ(ConversionJob::TotalPercentText(0, 0), "0 %");
    EXPECT_EQ(ConversionJob::FirstLineWithoutError("Error while encoding\r\nmore"),
              " while encoding");
    EXPECT_EQ(ConversionJob::FirstLineWithoutError("one line"), "one line");
}

}  // namespace
