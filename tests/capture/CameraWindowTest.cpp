/*
 * Drives the camera capture window through the main window, with message boxes and save dialogs
 * answered from scripts kept in the test environment. NotingCamera wraps the real V4L2 capture
 * component and records the file paths and start arguments the window hands it; CameraFixture
 * installs it through the services hook, starts the program and opens the window. Window tests
 * check the overwrite question, file selection, the per-user destination and Add; capture tests
 * use the test pattern camera, record real AVI files, stop them by clicking the preview and
 * inspect the files with ffprobe and ffmpeg.
 */
#include "CaptureTestSupport.h"
#include "ItemRecord.h"
#include "ItemsGrid.h"
#include "Startup.h"
#include "TestEnvironment.h"
#include "TestSoundServer.h"
#include "UserSettings.h"
#include "V4l2CameraDevice.h"
#include "frmCamera.h"
#include "frmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// The real capture component, noting what the window hands it.
class NotingCamera : public V4l2CameraDevice {
public:
    using V4l2CameraDevice::V4l2CameraDevice;
    // Every path passed to SetCaptureFile, in order; tests compare it to see whether a path was
    // handed over again.
    QStringList files;
    // One entry per StartCapture call with its nine arguments in parameter order, so a whole call
    // compares at once.
    QList<QVariantList> starts;

    void SetCaptureFile(const QString& path) override {
        files << path;
        V4l2CameraDevice::SetCaptureFile(path);
    }
    void StartCapture(int previewRate, bool useTimeLimit, int timeLimitSeconds, bool captureAudio,
                      bool stopOnEscape, bool stopOnClick, bool previewCapturing, bool overwrite,
                      int maxSizeMB) override {
        starts << QVariantList{previewRate,      useTimeLimit, timeLimitSeconds,
                               captureAudio,     stopOnEscape, stopOnClick,
                               previewCapturing, overwrite,    maxSizeMB};
        V4l2CameraDevice::StartCapture(previewRate, useTimeLimit, timeLimitSeconds, captureAudio,
                                       stopOnEscape, stopOnClick, previewCapturing, overwrite,
                                       maxSizeMB);
    }
};

// The camera window opened from the main window's command. With
// `testCamera` the test pattern camera is offered (and connected at load);
// with `sound` a private sound server gives the default input.
struct CameraFixture {
    // Declared first, so the sound server is destroyed after the environment and startup objects.
    std::optional<TestSoundServer> sound;
    TestEnvironment env;
    Startup startup{env.services};
    frmMain* main = nullptr;
    QPointer<frmCamera> window;
    NotingCamera* camera = nullptr;

    CameraFixture(bool testCamera, bool withSound) {
        if (testCamera)
            qputenv("VIDTROVE_TEST_CAMERA", "1");
        else
            qunsetenv("VIDTROVE_TEST_CAMERA");
        if (withSound)
            sound.emplace();
        // The hook keeps a pointer to each device it creates, so `camera` is the one the window is
        // using.
        env.services.createCameraDevice = [this](QWidget* parent) -> CameraDevice* {
            camera = new NotingCamera(parent);
            return camera;
        };
        // `main` stays null when Run returns none; open then does nothing and the tests' null
        // checks on the window fail.
        main = startup.Run({QStringLiteral("vidtrove"), QStringLiteral("--home"), env.folder()});
        open();
    }
    // A window already gone leaves the QPointer null, so only a live one is closed; the variable
    // is cleared for later tests.
    ~CameraFixture() {
        if (window)
            window->close();
        if (main)
            main->hide();
        qunsetenv("VIDTROVE_TEST_CAMERA");
    }

    void open() {
        if (!main)
            return;
        // The window is opened through the main window's command, as a user would; the QPointer
        // turns null when it closes, which tests wait for.
        main->RunCommand(QStringLiteral("Camera Capture"));
        window = main->cameraWindow();
    }
    void click(const char* name) {
        auto* button = window->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Preview counts as running once the device has shown at least one frame.
    bool previewing(int timeoutMs = 30000) {
        return QTest::qWaitFor([this] { return camera->framesShown() > 0; }, timeoutMs);
    }
};

// Once the next modal dialog shows, `act` handles it.
void WhenDialogShows(std::function<void(QDialog*)> act, int triesLeft = 250) {
    // Polls every 20 ms for up to 250 more tries, about 5 seconds. It must be scheduled before the
    // click that opens the dialog: the modal loop blocks inside the click, and the timer fires
    // within that loop.
    QTimer::singleShot(20, [act, triesLeft] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            act(dialog);
        else if (triesLeft > 0)
            WhenDialogShows(act, triesLeft - 1);
    });
}

// Captures `seconds` from the connected camera into `path` and waits for the
// file to be complete.
bool CaptureFor(CameraFixture& f, const QString& path, int ms) {
    f.window->txtFile()->setText(path);
    // The spy is made before the click so a CaptureDone sent early is still recorded.
    QSignalSpy done(f.camera, &CameraDevice::CaptureDone);
    f.click("cmdCapture");
    if (!QTest::qWaitFor([&] { return f.camera->captureRecording(); }, 30000))
        return false;
    // Capture is not offered while a capture runs (it would only ask to
    // replace the file being written), and is again once it ended.
    auto* capture = f.window->findChild<QPushButton*>("cmdCapture");
    EXPECT_FALSE(capture->isEnabled());
    QTest::qWait(ms);
    // A left click in the middle of the preview stops the capture; the window starts captures with
    // stop-on-click set, as the first test's start arguments show.
    QTest::mouseClick(f.camera, Qt::LeftButton, {}, f.camera->rect().center());
    // wait misses a signal sent before it began, so a spy that already holds one also counts as
    // ended.
    const bool ended = done.wait(30000) || !done.isEmpty();
    EXPECT_TRUE(capture->isEnabled());
    return ended;
}

}  // namespace

TEST(CameraWindow, CaptureAsksBeforeOverwritingAndHandsThePathOnce) {
    CameraFixture f(false, false);
    ASSERT_NE(f.window, nullptr);
    const QString existing = SmallWav(f.env.path("old.avi"), 100);
    f.window->txtFile()->setText(existing);
    const QString question = "The file:" + existing + " already exists.\n\nOverwrite it?";
    const QString start = "Click OK to start capture of sequence video to:\n" + existing +
                          "\n\n* Mouse click on the 'camera preview' will stop the capture mode *";

    // Answers are taken from the script in order: No to the overwrite question stops before
    // anything reaches the component.
    f.env.messages.script << Messages::No;
    f.click("cmdCapture");
    EXPECT_EQ(f.env.messages.texts(), QStringList({question}));
    EXPECT_TRUE(f.camera->files.isEmpty());

    f.env.messages.clear();
    // Yes hands the path over; Cancel on the start notice then stops before StartCapture.
    f.env.messages.script << Messages::Yes << Messages::Cancel;
    f.click("cmdCapture");
    EXPECT_EQ(f.env.messages.texts(), QStringList({question, start}));
    EXPECT_EQ(f.camera->files, QStringList({existing}));
    EXPECT_TRUE(f.camera->starts.isEmpty());

    // The same path again is not handed over again; no camera is connected,
    // which the component reports.
    f.env.messages.clear();
    f.env.messages.script << Messages::Yes << Messages::Ok;
    f.click("cmdCapture");
    EXPECT_EQ(f.camera->files, QStringList({existing}));
    ASSERT_EQ(f.camera->starts.size(), 1);
    // In parameter order: preview rate 15, no time limit, a limit of 30 s, audio on, no stop on
    // Escape, stop on click, preview while capturing, overwrite, and -1 for the size limit.
    EXPECT_EQ(f.camera->starts.first(),
              QVariantList({15, false, 30, true, false, true, true, true, -1}));
    EXPECT_EQ(f.env.messages.texts().last(),
              "Error: No camera is connected: choose a device and click Connect.(1)");

    // A new path is handed over before the next capture; it does not exist,
    // so nothing is asked about it.
    const QString fresh = f.env.path("new.avi");
    f.window->txtFile()->setText(fresh);
    f.window->chkIncludeAudio()->setChecked(false);
    f.env.messages.clear();
    f.env.messages.script << Messages::Ok;
    f.click("cmdCapture");
    EXPECT_EQ(f.camera->files, QStringList({existing, fresh}));
    // Index 3 is captureAudio, following the unchecked box.
    EXPECT_EQ(f.camera->starts.last().at(3), false);
    EXPECT_FALSE(
        f.env.messages.texts().contains("The file:" + fresh + " already exists.\n\nOverwrite it?"));
}

TEST(CameraWindow, SelectFileAsksAboutAnExistingFile) {
    CameraFixture f(false, false);
    ASSERT_NE(f.window, nullptr);
    const QString existing = SmallWav(f.env.path("old.avi"), 100);
    const QString before = f.window->txtFile()->text();
    // Both scripted save dialogs return the existing file; No to the first overwrite question
    // leaves the text box as it was, Yes to the second puts the file in it.
    f.env.dialogs.saveSelections << ScriptedDialogs::Selection(f.env.folder(), {existing})
                                 << ScriptedDialogs::Selection(f.env.folder(), {existing});
    f.env.messages.script << Messages::No << Messages::Yes;
    emit f.window->findChild<QLabel*>("lblSelectFile")->linkActivated("#");
    EXPECT_EQ(f.window->txtFile()->text(), before);
    emit f.window->findChild<QLabel*>("lblSelectFile")->linkActivated("#");
    EXPECT_EQ(f.window->txtFile()->text(), existing);
    EXPECT_EQ(f.env.messages.texts(),
              QStringList(2, "The file " + existing + " is already exists, overwrite it?"));
    EXPECT_EQ(f.env.dialogs.titles, QStringList(2, "Save as AVI file"));
    // The filter is a description and a pattern, each ended by a NUL character.
    EXPECT_EQ(f.env.dialogs.filters.first(),
              QString("Audio Video Interleave (*.avi)") + QChar(0) + "*.avi" + QChar(0));

    f.click("cmdHelp");
    EXPECT_EQ(f.env.shell.helpTopics, QStringList({"Camera%20Capture.html"}));
}

TEST(CameraWindow, TheDestinationIsKeptPerUser) {
    CameraFixture f(false, false);
    ASSERT_NE(f.window, nullptr);
    EXPECT_EQ(f.window->txtFile()->text(), frmCamera::DefaultCaptureFile());
    f.window->txtFile()->setText("/somewhere/my capture.avi");
    // Exit stores the text in the Camera/CaptureFile user setting and closes the window; reopening
    // reads it back.
    f.click("cmdExit");
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.window.isNull(); }, 2000));
    EXPECT_EQ(GetUserSetting("Camera", "CaptureFile", QString()).toString(),
              "/somewhere/my capture.avi");
    f.open();
    ASSERT_NE(f.window, nullptr);
    EXPECT_EQ(f.window->txtFile()->text(), "/somewhere/my capture.avi");
}

TEST(CameraWindow, AddRefusesMissingAndEmptyFilesAndAddsTheRest) {
    CameraFixture f(false, false);
    ASSERT_NE(f.window, nullptr);
    const QString missing = f.env.path("missing.avi");
    // SmallWav makes files of exactly 64 and 65 bytes; the window counts the first as empty and
    // the second not.
    const QString empty = SmallWav(f.env.path("b64.avi"), 64);
    const QString full = SmallWav(f.env.path("b65.avi"), 65);
    f.window->txtFile()->setText(missing);
    f.click("cmdAdd");
    f.window->txtFile()->setText(empty);
    f.click("cmdAdd");
    EXPECT_EQ(f.env.messages.texts(), QStringList({"The source file:" + missing + " was not found.",
                                                   "The file:" + empty + " is empty."}));
    EXPECT_EQ(RowsWithSource(*f.main, empty), 0);
    // Refusals keep the window open; the successful Add below closes it without another message.
    EXPECT_TRUE(f.window->isVisible());

    f.window->txtFile()->setText(full);
    f.click("cmdAdd");
    EXPECT_EQ(RowsWithSource(*f.main, full), 1);
    EXPECT_EQ(f.env.messages.count(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.window.isNull(); }, 2000));
}

TEST(CameraCapture, TheTestCameraRecordsAPlayableAviWithSoundThatAddGoesIntoTheList) {
    CameraFixture f(true, true);
    // The private sound server must be running for the default input to record; its error text
    // explains a failure.
    ASSERT_TRUE(f.sound->running()) << qPrintable(f.sound->error());
    ASSERT_NE(f.window, nullptr);
    EXPECT_EQ(f.window->cboDrivers()->currentText(), TestCameraName());
    ASSERT_TRUE(f.previewing()) << "no preview picture";
    EXPECT_FALSE(f.camera->previewImage().isNull());

    const QString avi = f.env.path("capture one.avi");
    ASSERT_TRUE(CaptureFor(f, avi, 2000));
    EXPECT_TRUE(f.env.messages.texts().filter("Error: ").isEmpty())
        << qPrintable(f.env.messages.texts().join('\n'));
    // The duration tolerance of 0.6 s allows for the time taken to start the capture and to stop
    // it by the click.
    const ProbedFile probed = Probe(avi);
    ASSERT_TRUE(probed.readable);
    ASSERT_NE(probed.stream("video"), nullptr);
    EXPECT_EQ(probed.stream("video")->codec, "mjpeg");
    EXPECT_EQ(probed.stream("video")->width, 640);
    ASSERT_NE(probed.stream("audio"), nullptr);
    EXPECT_EQ(probed.stream("audio")->codec, "pcm_s16le");
    EXPECT_EQ(probed.stream("audio")->sampleRate, 44100);
    EXPECT_NEAR(probed.duration, 2.0, 0.6);
    EXPECT_TRUE(DecodesCleanly(avi));
    // The preview comes back after the capture.
    const int shown = f.camera->framesShown();
    // framesShown must rise above its count at the end of the capture, which shows the preview
    // restarted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.camera->framesShown() > shown; }, 30000));

    f.click("cmdAdd");
    ASSERT_EQ(RowsWithSource(*f.main, avi), 1);
    ItemsGrid* grid = f.main->cGrid1();
    // The added file is the last row; rows are counted from 1.
    const int row = grid->Rows();
    EXPECT_EQ(grid->CellText(row, COL_FILE), "capture one.avi");
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.window.isNull(); }, 5000));
}

TEST(CameraCapture, TheDialogsChoicesApplyToTheNextCapture) {
    CameraFixture f(true, false);
    ASSERT_NE(f.window, nullptr);
    ASSERT_TRUE(f.previewing()) << "no preview picture";
    f.window->chkIncludeAudio()->setChecked(false);

    // Each handler is queued before its click because each dialog runs modally; the choices are
    // read back from the component's settings before any capture.
    WhenDialogShows([](QDialog* d) {
        d->findChild<QComboBox*>("cboFrameSize")->setCurrentText("320 x 240");
        d->findChild<QComboBox*>("cboFrameRate")->setCurrentIndex(2);  // 15
        d->accept();
    });
    f.click("cmdFormat");
    WhenDialogShows([](QDialog* d) {
        d->findChild<QComboBox*>("cboCompression")->setCurrentIndex(1);  // MPEG-4 Part 2
        d->accept();
    });
    f.click("cmdCompression");
    EXPECT_EQ(f.camera->settings().mode.size, QSize(320, 240));
    EXPECT_EQ(f.camera->settings().rate, 15);

    const QString avi = f.env.path("small.avi");
    ASSERT_TRUE(CaptureFor(f, avi, 1500));
    const ProbedFile probed = Probe(avi);
    ASSERT_NE(probed.stream("video"), nullptr);
    EXPECT_EQ(probed.stream("video")->codec, "mpeg4");
    EXPECT_EQ(probed.stream("video")->width, 320);
    EXPECT_EQ(probed.stream("video")->height, 240);
    EXPECT_EQ(probed.stream("audio"), nullptr);
    EXPECT_TRUE(DecodesCleanly(avi));
}

TEST(CameraCapture, FailuresAreShownAsCaptureErrors) {
    CameraFixture f(true, false);
    ASSERT_NE(f.window, nullptr);
    struct Case {
        QString file;
        bool audio;
        QString start;
        QString end;
    };
    // Pointing the PulseAudio client at a socket that does not exist makes the sound input fail;
    // it is unset after the loop.
    qputenv("PULSE_SERVER", "unix:/nonexistent/vidtrove-no-server");
    const QString missingFolder = f.env.path("no such folder/x.avi");
    // One case per failure: a file in a folder that does not exist cannot be written, and sound
    // cannot be recorded. Each message starts with its reason and ends with its number in
    // brackets.
    const Case cases[] = {
        {missingFolder, false,
         "Error: The capture file " + missingFolder + " cannot be written: ", "(3)"},
        {f.env.path("sound.avi"), true, "Error: The sound input cannot be recorded", "(7)"},
    };
    for (const Case& c : cases) {
        f.env.messages.clear();
        f.window->txtFile()->setText(c.file);
        f.window->chkIncludeAudio()->setChecked(c.audio);
        f.click("cmdCapture");
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !f.env.messages.texts().filter("Error: ").isEmpty(); }, 30000))
            << qPrintable(c.file);
        const QString shown = f.env.messages.texts().filter("Error: ").value(0);
        EXPECT_TRUE(shown.startsWith(c.start)) << qPrintable(shown);
        EXPECT_TRUE(shown.endsWith(c.end)) << qPrintable(shown);
        // After each failure the component must stop capturing and Capture must be offered again
        // before the next case runs.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !f.camera->IsCapturing(); }, 10000));
        EXPECT_TRUE(f.window->findChild<QPushButton*>("cmdCapture")->isEnabled());
        // Nothing was recorded: no empty file is left to be asked about next time.
        EXPECT_FALSE(QFileInfo::exists(c.file)) << qPrintable(c.file);
    }
    qunsetenv("PULSE_SERVER");
}
