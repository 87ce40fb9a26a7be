#include "AudioCdBurner.h"
#include "CdBurnRun.h"
#include "DiscImage.h"
#include "FakeCdBurner.h"
#include "Helpers.h"
#include "ItemsGrid.h"
#include "ItemsListModel.h"
#include "LinuxCdBurner.h"
#include "ProductIdentity.h"
#include "Startup.h"
#include "TestEnvironment.h"
#include "VideoEngine.h"
#include "frmMain.h"
#include "frmVideoCDBurner.h"

#include <QApplication>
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

#include <gtest/gtest.h>

namespace {

// The main window on a test application folder, a folder of generated clips
// and burner windows on its grid. By default the windows get a fake writer
// (`fake`, re-made for every window); `realBurner()` gives them the real one.
struct BurnerFixture {
    TestEnvironment env;
    Startup startup{env.services};
    frmMain* main = nullptr;
    QString media;
    QString out;
    FakeCdBurner* fake = nullptr;
    QList<FakeCdBurner::FakeDrive> drives{
        {"1: Fast writer (/dev/sr0)", {7056, 1764}, 702, qint64(80) * 60 * 153535, ""},
        {"2: Old writer (/dev/sr1)", {}, 0, 0, "No disc."}};

    BurnerFixture() {
        main = startup.Run({QStringLiteral("vidtrove"), QStringLiteral("--home"), env.folder()});
        media = env.path("media/");
        out = env.path("out/");
        QDir().mkpath(media);
        QDir().mkpath(out);
        // The main window's destination holds "tmpcd/".
        SavePathHistory(out);
        main->mainDestinationCombo()->setEditText(out);
        env.services.createCdBurner = [this]() -> std::unique_ptr<AudioCdBurner> {
            auto burner = std::make_unique<FakeCdBurner>();
            burner->drives = drives;
            fake = burner.get();
            return burner;
        };
    }
    ~BurnerFixture() {
        if (main)
            main->hide();
    }
    void realBurner() {
        env.services.createCdBurner = []() -> std::unique_ptr<AudioCdBurner> {
            return std::make_unique<LinuxCdBurner>();
        };
    }

    ItemsGrid* grid() { return main->cGrid1(); }
    QString tmpcd() const { return out + "tmpcd/"; }

    int addItem(const QString& path, const QString& time) {
        const int row = grid()->Rows() + 1;
        grid()->setCellText(row, COL_FILE, GetFileName(path));
        grid()->setCellText(row, COL_TIME, time);
        grid()->setCellText(row, COL_SOURCE, path);
        grid()->setCellText(row, COL_RANGE, "All");
        grid()->setCellText(row, COL_RANGE_ALL, "1");
        grid()->DrowProgress(row, "Ready.", false);
        return row;
    }
    // A clip with sound of `seconds`, as an item.
    void addClip(const QString& name, double seconds) {
        ASSERT_FALSE(TestMedia::VideoWithAudio(media + name, seconds).isEmpty());
        addItem(media + name, SecondsAsTimeString(static_cast<qint32>(seconds)));
    }

    std::unique_ptr<frmVideoCDBurner> window() {
        auto w = std::make_unique<frmVideoCDBurner>(env.services, *main, main);
        w->SetDataSize(MeasureCdData(*grid()->items()));
        return w;
    }

    // Presses Start and waits until the window is idle again or burning.
    static bool startAndWait(frmVideoCDBurner& w, CdBurnRun::State until, int timeoutMs = 60000) {
        w.cmdStart_Click();
        (void)QTest::qWaitFor([&] { return w.run()->state() == until; }, timeoutMs);
        return w.run()->state() == until;
    }
    QStringList wavsInTmpcd() const { return QDir(tmpcd()).entryList({"*.wav"}, QDir::Files); }
};

QStringList ComboTexts(QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    return texts;
}

TEST(CdBurner, DataSizeAgainstEightyMinutes) {
    struct Case {
        QStringList times;
        bool tooBig;
        int bar;
        QString text;
    };
    const QList<Case> cases{
        {{"0:30:00", "0:30:00", "0:25:00"},
         true,
         83,
         "Data is to big (more then 80 min). Please remove some tracks."},
        {{"0:26:00", "0:26:40", "0:27:00"}, false, 80, "Data Size: 3 files, 80 Min / 80 Min."},
        {{"0:03:20"}, false, 3, "Data Size: 1 files, 3 Min / 80 Min."},
    };
    for (const Case& c : cases) {
        BurnerFixture f;
        for (const QString& t : c.times) f.addItem(f.media + "clip.avi", t);
        auto w = f.window();
        EXPECT_EQ(w->lblDataSize()->text(), c.text);
        EXPECT_EQ(w->lblDataSize()->font().bold(), c.tooBig);
        EXPECT_EQ(w->prgSize()->maximum(), 83);
        EXPECT_EQ(w->prgSize()->value(), c.bar);
        EXPECT_EQ(w->prgSize()->palette().color(QPalette::Highlight) == QColor(255, 0, 0),
                  c.tooBig);
        // The warning blocks nothing.
        EXPECT_TRUE(w->cmdStart()->isEnabled());
    }
}

TEST(CdBurner, DriveChoiceShowsSpeedsCapacityAndState) {
    BurnerFixture f;
    f.addItem(f.media + "a.avi", "0:01:00");
    auto w = f.window();
    EXPECT_EQ(w->windowTitle(), "(0 %) " + AppTitle());
    EXPECT_EQ(w->findChild<QLabel*>("lblTitle")->text(), "Video To Audio CD Burner");
    EXPECT_EQ(ComboTexts(w->cboDrv()),
              QStringList({"1: Fast writer (/dev/sr0)", "2: Old writer (/dev/sr1)"}));
    EXPECT_EQ(ComboTexts(w->cboSpeed()),
              QStringList({"7056 KB/s (40x)", "1764 KB/s (10x)", "Max."}));
    EXPECT_EQ(w->cboSpeed()->currentText(), "Max.");
    EXPECT_EQ(w->cboSpeed()->currentData().toInt(), 65535);
    EXPECT_EQ(w->findChild<QLabel*>("lblDiskSize")->text(), "702");
    EXPECT_EQ(w->findChild<QLabel*>("lblDiskCapacity")->text(), "80 Min");
    EXPECT_EQ(w->lblState()->text(), "OK - Ready to be burn.");
    EXPECT_EQ(w->lblState()->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_FALSE(w->lblState()->font().bold());
    EXPECT_TRUE(w->findChild<QCheckBox*>("chkOpenDestinationFolder")->isHidden());

    w->cboDrv()->setCurrentIndex(1);
    EXPECT_EQ(ComboTexts(w->cboSpeed()), QStringList({"Max."}));
    EXPECT_EQ(w->lblState()->text(), "No disc.");
    EXPECT_EQ(w->lblState()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(w->lblState()->font().bold());
    QTest::mouseClick(w->findChild<QPushButton*>("cmdOpenCD"), Qt::LeftButton);
    QTest::mouseClick(w->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    EXPECT_EQ(f.fake->trays, QStringList({"eject 2", "close 2"}));
}

TEST(CdBurner, BurnsTheConvertedItemsAndCountsTracksFromOneEachBurn) {
    BurnerFixture f;
    f.addClip("First Clip.avi", 1.0);
    f.addClip("second.avi", 1.5);
    f.addClip("third.avi", 1.0);
    auto w = f.window();
    w->chkPlaySound()->setChecked(true);
    w->chkOpenDestinationFolder()->setChecked(true);
    EXPECT_EQ(w->lblProgressTotal()->text(), "Total (0/3)");
    ASSERT_TRUE(f.startAndWait(*w, CdBurnRun::State::Burning));
    ASSERT_EQ(f.fake->burns.size(), 1);
    const FakeCdBurner::BurnCall burn = f.fake->burns.first();
    EXPECT_EQ(burn.drive, QChar(u'1'));
    EXPECT_EQ(burn.speed, 65535);
    EXPECT_TRUE(burn.option);
    EXPECT_EQ(burn.tracks,
              QStringList({f.tmpcd() + "first clip.avi.wav", f.tmpcd() + "second.avi.wav",
                           f.tmpcd() + "third.avi.wav"}));
    for (const QString& wav : burn.tracks)
        EXPECT_TRUE(ReadCdAudioWave(wav, nullptr)) << wav.toStdString();
    EXPECT_EQ(w->lblProgressTotal()->text(), "Burning... please wait.");
    for (const char* name : {"cmdStart", "cmdAbort", "cmdExit", "cboDrv", "cboSpeed", "cmdOpenCD",
                             "cmdClose", "lblBrowse"})
        EXPECT_FALSE(w->findChild<QWidget*>(name)->isEnabled()) << name;
    EXPECT_EQ(f.grid()->CellText(2, COL_PROGRESS), "Done.");

    // The drive writes track 1, and finishes.
    emit f.fake->CachingTrack(1);
    EXPECT_EQ(w->lblProgressCurrent()->text(), "Caching track...");
    emit f.fake->BurnProgress(40, 1);
    EXPECT_EQ(w->lblProgressCurrent()->text(), "Files: 1/3");
    EXPECT_EQ(w->currentBar()->value(), 40);
    EXPECT_EQ(w->currentBar()->format(), "40 %");
    emit f.fake->BurnProgress(45, 1);
    emit f.fake->ClosingSession();
    EXPECT_EQ(w->lblProgressCurrent()->text(), "Closing session...");
    emit f.fake->BurnDone();
    EXPECT_EQ(w->lblProgressCurrent()->text(), "Finished.");
    EXPECT_EQ(w->lblProgressTotal()->text(), "Ready.");
    EXPECT_EQ(w->totalBar()->value(), w->totalBar()->maximum());
    EXPECT_EQ(w->currentBar()->format(), "100 %");
    // Finished: the tray opens, and once more as the "Open the CD door" event.
    EXPECT_EQ(f.fake->trays, QStringList({"eject 1", "eject 1"}));
    EXPECT_EQ(f.env.sound.played.size(), 1);
    for (const char* name : {"cmdStart", "cmdExit", "cboDrv", "cboSpeed", "cmdOpenCD"})
        EXPECT_TRUE(w->findChild<QWidget*>(name)->isEnabled()) << name;
    EXPECT_TRUE(w->logText().contains("Finished."));

    // A second burn: the WAVs are there (replaced after the question), and
    // its first track shows again as track 1.
    f.env.messages.clear();
    ASSERT_TRUE(f.startAndWait(*w, CdBurnRun::State::Burning));
    EXPECT_EQ(f.env.messages.count(), 3);
    EXPECT_TRUE(f.env.messages.texts().first().endsWith("is already exists, overwrite it?"));
    ASSERT_EQ(f.fake->burns.size(), 2);
    emit f.fake->BurnProgress(3, 1);
    EXPECT_EQ(w->lblProgressCurrent()->text(), "Files: 1/3");
    emit f.fake->BurnProgress(60, 2);
    EXPECT_EQ(w->lblProgressCurrent()->text(), "Files: 2/3");
    // A failing drive: the window is idle again without end-of-job events.
    emit f.fake->BurnError(7, "The drive could not write the disc.");
    EXPECT_EQ(w->lblProgressCurrent()->text(), "Error:The drive could not write the disc.(7)");
    EXPECT_TRUE(w->logText().contains("Error:The drive could not write the disc.(7)"));
    EXPECT_EQ(w->lblProgressTotal()->text(), "Ready.");
    EXPECT_TRUE(w->cmdStart()->isEnabled());
    EXPECT_EQ(f.env.sound.played.size(), 1);

    // Closing lets the writer go and empties the temporary folder.
    EXPECT_EQ(f.wavsInTmpcd().size(), 3);
    FakeCdBurner* fake = f.fake;
    w->close();
    EXPECT_GE(fake->releases, 1);
    EXPECT_TRUE(QFileInfo(f.tmpcd()).isDir());
    EXPECT_TRUE(QDir(f.tmpcd()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(CdBurner, AnItemThatCannotBeOpenedFailsAndTheOthersAreBurned) {
    BurnerFixture f;
    f.addClip("a.avi", 1.0);
    QFile junk(f.media + "junk.avi");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    f.addItem(junk.fileName(), "0:00:01");
    f.addClip("c.avi", 1.0);
    // A picture without sound opens but gives no WAV: an error of the run.
    ASSERT_FALSE(TestMedia::VideoOnly(f.media + "v.avi", 1.0).isEmpty());
    f.addItem(f.media + "v.avi", "0:00:01");
    auto w = f.window();
    ASSERT_TRUE(f.startAndWait(*w, CdBurnRun::State::Burning));
    EXPECT_TRUE(f.env.messages.texts().contains("Error opening the source file."));
    ASSERT_EQ(f.fake->burns.size(), 1);
    EXPECT_EQ(f.fake->burns.first().tracks,
              QStringList({f.tmpcd() + "a.avi.wav", f.tmpcd() + "c.avi.wav"}));
    EXPECT_TRUE(w->logText().contains("Cannot add " + f.tmpcd() + "junk.avi.wav"));
    emit f.fake->BurnProgress(50, 2);
    EXPECT_EQ(w->lblProgressCurrent()->text(), "Files: 2/2");
    EXPECT_TRUE(w->logText().contains("Cannot add " + f.tmpcd() + "v.avi.wav"));
    // The failed item's error link outlasts the burn.
    emit f.fake->BurnDone();
    EXPECT_EQ(w->lblProgressCurrent()->text(), "Finished.");
    EXPECT_FALSE(w->lblError()->isHidden());

    // Nothing that converts: nothing to burn, and the window is idle.
    BurnerFixture g;
    g.addItem(junk.fileName(), "0:00:01");
    auto v = g.window();
    ASSERT_TRUE(g.startAndWait(*v, CdBurnRun::State::Idle));
    EXPECT_EQ(g.env.messages.texts().last(), "Nothing to burn.");
    EXPECT_TRUE(g.fake->burns.isEmpty());
    EXPECT_TRUE(v->cmdStart()->isEnabled());
}

TEST(CdBurner, AbortWhileConvertingTheSecondItemDeletesTheWavsAndBurnsNothing) {
    BurnerFixture f;
    f.addClip("a.avi", 1.0);
    // Twenty minutes of sound that takes some seconds to convert.
    ASSERT_TRUE(TestMedia::RunFfmpeg({"-f", "lavfi", "-i",
                                      "sine=frequency=300:sample_rate=8000:duration=1200", "-ac",
                                      "1", "-c:a", "pcm_s16le", "file:" + f.media + "long.wav"}));
    f.addItem(f.media + "long.wav", "0:20:00");
    f.addClip("c.avi", 1.0);
    auto w = f.window();
    bool asked = false;
    QObject::connect(w->run(), &Run::progressChanged, w.get(), [&](const RunProgress& p) {
        if (w->run()->currentIndex() == 2 && p.itemPercent > 0 && !asked) {
            asked = true;
            f.env.messages.script.enqueue(Messages::Yes);
            w->cmdAbort_Click();
        }
    });
    ASSERT_TRUE(f.startAndWait(*w, CdBurnRun::State::Idle, 120000));
    ASSERT_TRUE(asked);
    EXPECT_TRUE(f.env.messages.texts().contains("Abort operation?"));
    EXPECT_EQ(w->lblProgressCurrent()->text(), "Aborted");
    EXPECT_EQ(f.grid()->CellText(1, COL_PROGRESS), "Done.");
    EXPECT_EQ(f.grid()->CellText(2, COL_PROGRESS), "Aborted.");
    EXPECT_TRUE(QDir(f.tmpcd()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(f.fake->burns.isEmpty());
    EXPECT_TRUE(f.env.sound.played.isEmpty());
    EXPECT_TRUE(w->cmdStart()->isEnabled());
}

TEST(CdBurner, WithoutADriveOrASpeedNothingStarts) {
    BurnerFixture f;
    f.drives.clear();
    f.addClip("a.avi", 1.0);
    auto w = f.window();
    EXPECT_EQ(w->lblState()->text(), "No CD writer was found.");
    w->cmdStart_Click();
    EXPECT_EQ(f.env.messages.texts(), QStringList({"There is no CD writer to burn with."}));
    EXPECT_EQ(w->run()->state(), CdBurnRun::State::Idle);
    EXPECT_TRUE(w->cmdStart()->isEnabled());
    EXPECT_TRUE(f.wavsInTmpcd().isEmpty());

    BurnerFixture g;
    g.addClip("a.avi", 1.0);
    auto v = g.window();
    v->cboSpeed()->clear();
    v->cmdStart_Click();
    EXPECT_EQ(g.env.messages.texts(), QStringList({"No writing speed is chosen."}));
    EXPECT_EQ(v->run()->state(), CdBurnRun::State::Idle);
    EXPECT_TRUE(g.wavsInTmpcd().isEmpty());
}

TEST(CdBurner, DiscImageFromThreeClipsEndToEnd) {
    BurnerFixture f;
    f.realBurner();
    f.addClip("one.avi", 1.0);
    f.addClip("two.avi", 2.0);
    f.addClip("three.avi", 1.0);
    const QString imageFolder = f.env.path("image");
    QDir().mkpath(imageFolder);
    auto w = f.window();
    const int image = w->cboDrv()->findText("Disc image (BIN/CUE)");
    ASSERT_GE(image, 0);
    w->cboDrv()->setCurrentIndex(image);
    EXPECT_EQ(w->lblState()->text(), "OK - Ready to be burn.");
    EXPECT_FALSE(w->findChild<QPushButton*>("cmdOpenCD")->isEnabled());
    w->chkPlaySound()->setChecked(true);
    f.env.dialogs.folders.enqueue(imageFolder);
    QSignalSpy finished(w->run(), &Run::ended);
    // While it converts, the items cannot be taken out of the list, nor
    // converted a second time.
    bool tried = false;
    QObject::connect(w->run(), &Run::progressChanged, w.get(), [&](const RunProgress& p) {
        if (tried || p.phase != RunProgress::Phase::Converting)
            return;
        tried = true;
        EXPECT_FALSE(f.main->convertEnabled());
        f.env.messages.script.enqueue(Messages::Yes);
        f.main->RunCommand("Remove All");
        f.grid()->setSelectedRow(3);
        f.main->RemoveSelectedItems();
    });
    QTest::mouseClick(w->cmdStart(), Qt::LeftButton);
    EXPECT_EQ(f.env.dialogs.titles.value(0), "Select a folder for the disc image");
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_TRUE(tried);
    EXPECT_EQ(f.grid()->Rows(), 3);
    EXPECT_EQ(f.env.messages.texts().count(ItemsListModel::HeldItemsText()), 2);
    EXPECT_TRUE(f.main->convertEnabled());

    EXPECT_EQ(w->lblProgressCurrent()->text(), "Finished.");
    EXPECT_TRUE(w->logText().contains(" - Disc image: " + imageFolder + "/Audio CD.cue"));
    EXPECT_EQ(f.env.sound.played.size(), 1);
    QList<CdAudioTrack> tracks;
    for (const char* name : {"one.avi.wav", "two.avi.wav", "three.avi.wav"}) {
        CdAudioTrack t;
        ASSERT_TRUE(ReadCdAudioWave(f.tmpcd() + name, &t)) << name;
        tracks << t;
    }
    EXPECT_EQ(QFileInfo(imageFolder + "/Audio CD.bin").size(), DiscImageBytes(tracks));
    QFile cue(imageFolder + "/Audio CD.cue");
    ASSERT_TRUE(cue.open(QIODevice::ReadOnly));
    const QString sheet = QString::fromUtf8(cue.readAll());
    EXPECT_EQ(sheet.count("TRACK"), 3);
    const qint64 second = 150 + CdSectors(tracks[0].dataBytes);
    EXPECT_TRUE(sheet.contains("TRACK 02 AUDIO\r\n    TITLE \"two.avi\"\r\n    INDEX 01 " +
                               CdTime(second)));
    EXPECT_TRUE(sheet.contains("INDEX 01 " + CdTime(second + CdSectors(tracks[1].dataBytes))));
    // "Browse with explorer" shows the image's folder.
    w->BrowseWithExplorer();
    EXPECT_EQ(f.env.shell.documents.value(0), imageFolder + "/");

    // A later window asks again, starting at that folder; a cancelled
    // question starts nothing and says so in the log.
    w.reset();
    auto again = f.window();
    again->cboDrv()->setCurrentIndex(again->cboDrv()->findText("Disc image (BIN/CUE)"));
    QTest::mouseClick(again->cmdStart(), Qt::LeftButton);
    EXPECT_EQ(f.env.dialogs.folderStarts.value(1), imageFolder + "/");
    EXPECT_EQ(again->run()->state(), CdBurnRun::State::Idle);
    EXPECT_TRUE(again->logText().contains("No folder was chosen for the disc image."));
}

}  // namespace

namespace {

TEST(CdBurner, TheMainWindowOpensItWithTheListsDataSize) {
    BurnerFixture f;
    // An empty list: the message and the add dialog (cancelled); no window.
    f.main->RunCommand("Audio Burner");
    EXPECT_EQ(f.env.messages.texts(), QStringList({"The video files list is empty."}));
    EXPECT_EQ(f.main->cdBurnerWindow(), nullptr);

    f.addItem(f.media + "a.avi", "0:50:00");
    f.addItem(f.media + "b.avi", "0:40:00");
    // A destination typed in the main window, in no history yet, holds the
    // temporary WAVs.
    const QString typed = f.env.path("typed");
    f.main->mainDestinationCombo()->setEditText(typed);
    f.main->RunCommand("Audio Burner");
    frmVideoCDBurner* w = f.main->cdBurnerWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->tempFolder(), typed + "/tmpcd/");
    EXPECT_TRUE(QFileInfo(typed + "/tmpcd").isDir());
    // Looking at the log and back leaves the window as it was.
    const QSize before = w->size();
    w->ShowPage("Log");
    QApplication::processEvents();
    w->ShowPage("Properties");
    QApplication::processEvents();
    EXPECT_EQ(w->size(), before);
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->parentWidget(), f.main);
    EXPECT_EQ(w->lblDataSize()->text(),
              "Data is to big (more then 80 min). Please remove some tracks.");
    EXPECT_EQ(w->lblProgressTotal()->text(), "Total (0/2)");
    EXPECT_TRUE(w->logText().contains("2 items to convert."));
    w->close();
}

}  // namespace
