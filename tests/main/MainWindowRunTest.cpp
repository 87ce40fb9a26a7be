// The main window driven as a user drives it: typing into its boxes, pressing
// its buttons, working in the windows it opens; with the real engine on
// generated clips and the real list files.
#include "BatchConvert.h"
#include "CommandLine.h"
#include "ConversionRun.h"
#include "Helpers.h"
#include "ItemsGrid.h"
#include "ItemsListModel.h"
#include "ItemsLists.h"
#include "MediaProbe.h"
#include "ProductIdentity.h"
#include "RunFixtures.h"
#include "Startup.h"
#include "TestEnvironment.h"
#include "TimePicker.h"
#include "VideoEngine.h"
#include "frmConvertProperites.h"
#include "frmMain.h"
#include "frmVideoConverter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Runs `act` on the next modal window that opens (a dialog's exec()).
void WhenModalOpens(std::function<void(QWidget*)> act) {
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            act(modal);
        }
    });
    poll->start();
}

template <class T>
T* Child(QWidget* parent, const char* name) {
    T* child = parent->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Types into an editable combo box as a user does: everything selected, then
// the new text.
void TypeInto(QComboBox* combo, const QString& text) {
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), text);
}

// Picks an entry of a combo box by its text, as a click in its list does.
void Choose(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

struct MainWindowRun {
    TestEnvironment env;
    std::unique_ptr<Startup> startup;
    frmMain* main = nullptr;
    QString media = env.path("media/");

    MainWindowRun() {
        QDir().mkpath(media);
        start();
    }
    ~MainWindowRun() {
        if (main)
            main->hide();
    }

    void start() {
        startup = std::make_unique<Startup>(env.services);
        main = startup->Run({QStringLiteral("vidtrove"), QStringLiteral("--home"), env.folder()});
        ASSERT_NE(main, nullptr);
    }
    // Closes the main window as its Exit does (the question answered Yes).
    void exit() {
        main->close();
        main = nullptr;
        startup.reset();
    }

    ItemsGrid* grid() { return main->cGrid1(); }
    QPushButton* button(const char* name) { return Child<QPushButton>(main, name); }

    // Presses Convert and waits for the run to end.
    bool convert() {
        QTest::mouseClick(button("cmdConvert"), Qt::LeftButton);
        frmVideoConverter* w = main->converterWindow();
        if (!w)
            return false;
        QSignalSpy finished(w, &frmVideoConverter::runFinished);
        return !w->running() || finished.wait(60000);
    }

    // Creates a scenario in the editor opened by the main window's Edit
    // button: `change` sets its controls, New Scenario stores it under
    // `name`, OK closes the editor.
    void newScenario(const QString& name,
                     const std::function<void(frmConvertProperites&)>& change) {
        QTest::mouseClick(button("cmdEditScen"), Qt::LeftButton);
        frmConvertProperites* editor = main->scenarioEditor();
        ASSERT_TRUE(editor->isVisible());
        change(*editor);
        WhenModalOpens([name](QWidget* dialog) {
            QTest::keyClicks(Child<QLineEdit>(dialog, "txtScenarioName"), name);
            QTest::mouseClick(Child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
        });
        editor->tlbrButton(2)->trigger();
        QTest::mouseClick(editor->cmdOK(), Qt::LeftButton);
        ASSERT_FALSE(editor->isVisible());
    }
};

MediaInfo Probe(const QString& path) {
    MediaInfo info;
    EXPECT_EQ(ProbeMediaFile(path, info), 0) << path.toStdString();
    return info;
}

TEST(MainWindowRun, EachRunTakesTheDestinationAndScenarioTheWindowShows) {
    MainWindowRun f;
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "clip.avi", 1.0).isEmpty());
    f.main->AddFilesToList({f.media + "clip.avi"});
    ASSERT_EQ(f.grid()->Rows(), 1);
    QComboBox* destination = f.main->mainDestinationCombo();
    QComboBox* scenarios = f.main->mainScenarioCombo();

    // A first start offers the Videos folder, made when the run needs it.
    EXPECT_EQ(destination->currentText(), f.env.path("Videos/"));
    ASSERT_TRUE(f.convert());
    EXPECT_TRUE(QFileInfo::exists(f.env.path("Videos/clip.mp4")));
    EXPECT_TRUE(f.env.messages.texts().isEmpty()) << f.env.messages.texts().join('|').toStdString();

    // A 10 fps scenario made in the editor, chosen in the main window, into a
    // typed folder.
    f.newScenario("Ten FPS", [](frmConvertProperites& e) {
        Choose(e.cboVideoFPS(), "Manual");
        e.txtVideoFPSx()->setText("10");
    });
    Choose(scenarios, "Ten FPS");
    TypeInto(destination, f.env.path("out 1"));
    ASSERT_TRUE(f.convert());
    EXPECT_NEAR(Probe(f.env.path("out 1/clip.mp4")).fps(), 10.0, 0.01);

    // A WAV scenario: the conversion window loaded for the runs before never
    // saw it, and its neighbours in the list are other formats.
    f.newScenario("My WAV", [](frmConvertProperites& e) {
        Choose(e.cboConvertTo(), "WAV - Waveform Audio Format");
    });
    Choose(scenarios, "My WAV");
    TypeInto(destination, f.env.path("out 2"));
    ASSERT_TRUE(f.convert());
    const MediaInfo wav = Probe(f.env.path("out 2/clip.wav"));
    EXPECT_EQ(wav.formatName, "wav");
    EXPECT_FALSE(wav.hasVideo);

    // "A General" after the 10 fps run keeps the source's frame rate.
    Choose(scenarios, "A General");
    TypeInto(destination, f.env.path("out 3"));
    ASSERT_TRUE(f.convert());
    EXPECT_NEAR(Probe(f.env.path("out 3/clip.mp4")).fps(), 25.0, 0.01);
    EXPECT_EQ(LoadPathHistory().value(0), f.env.path("out 3/"));

    // The Wizard opens on the list, the destination and the scenario as they
    // are now, with no run under way.
    f.main->AddFilesToList({f.media + "clip.avi"});  // the same file again: asked, Yes
    ASSERT_EQ(f.grid()->Rows(), 2);
    Choose(scenarios, "My WAV");
    TypeInto(destination, f.env.path("out 4"));
    QStringList shown;
    WhenModalOpens([&shown](QWidget* w) {
        auto* converter = qobject_cast<frmVideoConverter*>(w);
        ASSERT_NE(converter, nullptr);
        shown << converter->txtToPath()->currentText() << converter->cboScens()->currentText()
              << converter->lblProgressTotal()->text() << converter->lblProgressCurrent()->text()
              << converter->totalBar()->text();
        converter->cmdExit()->click();
    });
    QTest::mouseClick(f.button("cmdWizard"), Qt::LeftButton);
    EXPECT_EQ(shown, QStringList({f.env.path("out 4/"), "My WAV", "Total (0/2)", "Ready", "0 %"}));
}

// A destination typed as "~/Videos/out" or "out" is below the home folder,
// never below the program's working folder, and the box shows where.
TEST(MainWindowRun, TypedDestinationsAreBelowTheHomeFolder) {
    MainWindowRun f;
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "clip.avi", 1.0).isEmpty());
    f.main->AddFilesToList({f.media + "clip.avi"});
    const QString home = f.env.path("home/");
    const QString here = f.env.path("here/");
    QDir().mkpath(home);
    QDir().mkpath(here);
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(here));
    QComboBox* destination = f.main->mainDestinationCombo();
    const struct {
        const char* typed;
        QString shown;
    } cases[] = {
        {"~/Videos/out", home + "Videos/out/"},
        {"Converted/../Films", home + "Films/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TypeInto(destination, c.typed);
        EXPECT_TRUE(f.convert());
        EXPECT_EQ(destination->currentText(), c.shown);
        EXPECT_TRUE(QFileInfo(c.shown + "clip.mp4").isFile());
    }
    QDir::setCurrent(before);
    qputenv("HOME", oldHome);
    EXPECT_TRUE(QDir(here).isEmpty());
    EXPECT_EQ(LoadPathHistory().value(0), home + "Films/");
}

// What the rows and the window say is this run's: at Convert the rows to
// convert wait (no "Done." of an earlier run), the status bar says what runs,
// Remove All is refused at once, an abort leaves the rows it never reached
// ready and counts nothing as done; exiting names the conversion it stops,
// and the list opened again shows no percentage of it.
TEST(MainWindowRun, RowsAndTextsSayWhatThisRunDid) {
    MainWindowRun f;
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "a.avi", 1.0).isEmpty());
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "b.avi", 1.0).isEmpty());
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "c.avi", 1.0).isEmpty());
    f.main->AddFilesToList({f.media + "a.avi", f.media + "b.avi", f.media + "c.avi"});
    ASSERT_EQ(f.grid()->Rows(), 3);
    ItemsListModel& items = *f.main->itemsList();
    for (int row = 1; row <= 3; ++row) items.setProgress(row, "Done.", false);
    TypeInto(f.main->mainDestinationCombo(), f.env.path("out"));
    QDir().mkpath(f.env.path("out"));
    // A converter that goes on slowly until it is asked to stop.
    f.env.services.createEngine = [] { return FakeEngine("stall"); };

    QTest::mouseClick(f.button("cmdConvert"), Qt::LeftButton);
    frmVideoConverter* w = f.main->converterWindow();
    ASSERT_NE(w, nullptr);
    QSignalSpy finished(w, &frmVideoConverter::runFinished);
    EXPECT_EQ(f.grid()->CellText(2, COL_PROGRESS), "Waiting...");
    EXPECT_EQ(f.grid()->CellText(3, COL_PROGRESS), "Waiting...");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return f.main->statusPanel(3)->text() == "Converting - a.avi"; }, 20000))
        << f.main->statusPanel(3)->text().toStdString();

    f.env.messages.clear();
    f.main->RunCommand("Remove All");
    EXPECT_EQ(f.env.messages.texts(), QStringList({ItemsListModel::HeldItemsText()}));
    EXPECT_EQ(f.grid()->Rows(), 3);

    f.env.messages.script.enqueue(Messages::Yes);
    QTest::mouseClick(f.button("cmdAbort"), Qt::LeftButton);
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(30000));
    EXPECT_EQ(f.grid()->CellText(1, COL_PROGRESS), "Aborted.");
    EXPECT_EQ(f.grid()->CellText(2, COL_PROGRESS), "Ready.");
    EXPECT_EQ(f.grid()->CellText(3, COL_PROGRESS), "Ready.");
    EXPECT_EQ(f.main->statusPanel(3)->text(), "Ready.");
    EXPECT_EQ(w->lblProgressTotal()->text(), "Total (0/3)");
    EXPECT_EQ(w->totalBar()->text(), "0 %");

    // Exit while a run goes on: the question names it, and Yes stops it.
    QTest::mouseClick(f.button("cmdConvert"), Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return f.grid()->CellText(1, COL_PROGRESS).endsWith('%'); }, 20000));
    f.env.messages.clear();
    f.env.messages.script.enqueue(Messages::Yes);
    f.exit();
    ASSERT_FALSE(f.env.messages.texts().isEmpty());
    EXPECT_TRUE(f.env.messages.texts().first().startsWith("A conversion is running."))
        << f.env.messages.texts().first().toStdString();
    f.start();
    ASSERT_EQ(f.grid()->Rows(), 3);
    EXPECT_EQ(f.grid()->CellText(1, COL_PROGRESS), "Aborted.");
    EXPECT_EQ(f.grid()->CellText(2, COL_PROGRESS), "Ready.");
    EXPECT_EQ(f.grid()->CellText(3, COL_PROGRESS), "Ready.");
    EXPECT_TRUE(QDir(f.env.path("out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(MainWindowRun, AbortIsNoErrorAndTheQuestionHoldsTheRun) {
    MainWindowRun f;
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "a.avi", 1.0).isEmpty());
    ASSERT_TRUE(
        TestMedia::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=640x360:rate=30:duration=20",
                              "-c:v", "mpeg4", "-q:v", "5", "file:" + f.media + "b.avi"}));
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "c.avi", 1.0).isEmpty());
    f.main->AddFilesToList({f.media + "a.avi", f.media + "b.avi", f.media + "c.avi"});
    ASSERT_EQ(f.grid()->Rows(), 3);
    TypeInto(f.main->mainDestinationCombo(), f.env.path("out"));
    QDir().mkpath(f.env.path("out"));
    f.env.sound.played.clear();

    QTest::mouseClick(f.button("cmdConvert"), Qt::LeftButton);
    frmVideoConverter* w = f.main->converterWindow();
    ASSERT_NE(w, nullptr);
    w->chkPlaySound()->setChecked(true);
    QSignalSpy finished(w, &frmVideoConverter::runFinished);
    QSignalSpy ended(w->run(), &ConversionRun::itemFinished);

    // The user leaves the question open while the first item ends: the run
    // waits for the answer (No) before the next item starts.
    QStringList duringQuestion;
    f.env.messages.whileAsked = [&](const QString& text) {
        if (text != QLatin1String("Abort operation?") || ended.size() > 0)
            return;
        QSignalSpy done(w->engine(), &VideoEngine::ConvertDone);
        done.wait(30000);
        QTest::qWait(300);
        duringQuestion << QString::number(ended.size()) << f.grid()->CellText(2, COL_PROGRESS);
        // A second Abort while the question is open asks nothing more.
        QTest::mouseClick(f.button("cmdAbort"), Qt::LeftButton);
    };
    f.env.messages.script.enqueue(Messages::No);
    QTest::mouseClick(f.button("cmdAbort"), Qt::LeftButton);
    EXPECT_EQ(duringQuestion, QStringList({"0", "Waiting..."}));
    EXPECT_EQ(f.env.messages.texts(), QStringList({"Abort operation?"}));
    EXPECT_EQ(f.grid()->CellText(1, COL_PROGRESS), "Done.");

    // Aborted in the middle of the long second item: "Aborted", and nothing
    // that looks like an error or the end of a job.
    f.env.messages.whileAsked = nullptr;
    QSignalSpy progress(w->engine(), &VideoEngine::ConvertProgress);
    ASSERT_TRUE(progress.wait(30000));
    ASSERT_EQ(w->run()->currentIndex(), 2);
    f.env.messages.script.enqueue(Messages::Yes);
    QTest::mouseClick(f.button("cmdAbort"), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(f.grid()->CellText(2, COL_PROGRESS), "Aborted.");
    EXPECT_EQ(f.grid()->CellText(3, COL_PROGRESS), "Ready.");
    const QString log = w->logText();
    EXPECT_TRUE(log.contains(":Aborted\n"));
    EXPECT_FALSE(log.contains("Cannot convert"));
    EXPECT_FALSE(log.contains(" - Opening c.avi"));
    EXPECT_FALSE(w->lblError()->isVisibleTo(w));
    EXPECT_FALSE(QFileInfo::exists(f.env.path("last_error.txt")));
    EXPECT_TRUE(f.env.sound.played.isEmpty());
    EXPECT_FALSE(w->run()->errorReported());
    EXPECT_TRUE(f.main->convertEnabled());
}

TEST(MainWindowRun, ItemPropertiesEditsAreKeptInTheListFile) {
    MainWindowRun f;
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "party.avi", 3.0).isEmpty());
    f.main->AddFilesToList({f.media + "party.avi"});
    ASSERT_EQ(f.grid()->Rows(), 1);
    const QString listName = GetBaseName(GetFileName(f.main->itemsLists()->OpenListPath()));

    // A tag typed on the IDv Tags page, then OK.
    WhenModalOpens([](QWidget* d) {
        QTest::keyClicks(Child<QLineEdit>(d, "txtIDvTitle"), "Party [123]");
        QTest::mouseClick(Child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
    });
    f.main->OpenItemProperties("IDv Tags");

    // A range whose end is changed with the picker's keys: that is an edit
    // (Apply lights up), and Apply keeps it.
    bool applyLit = false;
    WhenModalOpens([&applyLit](QWidget* d) {
        // On its round mark: a wide option takes clicks only on its mark and text.
        auto* byTime = Child<QRadioButton>(d, "ptnConvertByTime");
        QTest::mouseClick(byTime, Qt::LeftButton, {}, QPoint(6, byTime->height() / 2));
        QTest::mouseClick(Child<QPushButton>(d, "cmdApply"), Qt::LeftButton);
        auto* until = Child<TimePicker>(d, "dtUntil");
        until->setFocus();
        until->setCurrentSection(QDateTimeEdit::SecondSection);
        QTest::keyClick(until, Qt::Key_Down);
        applyLit = Child<QPushButton>(d, "cmdApply")->isEnabled();
        QTest::mouseClick(Child<QPushButton>(d, "cmdApply"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(d, "cmdCancel"), Qt::LeftButton);
    });
    f.main->OpenItemProperties("Range");
    EXPECT_TRUE(applyLit);

    // After a restart the list holds both.
    f.exit();
    f.start();
    ASSERT_EQ(f.grid()->Rows(), 1);
    EXPECT_EQ(f.grid()->CellText(1, COL_TAG_TITLE), "Party [123]");
    EXPECT_EQ(f.grid()->CellText(1, COL_RANGE), "00:00:00 - 00:00:02");

    // And the batch conversion of the list converts with them.
    f.exit();
    const QStringList arguments = {"vidtrove", "--home", f.env.folder(), "--convert",
                                   "--list",   listName, "--to",         f.env.path("out")};
    QString out, err;
    QTextStream o(&out), e(&err);
    EXPECT_EQ(RunBatchConversion(ParseCommandLine(arguments), arguments,
                                 f.env.services.createEngine, o, e),
              0)
        << err.toStdString();
    const MediaInfo info = Probe(f.env.path("out/party.mp4"));
    EXPECT_EQ(info.title, "Party 1");
    EXPECT_NEAR(info.durationSeconds, 2.0, 0.3);
}

}  // namespace
