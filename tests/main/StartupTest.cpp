/*
 * Google tests that run Startup::Run against a TestEnvironment and check what the program shows,
 * stores and accepts when it starts. Many tests then launch the built executable, VIDTROVE_EXE, as
 * a second process with the same --home folder. They wait until that process has ended and the
 * first program's grid has gained rows, which shows the files were handed over rather than opened
 * in a second window. Dialogs never appear: env.messages records each message in shown, and each
 * question takes the next answer queued in script, so answers must be enqueued before the action
 * that asks. Each test hides its main window before returning.
 */
#include "AppFolder.h"
#include "Helpers.h"
#include "ImageLists.h"
#include "InstanceLink.h"
#include "ItemRecord.h"
#include "ItemsGrid.h"
#include "MainMenus.h"
#include "Options.h"
#include "ProductIdentity.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "TestEnvironment.h"
#include "UserSettings.h"
#include "VideoEngine.h"
#include "frmMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// An ASSERT inside this void helper only leaves the helper on failure, not the calling test, so a
// failed open just skips the write.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Builds an argv-style list: program name, then --home with the test folder so every start uses
// this environment's settings, then any extra arguments in the given order.
QStringList argsFor(const TestEnvironment& env, QStringList extra = {}) {
    return QStringList{QStringLiteral("vidtrove"), QStringLiteral("--home"), env.folder()} + extra;
}

TEST(Startup, FirstStartInstallsSettingsAndShowsTheMainWindow) {
    TestEnvironment env(false);
    // TestEnvironment(false) begins without a settings file, which this assertion confirms, so Run
    // must perform the whole first-start installation.
    ASSERT_FALSE(QFileInfo::exists(env.settingsFile()));
    Startup startup(env.services);
    frmMain* main = startup.Run(argsFor(env));
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(QFileInfo::exists(env.settingsFile()));
    // Each of the four program subkeys must exist under the program root once the installation has
    // run.
    for (const char* key : {"General", "Events", "IDv Tags", "Display"}) {
        SettingsStore s;
        s.KeyRoot = SettingsStore::ProgramKeyRoot();
        s.Subkey = QLatin1String(key);
        EXPECT_TRUE(s.KeyExists()) << key;
    }
    EXPECT_TRUE(IsAviSynthInstalled());  // the engine renders effects scripts
    EXPECT_TRUE(QFileInfo(env.path("Scens")).isDir());
    EXPECT_TRUE(QFileInfo::exists(env.path("credits.txt")));  // shipped files copied in
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->windowTitle(), "Vidtrove 1.0");
    // The status bar texts are compared exactly, so any change to their wording or time format
    // must be made here too.
    EXPECT_EQ(main->statusPanel(1)->text(), "0 Items.");
    EXPECT_EQ(main->statusPanel(2)->text(), "Total Time Length: 00:00:00");
    EXPECT_EQ(main->statusPanel(3)->text(), "Ready.");
    EXPECT_EQ(main->cGrid1()->Cols(), 25);
    EXPECT_EQ(main->cGrid1()->gridModel()->imageList().size(), ImageLists::kImgGridCount);
    EXPECT_EQ(main->windowIcon().availableSizes().size(), 7);  // "AAA", 16 to 256 pixels
    EXPECT_EQ(env.messages.count(), 0);
    main->hide();
}

TEST(Startup, FilesOfTheCommandLineAndOfALaterStartLandInTheOpenList) {
    TestEnvironment env;
    const QString first = TestMedia::VideoWithAudio(env.path("first clip.mp4"), 1);
    TestMedia::AudioOnly(env.path("second.wav"), 1);
    // Held by a pointer so that reset() can end the first program partway through the test.
    auto startup = std::make_unique<Startup>(env.services);
    frmMain* main = startup->Run(argsFor(env, {first}));
    ASSERT_NE(main, nullptr);
    ItemsGrid* grid = main->cGrid1();
    ASSERT_EQ(grid->Rows(), 1);
    EXPECT_EQ(grid->CellText(1, COL_SOURCE), first);

    // A second start for the same folder, as "Open with" runs it, from the
    // folder of its file: it hands the file over and ends.
    main->showMinimized();
    QProcess second;
    second.setWorkingDirectory(env.folder());
    // The file name is relative; the second process resolves it against the working directory set
    // just above, and the grid is expected to hold the absolute env.path form.
    second.start(QStringLiteral(VIDTROVE_EXE), {"--home", env.folder(), "second.wav"});
    // Polls for up to 20000 ms; on timeout the second process's stderr is printed to help explain
    // the failure.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return second.state() == QProcess::NotRunning && grid->Rows() == 2; }, 20000))
        << second.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(grid->CellText(2, COL_SOURCE), env.path("second.wav"));
    EXPECT_FALSE(main->isMinimized());  // brought forward
    EXPECT_EQ(env.messages.count(), 0) << env.messages.texts().join("|").toStdString();

    // Once this program has gone, a start opens a window of its own again.
    main->hide();
    startup.reset();
    // With the first program gone, HandOver for this folder must report failure, so a later start
    // would open its own window.
    EXPECT_FALSE(InstanceLink::HandOver(AppFolder(), {}));
}

// "vidtrove FILE..." while the program shows the "Cannot add" box for one of
// them: the box stays open after the second start has gone, and the first
// program lives on and adds the other file.
TEST(Startup, HandedFilesWithOneRefusedWhileTheBoxIsOpen) {
    TestEnvironment env;
    TestMedia::AudioOnly(env.path("good.wav"), 1);
    writeFile(env.path("notes.txt"), "not media");
    Startup startup(env.services);
    frmMain* main = startup.Run(argsFor(env));
    ASSERT_NE(main, nullptr);

    QProcess second;
    second.setWorkingDirectory(env.folder());
    // The user reads the box until long after the second start has ended.
    // (a box's own event loop, as a modal box runs it)
    env.messages.whileAsked = [&](const QString&) {
        QEventLoop box;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (second.state() == QProcess::NotRunning)
                QTimer::singleShot(200, &box, &QEventLoop::quit);
        });
        poll.start(50);
        QTimer::singleShot(20000, &box, &QEventLoop::quit);
        box.exec();
        // Fails if the box closed while the second process was still running, as then the case
        // under test was not reached.
        EXPECT_EQ(second.state(), QProcess::NotRunning);
    };
    // The queued Ok answers the "Cannot add" box for notes.txt; good.wav must still be added
    // afterwards.
    env.messages.script.enqueue(Messages::Ok);
    second.start(QStringLiteral(VIDTROVE_EXE), {"--home", env.folder(), "notes.txt", "good.wav"});
    ItemsGrid* grid = main->cGrid1();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return second.state() == QProcess::NotRunning && grid->Rows() == 1; }, 30000))
        << second.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(grid->CellText(1, COL_SOURCE), env.path("good.wav"));
    // Only the refusal of notes.txt may produce a message; good.wav is added without one.
    ASSERT_EQ(env.messages.count(), 1);
    EXPECT_TRUE(env.messages.shown[0].text.startsWith("Cannot add: \n" + env.path("notes.txt")));
    main->hide();
}

// A start made while the first one is still starting (here: while it builds
// its main window) waits for it and hands its file over instead of opening a
// second window on the same lists.
TEST(Startup, ASecondStartDuringStartUpHandsItsFilesOver) {
    TestEnvironment env;
    const QString during = TestMedia::AudioOnly(env.path("during.wav"), 1);
    QProcess second;
    // Keeps the original factory and wraps it, so the real engine is still built once the second
    // start has been launched.
    const auto engine = env.services.createEngine;
    env.services.createEngine = [&] {
        // The second process is launched only while none is running, and the thread then sleeps
        // 1500 ms without handling events, so the second start looks for a first program that is
        // still busy starting.
        if (second.state() == QProcess::NotRunning) {
            second.start(QStringLiteral(VIDTROVE_EXE), {"--home", env.folder(), during});
            EXPECT_TRUE(second.waitForStarted());
            // Busy starting (no events) while the second start looks for it.
            QThread::msleep(1500);
        }
        return engine();
    };
    Startup startup(env.services);
    frmMain* main = startup.Run(argsFor(env));
    ASSERT_NE(main, nullptr);
    // If the second process had already ended when Run returned, it did not have to wait during
    // start-up, and the rest of the test would prove nothing.
    ASSERT_NE(second.state(), QProcess::NotRunning) << "the second start ended too early";
    ItemsGrid* grid = main->cGrid1();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return second.state() == QProcess::NotRunning && grid->Rows() == 1; }, 30000))
        << second.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(grid->CellText(1, COL_SOURCE), during);
    main->hide();
}

// A path longer than the system takes is refused by the start that was
// given it, as the system would refuse it; the others are handed over.
TEST(Startup, APathTooLongForTheSystemIsRefusedByTheStartGivenIt) {
    TestEnvironment env;
    TestMedia::AudioOnly(env.path("short.wav"), 1);
    Startup startup(env.services);
    frmMain* main = startup.Run(argsFor(env));
    ASSERT_NE(main, nullptr);
    QProcess second;
    second.setWorkingDirectory(env.folder());
    // 5000 letters plus ".wav" gives a 5004-character name.
    const QString tooLong = QString(5000, 'z') + ".wav";
    second.start(QStringLiteral(VIDTROVE_EXE), {"--home", env.folder(), tooLong, "short.wav"});
    ItemsGrid* grid = main->cGrid1();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return second.state() == QProcess::NotRunning && grid->Rows() == 1; }, 30000));
    EXPECT_EQ(second.exitCode(), 0);
    const QString said = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_TRUE(said.contains("vidtrove: cannot add zzz")) << said.toStdString();
    EXPECT_TRUE(said.contains("File name too long")) << said.toStdString();
    // Under 400 characters in total means the 5000-character name is not echoed in full.
    EXPECT_LT(said.size(), 400);
    EXPECT_EQ(grid->CellText(1, COL_SOURCE), env.path("short.wav"));
    EXPECT_EQ(env.messages.count(), 0);
    main->hide();
}

// A first start killed after it had created the settings file: the next
// start completes the installation and keeps what the user set meanwhile;
// once complete, a key the user removed stays removed.
TEST(Startup, AnInstallationCutShortIsCompletedAtTheNextStart) {
    TestEnvironment env(false);
    const QString root = SettingsStore::ProgramKeyRoot();
    // Creates only the settings file with the five keys, as a first start cut short after that
    // step would leave it, without the rest of the installation.
    ASSERT_TRUE(SettingsStore::InstallSettingsFile(
        env.settingsFile(),
        {root, root + "\\General", root + "\\Events", root + "\\IDv Tags", root + "\\Display"}));
    SettingsStore general;
    general.KeyRoot = root;
    general.Subkey = "General";
    // A value the user set before the next start; it must survive the completion.
    ASSERT_TRUE(general.SetRegistryValue("picTextColor", "255"));
    ASSERT_FALSE(IsAviSynthInstalled());
    {
        Startup startup(env.services);
        frmMain* main = startup.Run(argsFor(env));
        ASSERT_NE(main, nullptr);
        main->hide();
    }
    // picColor was never set here, so its value must come from the installation completed by the
    // start above.
    EXPECT_EQ(general.GetRegistryValue("picColor").toString(), QString::number(0xA06E46));
    EXPECT_EQ(general.GetRegistryValue("picTextColor").toString(), "255");
    EXPECT_TRUE(IsAviSynthInstalled());  // the effects creator does not warn
    // The installed marker records a completed installation; with it present, later starts do not
    // restore removed keys.
    EXPECT_EQ(general.GetRegistryValue(kInstalledValue).toString(), "1.0.4");

    // Removed by the user after a complete installation: not put back.
    QFile f(env.settingsFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    // Truncating at this section header removes the AviSynth key and everything written after it.
    const qsizetype at = text.indexOf("[HKEY_LOCAL_MACHINE\\SOFTWARE\\AviSynth]");
    ASSERT_GE(at, 0);
    text.truncate(at);
    writeFile(env.settingsFile(), text);
    ASSERT_FALSE(IsAviSynthInstalled());
    Startup again(env.services);
    frmMain* main = again.Run(argsFor(env));
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(IsAviSynthInstalled());
    main->hide();
}

TEST(Startup, ShippedFilesNeverReplaceTheUsersOwn) {
    TestEnvironment env;
    {
        QFile f(env.path("credits.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }
    // Called directly, without Run; the user's "mine" content must be left unchanged.
    Startup::InstallShippedFiles();
    QFile f(env.path("credits.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "mine");
}

TEST(Startup, MissingGeneralKeyRefusesToRun) {
    TestEnvironment env(false);
    {
        // A settings file that exists but lacks the General key.
        const QString root = SettingsStore::ProgramKeyRoot();
        // The settings file lists the root and Events only, so the General key is absent.
        SettingsStore::InstallSettingsFile(env.settingsFile(), {root, root + "\\Events"});
    }
    Startup startup(env.services);
    EXPECT_EQ(startup.Run(argsFor(env)), nullptr);
    // Run returns null and sets exit code 2 when the General key is missing.
    EXPECT_EQ(startup.exitCode(), 2);
    ASSERT_EQ(env.messages.count(), 1);
    // The message is compared character for character, so its text must not change without
    // updating this test.
    EXPECT_EQ(env.messages.shown[0].text,
              "The main reistry key doesn't existed.\n\nThis program cannot run, please reinstall "
              "the software or connect to the sofrware aurhor.");
    EXPECT_EQ(env.messages.shown[0].title, "Vidtrove");
    // After the refusal, no top-level window may be left visible.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}

TEST(Startup, DashStHidesTheMainWindowOnlyWhenExact) {
    // Only the exact lowercase "-st" hides the window; the uppercase form and the form with a
    // trailing space both leave it shown.
    const struct {
        QStringList extra;
        bool visible;
    } cases[] = {
        {{"-st"}, false},
        {{"-ST"}, true},
        {{"-st "}, true},
        {{}, true},
    };
    for (const auto& c : cases) {
        TestEnvironment env;
        Startup startup(env.services);
        frmMain* main = startup.Run(argsFor(env, c.extra));
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->isVisible(), c.visible) << c.extra.join(' ').toStdString();
        main->hide();
    }
    // CommandLine drops the program name and the --home option, whether its value follows as a
    // separate argument or after "=".
    EXPECT_EQ(Startup::CommandLine({"vidtrove", "--home", "/x", "-st"}), "-st");
    EXPECT_EQ(Startup::CommandLine({"vidtrove", "--home=/x", "-st"}), "-st");
}

TEST(Startup, ExitQuestionDeclinedKeepsTheWindow) {
    TestEnvironment env;
    Startup startup(env.services);
    frmMain* main = startup.Run(argsFor(env));
    ASSERT_NE(main, nullptr);
    // A chosen scenario gives the exit path a MainScen value to store.
    main->mainScenarioCombo()->addItem("My Scenario");
    main->mainScenarioCombo()->setCurrentText("My Scenario");

    env.messages.script.enqueue(Messages::No);
    // A No answer to the exit question makes close() return false and leaves the window shown and
    // not quitting.
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(main->quitting());
    ASSERT_EQ(env.messages.count(), 1);
    EXPECT_EQ(env.messages.shown[0].text, "Are you sure you want to exit 'Vidtrove 1.0' ?");
    EXPECT_EQ(env.messages.shown[0].kind, ScriptedMessages::YesNoBox);

    env.messages.script.enqueue(Messages::Yes);
    main->resize(800, 500);
    EXPECT_TRUE(main->close());
    EXPECT_TRUE(main->quitting());
    SettingsStore s;
    s.KeyRoot = SettingsStore::ProgramKeyRoot();
    s.Subkey = "General";
    EXPECT_EQ(s.GetRegistryValue("MainScen").toString(), "My Scenario");
    // The stored size is 15 times the pixel size: an 800 by 500 window gives 12000 and 7500.
    EXPECT_EQ(s.GetRegistryValue("l_Width").toInt(), 800 * 15);
    EXPECT_EQ(s.GetRegistryValue("l_Height").toInt(), 500 * 15);
}

TEST(Startup, MaximisedWindowDoesNotStoreItsSize) {
    TestEnvironment env;
    Startup startup(env.services);
    frmMain* main = startup.Run(argsFor(env));
    ASSERT_NE(main, nullptr);
    main->setWindowState(Qt::WindowMaximized);
    env.messages.script.enqueue(Messages::Yes);
    EXPECT_TRUE(main->close());
    SettingsStore s;
    s.KeyRoot = SettingsStore::ProgramKeyRoot();
    s.Subkey = "General";
    // The environment is fresh, so an invalid value means the maximised close stored no width at
    // all.
    EXPECT_FALSE(s.GetRegistryValue("l_Width").isValid());
}

}  // namespace

namespace {
TEST(Startup, AHomeOfItsOwnKeepsThePerUserSettingsToo) {
    TestEnvironment env(false);
    // The per-user settings of another home (or of the user's own desktop).
    QTemporaryDir elsewhere;
    // Points the per-user native settings at an empty temporary folder, which must still be empty
    // afterwards.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, elsewhere.path());
    Startup startup(env.services);
    frmMain* main = startup.Run(argsFor(env));
    ASSERT_NE(main, nullptr);
    SaveUserSetting(QStringLiteral("Camera"), QStringLiteral("CaptureFile"),
                    QStringLiteral("/tmp/mine.avi"));
    EXPECT_EQ(GetUserSetting(QStringLiteral("Camera"), QStringLiteral("CaptureFile"), QString()),
              "/tmp/mine.avi");
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
    // The per-user value is expected instead in a .conf file somewhere under the test home.
    QDirIterator it(env.folder(), {QStringLiteral("*.conf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    EXPECT_TRUE(it.hasNext());
    main->hide();
}

TEST(Startup, FullEditionFromTheCommandLineOrTheSettingOffersTheTools) {
    const struct {
        QStringList extra;
        const char* setting;  // "FullEdition" under General (null: not there)
        bool full;
    } cases[] = {
        {{}, nullptr, false},
        {{}, "0", false},
        {{"--full-edition"}, nullptr, true},
        {{}, "1", true},
        {{"--full-edition", "-st"}, "0", true},
    };
    for (const auto& c : cases) {
        const std::string title =
            c.extra.join(' ').toStdString() + " / " + (c.setting ? c.setting : "no value");
        TestEnvironment env;
        if (c.setting) {
            SettingsStore s;
            s.KeyRoot = SettingsStore::ProgramKeyRoot();
            s.Subkey = QStringLiteral("General");
            // Written as a string value before Run so that start-up can read it.
            s.SetRegistryValue(QLatin1String(kFullEditionValue), QLatin1String(c.setting),
                               SettingsStore::REG_SZ);
        }
        Startup startup(env.services);
        frmMain* main = startup.Run(argsFor(env, c.extra));
        ASSERT_NE(main, nullptr) << title;
        // ProductIdentity is a global that Run fills; each of its three tool flags must equal 1
        // exactly when the case expects the full edition.
        EXPECT_EQ(ProductIdentity.EnableJoiner == 1, c.full) << title;
        EXPECT_EQ(ProductIdentity.EnableSplitter == 1, c.full) << title;
        EXPECT_EQ(ProductIdentity.EnableCdBurner == 1, c.full) << title;
        for (const char* key : {"Joiner", "Splitter", "Audio Burner"})
            EXPECT_EQ(main->menus()->hasCommand(QLatin1String(key)), c.full) << title << key;
        for (const char* key : {"Joiner", "Splitter"})
            EXPECT_EQ(
                main->findChild<QAction*>(QStringLiteral("cControlToolBar_") + key) != nullptr,
                c.full)
                << title << key;
        // "-st" still hides the window when the edition option comes with it.
        EXPECT_EQ(main->isVisible(), !c.extra.contains("-st")) << title;
        main->hide();
    }
    // Refills the global ProductIdentity once the cases are done, since each Run left its Enable
    // fields as that case set them.
    FillProductIdentity();
}

}  // namespace
