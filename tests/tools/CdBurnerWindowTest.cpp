/*
 * Tests the audio CD burner window against a fake CD writer, or against the real writer's
 * disc-image drive. BurnerFixture starts the main window on a test folder, adds generated clips or
 * bare rows to its grid, and makes burner windows whose data size is measured from that grid.
 * Tests press Start and wait on the run's state. They then emit the fake writer's signals by hand
 * and check labels, bars, tray calls, sounds, the log and which WAVs stay in the destination's
 * tmpcd folder. Message boxes and the folder dialog answer from scripts queued before the click.
 */
#include "AudioCdBurner.h"
#include "CdBurnRun.h"
#include "DiscImage.h"
#include "FakeCdBurner.h"
#include "Helpers.h"
#include "ItemsGrid.h"
#include "ItemsListModel.h"
#include "LinuxCdBurner.h"
#include "ProductIdentity.h"
#include "RunFixtures.h"
#include "Startup.h"
#include "TestEnvironment.h"
#include "VideoEngine.h"
#include "frmMain.h"
#include "frmVideoCDBurner.h"
#include "frmVideoConverter.h"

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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The main window on a test application folder, a folder of generated clips
// and burner windows on its grid. By default the windows get a fake writer
// (`fake`, re-made for every window); `realBurner()` gives them the real one.
struct BurnerFixture {
    // Members are built in declaration order, so `env` must come before `startup`, which takes
    // `env.services`.
    TestEnvironment env;
    Startup startup{env.services};
    frmMain* main = nullptr;
    QString media;
    QString out;
    // Not owning: it points at the writer that createCdBurner made last. Each window made after
    // the first replaces it.
    FakeCdBurner* fake = nullptr;
    // There are two fake drives. The first has two speeds, a size of 702 and a capacity built from
    // 80 minutes, with no error. The second has no speeds and the state "No disc.". Tests may
    // change this list before calling window(), because the factory copies it on every call.
    QList<FakeCdBurner::FakeDrive> drives{
        {"1: Fast writer (/dev/sr0)", {7056, 1764}, 702, qint64(80) * 60 * 153535, ""},
        {"2: Old writer (/dev/sr1)", {}, 0, 0, "No disc."}};

    BurnerFixture() {
        // --home gives the main window the test's folder as its application folder.
        main = startup.Run({QStringLiteral("vidtrove"), QStringLiteral("--home"), env.folder()});
        media = env.path("media/");
        out = env.path("out/");
        QDir().mkpath(media);
        QDir().mkpath(out);
        // The main window's destination holds "tmpcd/".
        SavePathHistory(out);
        main->mainDestinationCombo()->setEditText(out);
        // The lambda captures `this`, so the fixture must outlive every window that uses this
        // factory.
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
    // The real writer offers the "Disc image (BIN/CUE)" drive that the image tests select.
    void realBurner() {
        env.services.createCdBurner = []() -> std::unique_ptr<AudioCdBurner> {
            return std::make_unique<LinuxCdBurner>();
        };
    }

    ItemsGrid* grid() { return main->cGrid1(); }
    QString tmpcd() const { return out + "tmpcd/"; }

    // Writes a row straight into the grid instead of going through adding, so the time may be any
    // text and the file need not exist. The new row is Rows() + 1; on an empty grid that is row 1.
    int addItem(const QString& path, const QString& time) {
        const int row = grid()->Rows() + 1;
        grid()->setCellText(row, COL_FILE, GetFileName(path));
        grid()->setCellText(row, COL_TIME, time);
        grid()->setCellText(row, COL_SOURCE, path);
        grid()->setCellText(row, COL_RANGE, "All");
        grid()->setCellText(row, COL_RANGE_ALL, "1");
        grid()->items()->setProgress(row, "Ready.", false);
        return row;
    }
    // A clip with sound of `seconds`, as an item.
    void addClip(const QString& name, double seconds) {
        // An ASSERT in a void helper returns only from the helper. The calling test carries on,
        // but the failure is still recorded.
        ASSERT_FALSE(TestMedia::VideoWithAudio(media + name, seconds).isEmpty());
        // The cast truncates, so a 1.5-second clip is listed as 1 second.
        addItem(media + name, SecondsAsTimeString(static_cast<qint32>(seconds)));
    }

    std::unique_ptr<frmVideoCDBurner> window() {
        // The data size is measured from the grid once, when the window is made. Tests that add
        // rows afterwards check that the label follows.
        auto w = std::make_unique<frmVideoCDBurner>(env.services, *main, main);
        w->SetDataSize(MeasureCdData(*grid()->items()));
        return w;
    }

    // Presses Start and waits until the window is idle again or burning.
    static bool startAndWait(frmVideoCDBurner& w, CdBurnRun::State until, int timeoutMs = 60000) {
        // qWaitFor keeps processing events while it waits, so the run can advance. Its result is
        // discarded and the state is read again, which gives the same answer on timeout.
        w.cmdStart_Click();
        (void)QTest::qWaitFor([&] { return w.run()->state() == until; }, timeoutMs);
        return w.run()->state() == until;
    }
    QStringList wavsInTmpcd() const { return QDir(tmpcd()).entryList({"*.wav"}, QDir::Files); }
};

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A CD-quality WAV of `seconds` of silence that takes no room: its samples
// are a hole in the file.
void writeSparseWave(const QString& path, qint64 seconds) {
    // For example, seconds = 1 gives one second's worth of CD bytes. The header that follows is a
    // standard 44-byte PCM WAVE header: a 16-byte fmt chunk, 2 channels, 44100 frames a second, 4
    // bytes a frame and 16 bits a sample.
    const quint32 data = static_cast<quint32>(seconds * kCdBytesPerSecond);
    QByteArray head;
    auto u32 = [&head](quint32 v) {
        for (int i = 0; i < 4; ++i) head.append(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&head](quint16 v) {
        head.append(char(v & 0xff));
        head.append(char(v >> 8));
    };
    head.append("RIFF");
    // The RIFF size counts everything after its own 8 bytes: the 36 header bytes that follow plus
    // the samples.
    u32(36 + data);
    head.append("WAVEfmt ");
    u32(16);
    u16(1);  // PCM
    u16(2);
    u32(44100);
    u32(44100 * 4);
    u16(4);
    u16(16);
    head.append("data");
    u32(data);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(head);
    // Growing the file past its header leaves the samples unwritten, so they read as zeros. On
    // file systems with holes they take no room, which lets tests use tracks of 41 or 50 minutes.
    ASSERT_TRUE(file.resize(head.size() + qint64(data)));
}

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
    // Case one: 85 minutes in all is too big, and the bar stops at its maximum of 83 and turns
    // red. Case two: 79:40 is shown as 80 Min and is not too big. Case three: 3:20 is shown as 3
    // Min.
    const QList<Case> cases{
        {{"0:30:00", "0:30:00", "0:25:00"},
         true,
         83,
         "Data is to big (more then 80 min). Please remove some tracks."},
        {{"0:26:00", "0:26:40", "0:27:00"}, false, 80, "Data Size: 3 files, 80 Min / 80 Min."},
        {{"0:03:20"}, false, 3, "Data Size: 1 files, 3 Min / 80 Min."},
    };
    for (const Case& c : cases) {
        // Each case gets a new fixture, so rows from earlier cases do not add up.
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

// The data size follows the list while the window is open; a list longer
// than a disc image holds is refused at Start, before anything converts, in
// words that are read whole.
TEST(CdBurner, DataSizeFollowsTheListAndAnImageTooLongIsRefusedAtStart) {
    BurnerFixture f;
    f.realBurner();
    for (int i = 0; i < 3; ++i) f.addItem(f.media + "clip.avi", "0:10:00");
    auto w = f.window();
    EXPECT_EQ(w->lblDataSize()->text(), "Data Size: 3 files, 30 Min / 80 Min.");
    // Three items of 10 minutes plus 3:30:00 make 4:00:00. That is over 80 minutes, and also past
    // the 99:59:74 a disc image can count.
    f.addItem(f.media + "clip.avi", "3:30:00");
    EXPECT_EQ(w->lblDataSize()->text(),
              "Data is to big (more then 80 min). Please remove some tracks.");
    EXPECT_EQ(w->lblProgressTotal()->text(), "Total (0/4)");

    w->cboDrv()->setCurrentIndex(w->cboDrv()->findText("Disc image (BIN/CUE)"));
    // A folder answer is queued so the test can see whether it was used. The expected size of 1
    // below shows the folder dialog never opened.
    f.env.dialogs.folders.enqueue(f.env.path("image"));
    w->cmdStart_Click();
    const QString refused =
        "The items last 4:00:00, more than a disc image holds: an audio CD (and its CUE sheet) "
        "counts at most to 99:59:74. Remove some items.";
    EXPECT_EQ(f.env.messages.texts(), QStringList({refused}));
    EXPECT_TRUE(w->logText().contains(refused));
    EXPECT_EQ(w->run()->state(), CdBurnRun::State::Idle);
    EXPECT_FALSE(w->logText().contains(" - Opening"));
    EXPECT_TRUE(f.wavsInTmpcd().isEmpty());
    // The folder question was not asked either.
    EXPECT_EQ(f.env.dialogs.folders.size(), 1);

    // Removing the long item brings the list back within a disc.
    ASSERT_TRUE(f.grid()->items()->remove({4}));
    EXPECT_EQ(w->lblDataSize()->text(), "Data Size: 3 files, 30 Min / 80 Min.");
}

TEST(CdBurner, DriveChoiceShowsSpeedsCapacityAndState) {
    BurnerFixture f;
    f.addItem(f.media + "a.avi", "0:01:00");
    auto w = f.window();
    EXPECT_EQ(w->windowTitle(), "(0 %) " + AppTitle());
    EXPECT_EQ(w->findChild<QLabel*>("lblTitle")->text(), "Video To Audio CD Burner");
    EXPECT_EQ(ComboTexts(w->cboDrv()),
              QStringList({"1: Fast writer (/dev/sr0)", "2: Old writer (/dev/sr1)"}));
    // The second entry in each drive's speed list runs the same way: each speed is shown with its
    // multiple, and "Max." is always added last.
    EXPECT_EQ(ComboTexts(w->cboSpeed()),
              QStringList({"7056 KB/s (40x)", "1764 KB/s (10x)", "Max."}));
    EXPECT_EQ(w->cboSpeed()->currentText(), "Max.");
    // "Max." carries 65535 as its data; this is the speed the burn call receives.
    EXPECT_EQ(w->cboSpeed()->currentData().toInt(), 65535);
    EXPECT_EQ(w->findChild<QLabel*>("lblDiskSize")->text(), "702");
    EXPECT_EQ(w->findChild<QLabel*>("lblDiskCapacity")->text(), "80 Min");
    EXPECT_EQ(w->lblState()->text(), "OK - Ready to be burn.");
    EXPECT_EQ(w->lblState()->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_FALSE(w->lblState()->font().bold());
    EXPECT_TRUE(w->findChild<QCheckBox*>("chkOpenDestinationFolder")->isHidden());

    // On the second drive there are no speeds, so only "Max." is left, and its state is shown in
    // bold red.
    w->cboDrv()->setCurrentIndex(1);
    EXPECT_EQ(ComboTexts(w->cboSpeed()), QStringList({"Max."}));
    EXPECT_EQ(w->lblState()->text(), "No disc.");
    EXPECT_EQ(w->lblState()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(w->lblState()->font().bold());
    QTest::mouseClick(w->findChild<QPushButton*>("cmdOpenCD"), Qt::LeftButton);
    QTest::mouseClick(w->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    // The fake writer records each tray call with the drive's number.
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
    // By the time Burning is reached all three clips are converted; the fake writer only records
    // the burn call and waits for signals.
    ASSERT_TRUE(f.startAndWait(*w, CdBurnRun::State::Burning));
    ASSERT_EQ(f.fake->burns.size(), 1);
    const FakeCdBurner::BurnCall burn = f.fake->burns.first();
    EXPECT_EQ(burn.drive, QChar(u'1'));
    EXPECT_EQ(burn.speed, 65535);
    EXPECT_TRUE(burn.option);
    // Each track is the item's file name in lower case with ".wav" appended, in the tmpcd folder.
    EXPECT_EQ(burn.tracks,
              QStringList({f.tmpcd() + "first clip.avi.wav", f.tmpcd() + "second.avi.wav",
                           f.tmpcd() + "third.avi.wav"}));
    for (const QString& wav : burn.tracks)
        EXPECT_TRUE(ReadCdAudioWave(wav, nullptr)) << wav.toStdString();
    EXPECT_EQ(w->lblProgressTotal()->text(), "Burning... please wait.");
    for (const char* name : {"cmdStart", "cmdAbort", "cmdExit", "cboDrv", "cboSpeed", "cmdOpenCD",
                             "cmdClose", "lblBrowse"})
        EXPECT_FALSE(w->findChild<QWidget*>(name)->isEnabled()) << name;
    // Conversion marks each item Done before the burn starts.
    EXPECT_EQ(f.grid()->CellText(2, COL_PROGRESS), "Done.");

    // The drive writes track 1, and finishes.
    emit f.fake->CachingTrack(1);
    EXPECT_EQ(w->lblProgressCurrent()->text(), "Caching track...");
    // BurnProgress takes the percent and the track number. The label counts tracks against the
    // number of WAVs burned.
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
    // On BurnDone both bars are full, and the sound plays once.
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
    // Track numbers start at 1 again in the second burn.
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
    // A failed burn plays no sound, so the count stays at the 1 from the first burn.
    EXPECT_EQ(f.env.sound.played.size(), 1);

    // Closing lets the writer go and deletes the WAVs it made; a user's
    // files in the folder stay.
    EXPECT_EQ(f.wavsInTmpcd().size(), 3);
    writeFile(f.tmpcd() + "mine.wav", "a user's file");
    writeFile(f.tmpcd() + "notes.txt", "another");
    // The fake writer's pointer is copied before closing, to read its release count afterwards.
    FakeCdBurner* fake = f.fake;
    w->close();
    EXPECT_GE(fake->releases, 1);
    EXPECT_TRUE(QFileInfo(f.tmpcd()).isDir());
    EXPECT_EQ(QDir(f.tmpcd()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"mine.wav", "notes.txt"}));
}

// Four items: a good clip, 4096 bytes of junk, a good clip, and a picture without sound. Only the
// two good clips become tracks.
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
    // Only two tracks are burned, so BurnProgress on track 2 reads "Files: 2/2".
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

// Two items of one name whose WAVs an earlier burn left: No keeps the
// first one's WAV as its track, and the second item converts into its own
// numbered WAV, so the disc holds each item once.
TEST(CdBurner, ASkippedItemKeepsItsWavFromALaterItemOfTheSameName) {
    // Both items are named Clip.mp4, in different folders. The first maps to "clip.mp4.wav" and
    // the second to "clip.mp4 (2).wav".
    BurnerFixture f;
    QDir().mkpath(f.media + "a");
    QDir().mkpath(f.media + "b");
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "a/Clip.mp4", 1.0).isEmpty());
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "b/Clip.mp4", 2.0).isEmpty());
    f.addItem(f.media + "a/Clip.mp4", "0:00:01");
    f.addItem(f.media + "b/Clip.mp4", "0:00:02");
    QDir().mkpath(f.tmpcd());
    // These are WAVs left by an earlier burn: 1 and 5 seconds of sparse silence.
    writeSparseWave(f.tmpcd() + "clip.mp4.wav", 1);
    writeSparseWave(f.tmpcd() + "clip.mp4 (2).wav", 5);
    const QByteArray first = [&] {
        QFile file(f.tmpcd() + "clip.mp4.wav");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    auto w = f.window();
    // The first overwrite question, for clip.mp4.wav, is answered No, which keeps the old file as
    // the track. The second is answered Yes, so "(2)" is replaced.
    f.env.messages.script.enqueue(Messages::No);
    f.env.messages.script.enqueue(Messages::Yes);
    ASSERT_TRUE(f.startAndWait(*w, CdBurnRun::State::Burning));
    ASSERT_EQ(f.fake->burns.size(), 1);
    EXPECT_EQ(f.fake->burns.first().tracks,
              QStringList({f.tmpcd() + "clip.mp4.wav", f.tmpcd() + "clip.mp4 (2).wav"}));
    QFile kept(f.tmpcd() + "clip.mp4.wav");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), first);
    // The second WAV is the second item's two seconds, no longer the old five.
    EXPECT_NEAR(double(QFileInfo(f.tmpcd() + "clip.mp4 (2).wav").size()) / kCdBytesPerSecond, 2.0,
                0.2);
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
    writeFile(f.tmpcd() + "mine.txt", "a user's file");
    bool asked = false;
    // When the second item reports progress above 0, this handler queues Yes for the "Abort
    // operation?" box and presses Abort. The `asked` flag makes it act only once.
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
    // The first item finished before the abort, and the second was stopped partway.
    EXPECT_EQ(f.grid()->CellText(2, COL_PROGRESS), "Aborted.");
    // The WAVs made are gone; the user's file stays.
    EXPECT_EQ(QDir(f.tmpcd()).entryList(QDir::Files | QDir::Hidden), QStringList({"mine.txt"}));
    EXPECT_TRUE(f.fake->burns.isEmpty());
    EXPECT_TRUE(f.env.sound.played.isEmpty());
    EXPECT_TRUE(w->cmdStart()->isEnabled());
}

TEST(CdBurner, OnlyOneRunHoldsTheItemsAndASecondOneIsToldWhichDoes) {
    BurnerFixture f;
    f.addClip("a.avi", 1.0);
    // The burner converts with a converter that works until it is stopped.
    const auto realEngine = f.env.services.createEngine;
    // Only the burner window gets the stalling engine. Restoring createEngine right after means
    // the converter made later gets the real one.
    f.env.services.createEngine = [] { return FakeEngine(QStringLiteral("stall")); };
    auto burner = f.window();
    f.env.services.createEngine = realEngine;
    burner->cmdStart_Click();
    // A current index of 1 means the first item is converting, held by the stalled engine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return burner->run()->currentIndex() == 1; }, 20000));
    ASSERT_EQ(burner->run()->state(), CdBurnRun::State::Converting);
    EXPECT_FALSE(f.main->convertEnabled());

    // The converter, shown over the same list: its Start is refused, naming
    // the run that holds the items, and nothing of it starts.
    frmVideoConverter converter(f.env.services, *f.main, f.main->scenarioEditor(), f.main);
    converter.show();
    f.env.messages.clear();
    converter.cmdStart_Click();
    // The refusal names the burner as the run that holds the items. The converter stays idle, and
    // its Start button stays enabled.
    EXPECT_TRUE(f.env.messages.texts().contains(
        "These items are being converted by the Video To Audio CD Burner. This run can start when "
        "that one has ended."))
        << f.env.messages.texts().join("|").toStdString();
    EXPECT_FALSE(converter.running());
    EXPECT_TRUE(converter.cmdStart()->isEnabled());

    // Once the burner has stopped, the converter may run on the items.
    f.env.messages.script.enqueue(Messages::Yes);
    burner->cmdAbort_Click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return burner->run()->state() == CdBurnRun::State::Idle; }, 20000));
    qunsetenv("FAKE_FFMPEG_MODE");
    EXPECT_TRUE(f.main->convertEnabled());
    // The spy is made before Start, so a quick finish is not missed.
    QSignalSpy finished(&converter, &JobWindow::runFinished);
    converter.cmdStart_Click();
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(f.grid()->CellText(1, COL_PROGRESS), "Done.");
}

TEST(CdBurner, WithoutADriveOrASpeedNothingStarts) {
    BurnerFixture f;
    // The drive list is cleared before window(), so the factory's copy is empty and no writer is
    // listed.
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
    // With the speed list cleared, no speed is chosen and Start refuses before converting
    // anything.
    v->cboSpeed()->clear();
    v->cmdStart_Click();
    EXPECT_EQ(g.env.messages.texts(), QStringList({"No writing speed is chosen."}));
    EXPECT_EQ(v->run()->state(), CdBurnRun::State::Idle);
    EXPECT_TRUE(g.wavsInTmpcd().isEmpty());
}

TEST(CdBurner, APipeNamedLikeATrackIsRefusedWithoutWaitingOnIt) {
    BurnerFixture f;
    f.addClip("a.avi", 1.0);
    f.addClip("b.avi", 1.0);
    auto w = f.window();
    const QString pipe = f.tmpcd() + "a.avi.wav";
    // A FIFO is put where the first item's WAV would go.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Should the window wait on the pipe, a writer comes after 20 s so that
    // the test fails instead of hanging.
    std::atomic<bool> stop{false}, unblocked{false};
    // The watchdog waits up to 400 × 50 ms = 20 s, or until stopped. It then keeps opening the
    // FIFO for writing without blocking. Such an open fails unless a reader has the FIFO open, so
    // `unblocked` turns true only if the window is stuck opening it to read.
    std::thread watchdog([&] {
        for (int i = 0; i < 400 && !stop; ++i) std::this_thread::sleep_for(50ms);
        while (!stop) {
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                unblocked = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(50ms);
        }
    });
    // "No": the pipe is kept as if it were the track.
    f.env.messages.script << Messages::No;
    const bool burning = f.startAndWait(*w, CdBurnRun::State::Burning);
    stop = true;
    watchdog.join();
    EXPECT_FALSE(unblocked) << "the window waited on the pipe";
    ASSERT_TRUE(burning);
    ASSERT_EQ(f.fake->burns.size(), 1);
    // Only the second item's WAV becomes a track; the pipe is logged as not a regular file.
    EXPECT_EQ(f.fake->burns.first().tracks, QStringList({f.tmpcd() + "b.avi.wav"}));
    EXPECT_TRUE(w->logText().contains("Cannot add " + pipe +
                                      " (the file cannot be read: it is not a regular file)"))
        << w->logText().toStdString();
    emit f.fake->BurnDone();
    w->close();
    EXPECT_TRUE(QFileInfo(pipe).exists());  // not the window's to delete
}

TEST(CdBurner, TracksLongerThanTheDiscAreToldAndAnImagePastWhatACueSheetCountsIsNotMade) {
    // WAVs kept at the overwrite question ("No"): long, but holes on disk.
    const struct {
        bool image;
        qint64 secondsEach;  // of each of two tracks
        bool made;
    } cases[] = {
        {false, 41 * 60, true},      // 82 minutes on an 80-minute disc: told, burned
        {true, 50 * 60 + 1, false},  // 100 minutes: no image
    };
    for (const auto& c : cases) {
        BurnerFixture f;
        if (c.image)
            f.realBurner();
        f.addClip("one.avi", 1.0);
        f.addClip("two.avi", 1.0);
        const QString imageFolder = f.env.path("image");
        QDir().mkpath(imageFolder);
        auto w = f.window();
        if (c.image) {
            w->cboDrv()->setCurrentIndex(w->cboDrv()->findText("Disc image (BIN/CUE)"));
            f.env.dialogs.folders.enqueue(imageFolder);
        }
        writeSparseWave(f.tmpcd() + "one.avi.wav", c.secondsEach);
        writeSparseWave(f.tmpcd() + "two.avi.wav", c.secondsEach);
        // Both overwrite questions are answered No, so the sparse WAVs are kept as the tracks.
        f.env.messages.script << Messages::No << Messages::No;
        QSignalSpy ended(w->run(), &Run::ended);
        w->chkPlaySound()->setChecked(true);
        w->cmdStart_Click();
        // The fake writer finishes only when told, so BurnDone ends the burn case.
        if (!c.image) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return w->run()->state() == CdBurnRun::State::Burning; }, 60000));
            ASSERT_EQ(f.fake->burns.size(), 1);
            emit f.fake->BurnDone();
        }
        // In the image case, `ended` may already have fired during the click, so its count is
        // checked before waiting.
        ASSERT_TRUE(ended.count() > 0 || ended.wait(60000)) << c.image;
        const QString told =
            QStringLiteral("The tracks last %1, more than the 80 minutes the disc holds.")
                .arg(SecondsAsTimeString(static_cast<qint32>(2 * c.secondsEach)));
        EXPECT_TRUE(f.env.messages.texts().contains(told))
            << f.env.messages.texts().join('|').toStdString();
        EXPECT_TRUE(w->logText().contains(told));
        if (c.made) {
            EXPECT_EQ(w->lblProgressCurrent()->text(), "Finished.");
            EXPECT_EQ(f.env.sound.played.size(), 1);
        } else {
            EXPECT_TRUE(w->lblProgressCurrent()->text().startsWith(
                "Error:The disc image would last 100.1 minutes; an audio CD (and its CUE sheet) "
                "counts at most to 99:59:74."))
                << w->lblProgressCurrent()->text().toStdString();
            // Longer than the window is wide: its tip holds it whole.
            EXPECT_EQ(w->lblProgressCurrent()->toolTip(), w->lblProgressCurrent()->text());
            EXPECT_FALSE(w->logText().contains("Finished."));
            EXPECT_TRUE(f.env.sound.played.isEmpty());
            EXPECT_TRUE(QDir(imageFolder).entryList(QDir::Files | QDir::Hidden).isEmpty());
            EXPECT_TRUE(w->cmdStart()->isEnabled());
        }
    }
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
    // On the first Converting progress, the handler tries Remove All (confirming with Yes) and
    // then removing row 3. Both are refused with the held-items text, so the grid keeps 3 rows and
    // that text appears twice.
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
    // The folder dialog is the first dialog the Start click opens, so its title is at index 0.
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
    // Track 2's INDEX 01 lies 150 sectors plus track 1's sector count in. Track 3's adds track 2's
    // sectors.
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
    // The window opens on the typed folder with "/tmpcd/" appended, and creates that folder.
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
    // 50 + 40 = 90 minutes, more than 80, so the warning shows. The window still opens, listing
    // both items.
    EXPECT_EQ(w->lblDataSize()->text(),
              "Data is to big (more then 80 min). Please remove some tracks.");
    EXPECT_EQ(w->lblProgressTotal()->text(), "Total (0/2)");
    EXPECT_TRUE(w->logText().contains("2 items to convert."));
    w->close();
}

}  // namespace
