#include "ConversionRun.h"
#include "ConversionTestSupport.h"
#include "FfmpegEngine.h"
#include "Helpers.h"
#include "ItemsGrid.h"
#include "ItemsListModel.h"
#include "MediaProbe.h"
#include "Options.h"
#include "ProductIdentity.h"
#include "RunFixtures.h"
#include "Scenario.h"
#include "ScenarioFile.h"
#include "ScenarioLists.h"
#include "SettingsStore.h"
#include "TestEnvironment.h"
#include "VideoEngine.h"
#include "frmConvertProperites.h"
#include "frmMain.h"
#include "frmOptions.h"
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
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <utility>

#include <csignal>

namespace {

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

// Through the window a user touches: Start on the conversion window of the
// main window's list.
TEST(ConversionWindow, ThreeItemsConvertWithProgressLogAndEvents) {
    MainWindowFixture f;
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
    // Another destination typed while the run goes on is the next run's: the
    // end of this one opens the folder it wrote to.
    bool retyped = false;
    QObject::connect(w->run(), &Run::progressChanged, [&](const RunProgress&) {
        if (totals.isEmpty() || totals.last() != w->lblProgressTotal()->text())
            totals << w->lblProgressTotal()->text();
        if (!std::exchange(retyped, true))
            w->txtToPath()->setEditText(f.env.path("elsewhere/"));
    });
    QObject::connect(w.get(), &JobWindow::captionShown, [&](const QString& t) { captions << t; });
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
    // Each item's outcome is in the list's file.
    const QString list = f.items().path();
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(ReadItemsList(list).items.at(2).progress, "Done.");
}

// Abort says at once that the run is stopping, in the window and on the
// item's row, until the converter has stopped.
TEST(ConversionWindow, AbortSaysAbortingUntilTheConverterHasStopped) {
    MainWindowFixture f;
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "long.avi", 1.0).isEmpty());
    f.addItem(f.media + "long.avi", "0:00:30");
    // A converter that goes on slowly until it is asked to stop.
    f.env.services.createEngine = [] { return FakeEngine("stall"); };
    auto w = f.converter();
    QSignalSpy finished(w.get(), &frmVideoConverter::runFinished);
    w->cmdStart_Click();
    // The row shows the item's percentage while it converts.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return w->lblProgressCurrent()->text().startsWith("Converting - ") &&
                   f.grid()->CellText(1, COL_PROGRESS).endsWith('%');
        },
        20000))
        << w->lblProgressCurrent()->text().toStdString() << "|" << w->logText().toStdString();
    f.env.messages.script.enqueue(Messages::Yes);
    w->cmdAbort_Click();
    EXPECT_EQ(f.env.messages.texts().last(), "Abort operation?");
    EXPECT_EQ(w->lblProgressCurrent()->text(), "Aborting...");
    EXPECT_EQ(f.grid()->CellText(1, COL_PROGRESS), "Aborting...");
    EXPECT_TRUE(w->cmdExit()->isEnabled());
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(20000));
    EXPECT_EQ(w->lblProgressCurrent()->text(), "Aborted");
    EXPECT_EQ(f.grid()->CellText(1, COL_PROGRESS), "Aborted.");
}

// "Set as default" looks like a link only while it does something.
TEST(ConversionWindow, SetAsDefaultLooksDisabledWhenItIs) {
    MainWindowFixture f;
    f.addItem(f.media + "none.avi", "0:00:01");
    auto w = f.converter();
    QLabel* link = w->lblSetAsDefaultFormat();
    QComboBox* scenarios = w->findChild<QComboBox*>("cboScens");
    ASSERT_NE(scenarios, nullptr);
    ASSERT_GE(scenarios->count(), 2);
    EXPECT_FALSE(link->isEnabled());
    EXPECT_FALSE(link->text().contains("<a "));
    EXPECT_TRUE(link->text().contains("Set as default"));
    EXPECT_NE(link->cursor().shape(), Qt::PointingHandCursor);
    scenarios->setCurrentIndex(scenarios->currentIndex() == 0 ? 1 : 0);
    EXPECT_TRUE(link->isEnabled());
    EXPECT_TRUE(link->text().contains("<a "));
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
}

// "Convert up to N items at once", set in the Options dialog: the window's
// run converts side by side, shows every item's outcome and the whole list's
// progress, and runs its end-of-job events once.
TEST(ConversionWindow, ItemsAtOnceFromTheOptions) {
    MainWindowFixture f;
    {
        frmOptions options(f.env.services);
        auto* atOnce = options.findChild<QSpinBox*>("spnItemsAtOnce");
        ASSERT_NE(atOnce, nullptr);
        EXPECT_EQ(atOnce->value(), 1);
        atOnce->setValue(3);
        options.findChild<QPushButton*>("cmdOK")->click();
    }
    EXPECT_EQ(ReadOptionsFromStore().General.ItemsAtOnce, 3);
    for (int i = 1; i <= 4; ++i) {
        const QString clip = f.media + QStringLiteral("Clip.%1.avi").arg(i);
        ASSERT_FALSE(TestMedia::VideoWithAudio(clip, 1.0).isEmpty());
        f.addItem(clip, "0:00:01");
    }
    auto w = f.converter();
    w->chkPlaySound()->setChecked(true);
    ASSERT_TRUE(f.run(*w));
    EXPECT_EQ(static_cast<ConversionRun*>(w->run())->runners(), 3);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(f.grid()->CellText(i, COL_PROGRESS), "Done.");
        EXPECT_NEAR(probedSeconds(f.out + QStringLiteral("clip%1.mp4").arg(i)), 1.0, 0.2);
    }
    EXPECT_EQ(w->lblProgressTotal()->text(), "Total (4/4)");
    EXPECT_EQ(w->totalBar()->value(), 400);
    EXPECT_EQ(w->logText().count(" - Done."), 1);
    EXPECT_EQ(f.env.sound.played.size(), 1);
    EXPECT_TRUE(f.main->convertEnabled());
    g_Options.General.ItemsAtOnce = 1;
}

// The scenario editor left open with a change not saved: the run asks the
// editor's own question; the change is never thrown away behind the user.
TEST(ConversionWindow, AnUnsavedEditorChangeIsAskedAboutNeverReverted) {
    MainWindowFixture f;
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "a.avi", 1.0).isEmpty());
    f.addItem(f.media + "a.avi", "0:00:01");
    QDir().mkpath(f.out);
    frmConvertProperites* editor = f.main->scenarioEditor();
    ASSERT_NE(editor, nullptr);
    // Edit opens the editor beside the main window, not modally.
    f.main->mainDestinationCombo()->setEditText(f.out);
    f.main->mainScenarioCombo()->setCurrentText("A General");
    f.main->cmdEditScen_Click();
    ASSERT_TRUE(editor->isVisible());
    ASSERT_EQ(editor->cboScens()->currentText(), "A General");
    editor->cboConvertTo()->setCurrentText("AVI - Audio-Video Interleave");
    const QString ask = "Save current values to the 'A General' scenario?";

    {
        // A run of another scenario is not asked about this one's changes.
        f.main->mainScenarioCombo()->setCurrentText("Audio MP3 - MPEG-1 Audio Layer 3");
        f.main->cmdConvert_Click();
        frmVideoConverter* w = f.main->converterWindow();
        ASSERT_NE(w, nullptr);
        QSignalSpy finished(w, &frmVideoConverter::runFinished);
        ASSERT_TRUE(!w->running() || finished.wait(60000));
        EXPECT_FALSE(f.env.messages.texts().contains(ask));
        EXPECT_TRUE(QFileInfo::exists(f.out + "a.mp3"));
        EXPECT_TRUE(editor->UnsavedChanges());
        f.main->mainScenarioCombo()->setCurrentText("A General");
    }
    {
        // Cancel: nothing runs, the change stays in the editor.
        f.env.messages.script.clear();
        f.env.messages.script.enqueue(Messages::Cancel);
        f.main->cmdConvert_Click();
        EXPECT_EQ(f.env.messages.texts().last(), ask);
        EXPECT_FALSE(f.main->converterWindow() && f.main->converterWindow()->running());
        EXPECT_EQ(editor->cboConvertTo()->currentText(), "AVI - Audio-Video Interleave");
        EXPECT_EQ(f.grid()->CellText(1, COL_PROGRESS), "Done.");
    }
    {
        // No: the run converts with the scenario's file; the editor keeps the
        // change.
        f.env.messages.clear();
        f.env.messages.script.clear();
        f.env.messages.script.enqueue(Messages::No);
        f.main->cmdConvert_Click();
        frmVideoConverter* w = f.main->converterWindow();
        ASSERT_NE(w, nullptr);
        QSignalSpy finished(w, &frmVideoConverter::runFinished);
        ASSERT_TRUE(!w->running() || finished.wait(60000));
        EXPECT_EQ(f.env.messages.texts().first(), ask);
        EXPECT_TRUE(QFileInfo::exists(f.out + "a.mp4"))
            << f.env.messages.texts().join("|").toStdString() << w->logText().toStdString();
        EXPECT_EQ(editor->cboConvertTo()->currentText(), "AVI - Audio-Video Interleave");
        EXPECT_EQ(Scenarios::Find("A General")->format(), "MP4 - MPEG4 Container");
    }
    {
        // Yes: the change is saved and the run converts with it.
        f.env.messages.clear();
        f.env.messages.script.clear();
        f.env.messages.script.enqueue(Messages::Yes);
        f.main->cmdConvert_Click();
        frmVideoConverter* w = f.main->converterWindow();
        QSignalSpy finished(w, &frmVideoConverter::runFinished);
        ASSERT_TRUE(!w->running() || finished.wait(60000));
        EXPECT_EQ(f.env.messages.texts().first(), ask);
        EXPECT_EQ(Scenarios::Find("A General")->format(), "AVI - Audio-Video Interleave");
        EXPECT_TRUE(QFileInfo::exists(f.out + "a.avi"));
        EXPECT_EQ(editor->cboConvertTo()->currentText(), "AVI - Audio-Video Interleave");
        EXPECT_FALSE(editor->UnsavedChanges());
    }
}

TEST(ConversionWindow, AScenarioThatDoesNotReadAsWrittenStartsNothing) {
    MainWindowFixture f;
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
        EXPECT_TRUE(text.contains(Scenarios::Path(name))) << text.toStdString();
        if (QLatin1String(name) == QLatin1String("Misspelt")) {
            EXPECT_TRUE(text.contains("\"MP5 - MPEG5 Container\" for ConvertTo"));
        }
        EXPECT_EQ(f.grid()->CellText(1, COL_PROGRESS), "Ready.");
    }
    EXPECT_TRUE(QDir(f.out).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(ConversionWindow, ConvertButtonRunsTheWindowHiddenOnTheListAsItWas) {
    MainWindowFixture f;
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "a.avi", 2.0).isEmpty());
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "b.avi", 1.0).isEmpty());
    f.addItem(f.media + "a.avi", "0:00:02");
    f.main->mainDestinationCombo()->setEditText(f.out);
    QDir().mkpath(f.out);
    f.main->cmdConvert_Click();
    frmVideoConverter* w = f.main->converterWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(f.main->convertEnabled());
    // While it runs the item cannot be removed, and an item added meanwhile
    // is not converted.
    f.grid()->setSelectedRow(1);
    f.main->RemoveSelectedItems();
    EXPECT_EQ(f.grid()->Rows(), 1);
    EXPECT_EQ(f.env.messages.texts().last(), ItemsListModel::HeldItemsText());
    f.addItem(f.media + "b.avi", "0:00:01");
    QSignalSpy finished(w, &frmVideoConverter::runFinished);
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(f.main->convertEnabled());
    EXPECT_EQ(f.grid()->CellText(1, COL_PROGRESS), "Done.");
    EXPECT_EQ(f.grid()->CellText(2, COL_PROGRESS), "Ready.");
    EXPECT_FALSE(QFileInfo::exists(f.out + "b.mp4"));
    // Once the run has ended the item goes.
    f.grid()->setSelectedRow(1);
    f.main->RemoveSelectedItems();
    EXPECT_EQ(f.grid()->Rows(), 1);
}

// A source of two sounds: a video format keeps both, a sound file takes the
// default one and the log says which one was left out.
TEST(ConversionWindow, TracksLeftOutByTheFormatAreLogged) {
    MainWindowFixture f;
    ASSERT_FALSE(TestMedia::VideoWithTwoSounds(f.media + "two.mkv").isEmpty());
    f.addItem(f.media + "two.mkv", "0:00:01");
    QDir().mkpath(f.out);
    for (const char* scenario :
         {"Audio MP3 - MPEG-1 Audio Layer 3", "Video MKV - H.265 (archive)"}) {
        SCOPED_TRACE(scenario);
        auto w = f.converter(scenario);
        ASSERT_TRUE(f.run(*w));
        const QString log = w->logText();
        const QString output =
            f.out + (QString(scenario).startsWith("Audio") ? "two.mp3" : "two.mkv");
        MediaInfo info;
        ASSERT_EQ(ProbeMediaFile(output, info), 0) << log.toStdString();
        if (QString(scenario).startsWith("Audio")) {
            EXPECT_EQ(info.audioTracks.size(), 1);
            const QString note =
                " - Only the default audio track (eng) was converted: \"MP3 - MPEG-1 Audio Layer "
                "3\" files hold one. Left out: fre \"Commentary\".";
            EXPECT_GT(log.indexOf(note), log.indexOf(" - Start convert...")) << log.toStdString();
        } else {
            EXPECT_EQ(info.audioTracks.size(), 2);
            EXPECT_FALSE(log.contains("Left out")) << log.toStdString();
        }
        EXPECT_EQ(log.count(" - Success."), 1);
    }
}

// The run itself, on an items list and without any window.
TEST(ConversionRun, OverwriteQuestionSkipsOrEndsTheRun) {
    ListRunFixture f;
    QDir().mkpath(f.out);
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "a.avi", 1.0).isEmpty());
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "b.avi", 1.0).isEmpty());
    f.addItem(f.media + "a.avi", "0:00:01");
    f.addItem(f.media + "b.avi", "0:00:01");
    WriteTextFile("old", f.out + "a.mp4");

    {
        // No: the item is skipped as "Done." and the next one converts.
        f.env.messages.script.enqueue(Messages::No);
        QSignalSpy ended(f.run.get(), &Run::ended);
        ASSERT_TRUE(f.convert());
        EXPECT_EQ(f.env.messages.shown.at(0).text,
                  "The file: \r\n" + f.out + "a.mp4\r\nis already exists, overwrite it?");
        EXPECT_EQ(ReadTextFile(f.out + "a.mp4"), "old");
        EXPECT_EQ(f.items.text(1, COL_PROGRESS), "Done.");
        EXPECT_EQ(f.items.text(2, COL_PROGRESS), "Done.");
        EXPECT_TRUE(QFileInfo::exists(f.out + "b.mp4"));
        // A skipped first item is no error: the end-of-job events follow.
        EXPECT_EQ(f.record.errorLinks, 0);
        EXPECT_FALSE(f.run->errorReported());
        ASSERT_EQ(ended.size(), 1);
        EXPECT_EQ(ended.at(0).at(1).toBool(), true);
    }
    {
        // Cancel: "Aborted.", the run ends, no end-of-job events.
        f.env.messages.clear();
        f.record.log.clear();
        QFile::remove(f.out + "b.mp4");
        f.env.messages.script.enqueue(Messages::Cancel);
        QSignalSpy ended(f.run.get(), &Run::ended);
        ASSERT_TRUE(f.convert());
        EXPECT_EQ(f.items.text(1, COL_PROGRESS), "Aborted.");
        EXPECT_FALSE(QFileInfo::exists(f.out + "b.mp4"));
        EXPECT_EQ(RunTexts::CurrentCaption(f.record.last), "Aborted");
        ASSERT_EQ(ended.size(), 1);
        EXPECT_EQ(ended.at(0).at(0).toBool(), true);
        EXPECT_EQ(ended.at(0).at(1).toBool(), false);
        EXPECT_FALSE(f.record.logText().contains(" - Done."));
    }
}

// Two items of one name whose outputs an earlier run made ("clip.mp4" and
// "clip (2).mp4"): No for the first keeps its file, and the second is asked
// about its own "clip (2).mp4", never about the first one's.
TEST(ConversionRun, ASkippedItemKeepsItsNameFromALaterItemOfTheSameName) {
    ListRunFixture f;
    QDir().mkpath(f.out);
    QDir().mkpath(f.media + "a");
    QDir().mkpath(f.media + "b");
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "a/Clip.mp4", 1.0).isEmpty());
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "b/Clip.mp4", 2.0).isEmpty());
    f.addItem(f.media + "a/Clip.mp4", "0:00:01");
    f.addItem(f.media + "b/Clip.mp4", "0:00:02");
    WriteTextFile("the first item's", f.out + "clip.mp4");
    WriteTextFile("the second item's", f.out + "clip (2).mp4");

    f.env.messages.script.enqueue(Messages::No);
    f.env.messages.script.enqueue(Messages::Yes);
    ASSERT_TRUE(f.convert());
    ASSERT_EQ(f.env.messages.shown.size(), 2);
    EXPECT_EQ(f.env.messages.shown.at(1).text,
              "The file: \r\n" + f.out + "clip (2).mp4\r\nis already exists, overwrite it?");
    EXPECT_EQ(ReadTextFile(f.out + "clip.mp4"), "the first item's");
    EXPECT_NEAR(probedSeconds(f.out + "clip (2).mp4"), 2.0, 0.3);
    EXPECT_EQ(f.run->OutputPath(1), f.out + "clip.mp4");
    EXPECT_EQ(f.run->OutputPath(2), f.out + "clip (2).mp4");
}

// A file that comes to the output's name while the item converts is never
// replaced behind the user: the question comes again when the output is whole.
TEST(ConversionRun, AnOutputNameTakenWhileConvertingIsAskedAboutAgain) {
    const struct {
        const char* name;
        Messages::Answer answer;
        bool replaced;
    } cases[] = {{"No keeps the file that came", Messages::No, false},
                 {"Yes replaces it", Messages::Yes, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListRunFixture f;
        // Noise that takes the encoder a few seconds.
        ASSERT_TRUE(TestMedia::RunFfmpeg({"-f", "lavfi", "-i",
                                          "nullsrc=s=640x360:d=4,geq=random(1)*255:128:128", "-c:v",
                                          "mpeg4", "-q:v", "2", "file:" + f.media + "clip.avi"}));
        f.addItem(f.media + "clip.avi", "0:00:04");
        const QString output = f.out + "clip.mp4";
        // Written by someone else as soon as the conversion is under way.
        QObject::connect(f.engine.get(), &VideoEngine::ConvertProgress, [&] {
            if (!QFileInfo::exists(output))
                WriteTextFile("someone else's", output);
        });
        f.env.messages.script.enqueue(c.answer);
        ASSERT_TRUE(f.convert());
        ASSERT_EQ(f.env.messages.count(), 1);
        EXPECT_EQ(f.env.messages.texts().first(),
                  "The file: \r\n" + output + "\r\nis already exists, overwrite it?");
        EXPECT_EQ(ReadTextFile(output) == "someone else's", !c.replaced);
        EXPECT_EQ(f.items.text(1, COL_PROGRESS), "Done.");
        EXPECT_FALSE(f.run->errorReported());
        EXPECT_TRUE(HiddenEntries(f.out).isEmpty());
        if (c.replaced) {
            EXPECT_GT(probedSeconds(output), 3.5);
        }
    }
}

// Runners side by side: every item converts, one that fails fails alone, the
// questions of the runners come one at a time, and the run ends once.
TEST(ConversionRun, SeveralItemsAtOnceAskOneQuestionAtATime) {
    ListRunFixture f;
    QDir().mkpath(f.out);
    const QStringList names = {"c1", "c2", "bad", "c3", "c4", "c5"};
    for (const QString& name : names) {
        if (name == "bad")
            WriteTextFile("no media", f.media + "bad.avi");
        else
            ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + name + ".avi", 1.0).isEmpty());
        f.addItem(f.media + name + ".avi", "0:00:01");
    }
    // Two outputs there already: two questions, answered Yes.
    WriteTextFile("old", f.out + "c3.mp4");
    WriteTextFile("old", f.out + "c4.mp4");
    std::vector<std::unique_ptr<VideoEngine>> engines;
    engines.push_back(f.env.services.createEngine());
    engines.push_back(f.env.services.createEngine());
    f.run->SetRunners(std::move(engines));
    ASSERT_EQ(f.run->runners(), 3);

    // A user who takes their time over every box: the runners go on meanwhile.
    // The error box waits for the end of the run, so that no runner stands
    // still for it: when it opens every other item has ended.
    int open = 0, mostOpen = 0;
    QStringList atErrorBox;
    f.env.messages.whileAsked = [&](const QString& text) {
        mostOpen = qMax(mostOpen, ++open);
        if (text == "Error opening the source file.")
            for (int row = 1; row <= f.items.count(); ++row)
                atErrorBox << f.items.text(row, COL_PROGRESS);
        QTest::qWait(300);
        --open;
    };
    int mostAtOnce = 0;
    QObject::connect(f.run.get(), &Run::progressChanged, [&] {
        int working = 0;
        for (int row = 1; row <= f.items.count(); ++row) {
            const QString text = f.items.text(row, COL_PROGRESS);
            bool number = false;
            text.toDouble(&number);
            working += number || text == "Preparing..." ? 1 : 0;
        }
        mostAtOnce = qMax(mostAtOnce, working);
    });
    QSignalSpy ended(f.run.get(), &Run::ended);
    ASSERT_TRUE(f.convert());

    EXPECT_GE(mostAtOnce, 2);
    EXPECT_EQ(mostOpen, 1);
    EXPECT_EQ(f.env.messages.texts().count("Error opening the source file."), 1);
    EXPECT_EQ(f.env.messages.count(), 3);  // the two questions and the error
    EXPECT_EQ(f.env.messages.texts().last(), "Error opening the source file.");
    EXPECT_EQ(atErrorBox, QStringList({"Done.", "Done.", "Error opening the source file.", "Done.",
                                       "Done.", "Done."}));
    for (int row = 1; row <= names.size(); ++row) {
        const QString& name = names.at(row - 1);
        SCOPED_TRACE(name.toStdString());
        if (name == "bad") {
            EXPECT_EQ(f.items.text(row, COL_PROGRESS), "Error opening the source file.");
            continue;
        }
        EXPECT_EQ(f.items.text(row, COL_PROGRESS), "Done.");
        EXPECT_NEAR(probedSeconds(f.out + name + ".mp4"), 1.0, 0.2);
    }
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended.at(0).at(0).toBool(), false);
    EXPECT_TRUE(f.run->errorReported());
    EXPECT_FALSE(f.record.log.contains(" - Done."));
    EXPECT_EQ(f.record.last.overallValue, 600);
    EXPECT_EQ(RunTexts::TotalCaption(f.record.last), "Total (6/6)");
    EXPECT_TRUE(HiddenEntries(f.out).isEmpty());
}

// Cancel at an overwrite question stops the whole run, whichever runner
// asked: the run's own (item 1) or the one beside it (item 2).
TEST(ConversionRun, CancelAtAnyRunnersQuestionStopsTheWholeRun) {
    for (const char* asking : {"c1", "c2"}) {
        SCOPED_TRACE(asking);
        ListRunFixture f;
        ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "c1.avi", 1.0).isEmpty());
        for (const char* name : {"c1", "c2", "c3", "c4"}) {
            if (QString(name) != "c1")
                ASSERT_TRUE(QFile::copy(f.media + "c1.avi", f.media + name + ".avi"));
            f.addItem(f.media + name + ".avi", "0:00:30");
        }
        QDir().mkpath(f.out);
        WriteTextFile("old", f.out + asking + ".mp4");
        f.engine = FakeEngine("stall");
        f.run = std::make_unique<ConversionRun>(*f.engine, f.env.runQuestions);
        std::vector<std::unique_ptr<VideoEngine>> engines;
        engines.push_back(FakeEngine("stall"));
        f.run->SetRunners(std::move(engines));
        f.record = {};
        f.record.follow(*f.run);
        QSignalSpy ended(f.run.get(), &Run::ended);
        f.env.messages.script.enqueue(Messages::Cancel);
        ASSERT_TRUE(f.start());
        ASSERT_TRUE(!ended.isEmpty() || ended.wait(20000));
        EXPECT_EQ(ended.size(), 1);
        EXPECT_EQ(ended.at(0).at(0).toBool(), true);
        EXPECT_EQ(f.env.messages.count(), 1);
        EXPECT_EQ(f.items.text(3, COL_PROGRESS), "Ready.");
        EXPECT_EQ(f.items.text(4, COL_PROGRESS), "Ready.");
        EXPECT_EQ(ReadTextFile(f.out + asking + ".mp4"), "old");
        // Nothing was converted, and nothing is counted as done.
        EXPECT_EQ(RunTexts::CurrentCaption(f.record.last), "Aborted");
        EXPECT_EQ(RunTexts::TotalCaption(f.record.last), "Total (0/4)");
        EXPECT_EQ(RunTexts::OverallBarText(f.record.last), "0 %");
    }
}

// Abort stops every runner; items not started keep their state.
TEST(ConversionRun, AbortStopsEveryRunner) {
    ListRunFixture f;
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "long.avi", 1.0).isEmpty());
    for (int k = 0; k < 4; ++k) f.addItem(f.media + "long.avi", "0:00:30");
    f.engine = FakeEngine("stall");
    f.run = std::make_unique<ConversionRun>(*f.engine, f.env.runQuestions);
    std::vector<std::unique_ptr<VideoEngine>> engines;
    engines.push_back(FakeEngine("stall"));
    QSignalSpy laneProgress(engines.front().get(), &VideoEngine::ConvertProgress);
    f.run->SetRunners(std::move(engines));
    f.record = {};
    f.record.follow(*f.run);
    QSignalSpy ended(f.run.get(), &Run::ended);
    ASSERT_TRUE(f.start());
    ASSERT_TRUE(!laneProgress.isEmpty() || laneProgress.wait(20000));
    f.env.messages.script.enqueue(Messages::Yes);
    EXPECT_TRUE(f.run->AskAbort());
    // Until every runner has stopped, the window says the run is stopping.
    EXPECT_EQ(f.record.last.phase, RunProgress::Phase::Aborting);
    EXPECT_EQ(f.items.text(1, COL_PROGRESS), "Aborting...");
    EXPECT_EQ(f.items.text(2, COL_PROGRESS), "Aborting...");
    ASSERT_TRUE(!ended.isEmpty() || ended.wait(20000));
    EXPECT_EQ(ended.size(), 1);
    EXPECT_EQ(ended.at(0).at(0).toBool(), true);
    EXPECT_EQ(f.items.text(1, COL_PROGRESS), "Aborted.");
    EXPECT_EQ(f.items.text(2, COL_PROGRESS), "Aborted.");
    EXPECT_EQ(f.items.text(3, COL_PROGRESS), "Ready.");
    EXPECT_EQ(f.record.log.count("Aborted"), 1);
    EXPECT_EQ(f.env.messages.texts(), QStringList({"Abort operation?"}));
    EXPECT_TRUE(QDir(f.out).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(f.run->errorReported());
}

TEST(ConversionRun, UnconvertibleScenarioShowsOneErrorBoxPerRun) {
    ListRunFixture f;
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
    ASSERT_TRUE(f.convert("Broken"));

    QStringList boxes;
    for (const auto& shown : f.env.messages.shown)
        if (shown.text.startsWith("Erorr:"))
            boxes << shown.text;
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(
        "\r\n\r\nFormat is not supported!\r\n\r\nTry to set a different Codec, FPS, Rate "
        "or the format himself."));
    EXPECT_TRUE(f.items.text(1, COL_PROGRESS).startsWith("Conversion Error ("));
    EXPECT_TRUE(f.items.text(2, COL_PROGRESS).startsWith("Conversion Error ("));
    EXPECT_FALSE(ReadTextFile(f.env.path("last_error.txt")).isEmpty());
    EXPECT_GE(f.record.errorLinks, 1);
    EXPECT_FALSE(f.record.logText().contains(" - Success."));
    EXPECT_FALSE(f.record.logText().contains(" - Done."));
    EXPECT_TRUE(QDir(f.out).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // The error keeps the machine from being turned off afterwards.
    EXPECT_TRUE(f.run->errorReported());
}

TEST(ConversionRun, RangeSizeLimitAndTagsReachTheOutput) {
    ListRunFixture f;
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "Party.avi", 4.0).isEmpty());
    // A larger clip for the size limit: noise compresses badly.
    ASSERT_TRUE(TestMedia::RunFfmpeg({"-f", "lavfi", "-i",
                                      "nullsrc=s=640x480:d=8,geq=random(1)*255:128:128", "-c:v",
                                      "mpeg4", "-q:v", "1", "file:" + f.media + "big.avi"}));
    const int ranged = f.addItem(f.media + "Party.avi", "0:00:04");
    f.items.edit(ranged, [](ItemRecord& item) {
        item.rangeAll = "0";
        item.rangeStart = "1";
        item.rangeLength = "2";
        item.tagTitle = "[file_name] ([123])";
        item.tagAuthor = "Me as [convert_extension]";
    });
    const int limited = f.addItem(f.media + "big.avi", "0:00:08");
    f.items.edit(limited, [](ItemRecord& item) {
        item.rangeAll = "0";
        item.rangeMB = "1";
    });
    ASSERT_TRUE(f.convert());
    MediaInfo info;
    EXPECT_NEAR(probedSeconds(f.out + "party.mp4", &info), 2.0, 0.3);
    EXPECT_EQ(info.title, "Party (1)");
    EXPECT_EQ(info.artist, "Me as MP4");
    EXPECT_LE(QFileInfo(f.out + "big.mp4").size(), 1024 * 1024);
    EXPECT_GT(QFileInfo(f.out + "big.mp4").size(), 0);
}

// The run works from what it took at Start: edits to the list meanwhile
// change nothing it converts, and its progress follows each item wherever it
// moves in the list.
TEST(ConversionRun, EditsDuringARunChangeNothingItConverts) {
    ListRunFixture f;
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "a.avi", 1.0).isEmpty());
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "b.avi", 1.0).isEmpty());
    f.addItem(f.media + "a.avi", "0:00:01");
    f.addItem(f.media + "b.avi", "0:00:01");
    ASSERT_TRUE(f.start());
    // Ranges, tags and the order change; a third item comes; nothing can go.
    f.items.edit(2, [](ItemRecord& item) { item.tagTitle = "changed"; });
    f.items.swap(1, 2);
    f.items.append(ClipItem(f.media + "a.avi", "0:00:01"));
    QString why;
    EXPECT_FALSE(f.items.remove({1}, &why));
    EXPECT_EQ(why, ItemsListModel::HeldItemsText());
    EXPECT_FALSE(f.items.clear());
    ASSERT_TRUE(f.waitForEnd());
    EXPECT_EQ(f.run->items(), 2);
    EXPECT_EQ(f.items.count(), 3);
    // Both items done where they are now; the newcomer untouched.
    EXPECT_EQ(f.items.at(1).source, f.media + "b.avi");
    EXPECT_EQ(f.items.text(1, COL_PROGRESS), "Done.");
    EXPECT_EQ(f.items.text(2, COL_PROGRESS), "Done.");
    EXPECT_EQ(f.items.text(3, COL_PROGRESS), "Ready.");
    MediaInfo info;
    ASSERT_GT(probedSeconds(f.out + "b.mp4", &info), 0);
    EXPECT_NE(info.title, "changed");
    // The run saved the list as it stands, and let its items go.
    EXPECT_EQ(ReadItemsList(f.listFile).items.size(), 3u);
    EXPECT_TRUE(f.items.remove({1, 2}));
}

TEST(ConversionRun, AbortMidItemLeavesNoOutputAndNoEvents) {
    ListRunFixture f;
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "long.avi", 1.0).isEmpty());
    f.addItem(f.media + "long.avi", "0:00:30");
    f.addItem(f.media + "long.avi", "0:00:30");
    // A converter that goes on slowly until it is asked to stop.
    f.engine = FakeEngine("stall");
    f.run = std::make_unique<ConversionRun>(*f.engine, f.env.runQuestions);
    f.record = {};
    f.record.follow(*f.run);
    QSignalSpy progress(f.engine.get(), &VideoEngine::ConvertProgress);
    QSignalSpy ended(f.run.get(), &Run::ended);
    ASSERT_TRUE(f.start());
    ASSERT_TRUE(progress.wait(20000));
    // The time left of the item and of the whole list follow every second.
    for (int tick = 0; tick < 30 && f.record.last.listSecondsLeft < 0; ++tick) QTest::qWait(300);
    EXPECT_GE(f.record.last.itemSecondsLeft, 0);
    EXPECT_GT(f.record.last.listSecondsLeft, f.record.last.itemSecondsLeft);
    f.env.messages.script.enqueue(Messages::Yes);
    EXPECT_TRUE(f.run->AskAbort());
    EXPECT_EQ(f.env.messages.texts().last(), "Abort operation?");
    ASSERT_TRUE(!ended.isEmpty() || ended.wait(20000));
    EXPECT_EQ(ended.at(0).at(0).toBool(), true);
    EXPECT_EQ(f.items.text(1, COL_PROGRESS), "Aborted.");
    EXPECT_EQ(f.items.text(2, COL_PROGRESS), "Ready.");
    EXPECT_TRUE(QDir(f.out).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(f.record.log.contains("Aborted"));
    EXPECT_FALSE(f.run->errorReported());
}

TEST(ConversionRun, EmptyListEndsAtOnceAndMissingOrBadSourcesMoveOn) {
    ListRunFixture f;
    {
        QSignalSpy ended(f.run.get(), &Run::ended);
        ASSERT_TRUE(f.convert("A General", 5000));
        EXPECT_TRUE(f.record.log.contains(" - Done."));
        ASSERT_EQ(ended.size(), 1);
        EXPECT_EQ(ended.at(0).at(1).toBool(), true);
    }
    // A source that is not there (a drive not mounted) is skipped and its
    // item kept; one that is no media fails; the run goes on.
    f.record.log.clear();
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "b.avi", 1.0).isEmpty());
    WriteTextFile("no media", f.media + "text.avi");
    f.addItem(f.media + "gone.avi", "0:00:01");
    f.addItem(f.media + "text.avi", "0:00:01");
    f.addItem(f.media + "b.avi", "0:00:01");
    ASSERT_TRUE(f.convert());
    EXPECT_EQ(f.items.text(1, COL_PROGRESS), "Source file not found.");
    EXPECT_EQ(f.env.messages.texts().count("Error opening the source file."), 1);
    EXPECT_EQ(f.items.text(2, COL_PROGRESS), "Error opening the source file.");
    EXPECT_EQ(f.items.text(3, COL_PROGRESS), "Done.");
    EXPECT_EQ(f.items.count(), 3);
    EXPECT_TRUE(QFileInfo::exists(f.out + "b.mp4"));
    EXPECT_TRUE(f.record.log.contains("Source file not found."));
    EXPECT_FALSE(f.record.log.contains(" - Done."));
    EXPECT_TRUE(f.run->errorReported());
}

// The next item starts from the event loop: a run over a long list of items
// that end at once (skipped, missing) must not grow the stack with the list.
TEST(ConversionRun, TwentyThousandItemsThatEndAtOnce) {
    TestEnvironment env;
    const QString out = env.path("out/");
    QDir().mkpath(out);
    WriteTextFile("old", out + "same.mp4");
    WriteTextFile("x", env.path("source.avi"));
    // One output name for every item: the first keeps the file there (No),
    // the others take numbered names and fail on a source that is no media.
    const struct {
        const char* name;
        QString source;
        ConversionRun::ItemOutcome first, others;
        QString progress;
    } cases[] = {
        {"one output name, the file there kept", env.path("source.avi"),
         ConversionRun::ItemOutcome::Skipped, ConversionRun::ItemOutcome::Failed,
         "Error opening the source file."},
        {"sources missing", env.path("drive/none.avi"), ConversionRun::ItemOutcome::Skipped,
         ConversionRun::ItemOutcome::Skipped, "Source file not found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr int kItems = 20000;
        ItemsListModel list;
        std::vector<ItemRecord> items(kItems);
        for (ItemRecord& item : items) {
            item.fileName = GetFileName(c.source);
            item.source = c.source;
            item.rangeAll = "1";
        }
        list.append(std::move(items));
        std::unique_ptr<VideoEngine> engine = env.services.createEngine();
        env.messages.fallback = Messages::No;
        ConversionRun run(*engine, env.runQuestions);
        ConversionRun::Setup setup;
        setup.items = ConversionRun::Snapshot(list);
        setup.destination = out;
        setup.outputName = [](const ItemRecord&, int) { return QStringLiteral("same.mp4"); };
        int finished = 0;
        QObject::connect(
            &run, &ConversionRun::itemFinished,
            [&finished, &c](int index, ConversionRun::ItemOutcome outcome, const QString&) {
                ++finished;
                EXPECT_EQ(outcome, index == 1 ? c.first : c.others);
            });
        QSignalSpy ended(&run, &Run::ended);
        run.Start(std::move(setup), &list);
        ASSERT_TRUE(!ended.isEmpty() || ended.wait(240000));
        EXPECT_EQ(finished, kItems);
        EXPECT_EQ(list.text(kItems, COL_PROGRESS), c.progress);
        EXPECT_EQ(ReadTextFile(out + "same.mp4"), "old");
        env.messages.clear();
    }
}

TEST(ConversionRun, OutputNamesAreNeverSharedAndSourcesNeverReplaced) {
    ListRunFixture f;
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

    f.env.messages.fallback = Messages::Yes;  // overwrite whatever is asked
    ASSERT_TRUE(f.convert());                 // "A General": MP4, "[file_name].mp4"

    const struct {
        const char* name;
        double seconds;
    } outputs[] = {{"clip.mp4", 1.0}, {"clip (2).mp4", 2.0}, {"ab.mp4", 1.0}, {"ab (2).mp4", 2.0}};
    for (const auto& o : outputs)
        EXPECT_NEAR(probedSeconds(f.out + o.name), o.seconds, 0.3) << o.name;
    EXPECT_NEAR(probedSeconds(f.out + longName + ".mp4"), 1.0, 0.3);
    const QString log = f.record.logText();
    EXPECT_TRUE(
        log.contains(" - clip.mp4 was written by an earlier item of this run; this one "
                     "is written as clip (2).mp4"));

    for (int row : {ownRow, laterRow})
        EXPECT_EQ(f.items.text(row, COL_PROGRESS), "Cannot write over a source file.");
    EXPECT_TRUE(log.contains("Cannot write over a source file: " + f.out + "own.mp4"));
    EXPECT_EQ(ConversionTest::ReadFileBytes(f.out + "own.mp4"), own);
    EXPECT_EQ(ConversionTest::ReadFileBytes(f.out + "later.mp4"), later);
    EXPECT_FALSE(log.contains(" - Done."));
    EXPECT_TRUE(HiddenEntries(f.out).isEmpty());
}

TEST(ConversionRun, AStalledConverterFailsItsItemAndTheRunGoesOn) {
    ListRunFixture f;
    SettingsStore store;
    store.KeyRoot = SettingsStore::ProgramKeyRoot();
    store.Subkey = "General";
    ASSERT_TRUE(store.SetRegistryValue("ConverterStallSeconds", "1"));
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "a.avi", 10.0).isEmpty());
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "b.avi", 1.0).isEmpty());
    f.addItem(f.media + "a.avi", "0:00:10");
    f.addItem(f.media + "b.avi", "0:00:01");
    // An engine made after the setting, as a window makes its own.
    f.engine = f.env.services.createEngine();
    f.run = std::make_unique<ConversionRun>(*f.engine, f.env.runQuestions);
    f.record = {};
    f.record.follow(*f.run);
    auto* engine = dynamic_cast<FfmpegEngine*>(f.engine.get());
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
    ASSERT_TRUE(f.convert());
    ASSERT_NE(stopped, 0);
    EXPECT_EQ(f.items.text(1, COL_PROGRESS), "Conversion Error (9)");
    EXPECT_TRUE(f.record.logText().contains("The converter made no progress for 1 seconds"));
    EXPECT_EQ(f.items.text(2, COL_PROGRESS), "Done.");
    EXPECT_FALSE(QFileInfo::exists(f.out + "a.mp4"));
    EXPECT_TRUE(QFileInfo::exists(f.out + "b.mp4"));
    EXPECT_TRUE(HiddenEntries(f.out).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(stopped)));
}

TEST(ConversionRun, ADecimalSizeLimitIsHeld) {
    ListRunFixture f;
    ASSERT_TRUE(
        TestMedia::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=60",
                              "-f", "lavfi", "-i", "sine=frequency=300:duration=60", "-c:v",
                              "mpeg4", "-q:v", "2", "-ac", "2", "file:" + f.media + "long.avi"}));
    for (const char* limit : {"0.5", "0,75"}) {
        const int row = f.addItem(f.media + "long.avi", "0:01:00");
        f.items.edit(row, [limit](ItemRecord& item) {
            item.rangeAll = "0";
            item.rangeMB = QLatin1String(limit);
        });
    }
    ASSERT_TRUE(f.convert());
    const qint64 sizes[] = {QFileInfo(f.out + "long.mp4").size(),
                            QFileInfo(f.out + "long (2).mp4").size()};
    EXPECT_GT(sizes[0], 0);
    EXPECT_LE(sizes[0], 1024 * 1024 / 2);
    EXPECT_GT(sizes[1], 0);
    EXPECT_LE(sizes[1], 1024 * 1024 * 3 / 4);
    EXPECT_EQ(f.record.log.count(" - Success."), 2) << f.record.logText().toStdString();
}

TEST(RunTexts, TotalPercentAndFirstLine) {
    EXPECT_EQ(RunTexts::TotalPercentText(150, 4), "38 %");  // 37.5 to the even neighbour
    EXPECT_EQ(RunTexts::TotalPercentText(250, 4), "62 %");  // 62.5
    EXPECT_EQ(RunTexts::TotalPercentText(0, 0), "0 %");
    EXPECT_EQ(Run::FirstLineWithoutError("Error while encoding\r\nmore"), " while encoding");
    EXPECT_EQ(Run::FirstLineWithoutError("one line"), "one line");
}

}  // namespace
