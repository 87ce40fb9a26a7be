/*
 * Tests the end-of-run events and the shutdown countdown. EndEvents::DoEndEvents takes the job
 * window's boxes, a folder action, and the abort and error flags. From these it drives the sound,
 * the folder action, the notice command and the frmTurnOff countdown, using the fake services of
 * TestEnvironment and a FakeHost main window. The frmTurnOff tests check its ticks, how many
 * power-off requests it makes, its cancel paths, its refusal message, and that the host window
 * closes after a request. Other cases cover presetting the job window's boxes from g_Options and
 * running the real sound and shell services.
 */
#include "EndEvents.h"
#include "FakeHost.h"
#include "Options.h"
#include "ProductIdentity.h"
#include "Shell.h"
#include "Sound.h"
#include "TestEnvironment.h"
#include "frmTurnOff.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Finds the countdown's seconds label by object name; it gives null if the widget has no such
// child.
QLabel* countLabel(QWidget* w) {
    return w->findChild<QLabel*>(QStringLiteral("lblSecToShutDown"));
}

// What was on top while the end events ran: the name of the modal window
// seen by the first event-loop turn, or "" when none was.
class ModalWatcher {
public:
    // The timer is queued at construction, so the watcher must exist before DoEndEvents. The timer
    // then fires inside whatever modal loop runs first.
    ModalWatcher() {
        QTimer::singleShot(0, [this] {
            if (QWidget* w = QApplication::activeModalWidget())
                name = w->objectName();
        });
    }
    QString name;
};

// Writes a script the owner can execute. It returns false if the file cannot be opened or its
// permissions cannot be set.
bool writeScript(const QString& path, const QByteArray& body) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The body follows a /bin/sh shebang line, so the file can be started directly as a program.
    f.write("#!/bin/sh\n" + body);
    f.close();
    return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(EndEvents, EachStepFollowsItsBoxTheErrorFlagAndTheAbort) {
    // The rows set the rules. An aborted run does nothing. A job error still runs the sound,
    // folder and notice steps, but no countdown. The notice runs only with its option on and a
    // command that is not just blanks.
    const struct {
        const char* name;
        bool aborted, jobError, sound, folder, turnOff, notice;
        const char* command;
        bool expectSound, expectFolder, expectCommand, expectCountdown;
    } cases[] = {
        {"aborted run", true, false, true, true, true, true, "notify-send done", false, false,
         false, false},
        {"run with an error", false, true, true, true, true, true, "notify-send done", true, true,
         true, false},
        {"turn-off checked", false, false, false, false, true, false, "", false, false, false,
         true},
        {"all on", false, false, true, true, true, true, "notify-send done", true, true, true,
         true},
        {"nothing checked", false, false, false, false, false, true, "notify-send done", false,
         false, true, false},
        {"empty notice command", false, false, false, false, false, true, "   ", false, false,
         false, false},
        {"notice option off", false, false, false, false, false, false, "notify-send done", false,
         false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnvironment env;
        g_Options.Events.chkNoticeApp = c.notice;
        g_Options.Events.txtAppNotice = QLatin1String(c.command);
        FakeHost host;
        host.window.show();
        EndEvents events(env.services, &host);
        // Shortens the countdown's ticks from the default one-second ticks, so a checked turn-off
        // finishes without waiting out real seconds.
        events.setTickInterval(2);
        int folderActions = 0;
        ModalWatcher watcher;

        events.DoEndEvents(
            c.sound, c.folder, c.turnOff, [&] { ++folderActions; }, c.aborted, c.jobError);
        // Lets queued work run, such as the host window's deferred close after a power-off
        // request.
        QTest::qWait(20);

        EXPECT_EQ(env.sound.played,
                  c.expectSound ? QStringList{g_Options.Events.SoundPath} : QStringList());
        EXPECT_EQ(folderActions, c.expectFolder ? 1 : 0);
        EXPECT_EQ(env.shell.commandLines,
                  c.expectCommand ? QStringList{"notify-send done"} : QStringList());
        // The countdown appears as the modal window whose object name is frmTurnOff, and only when
        // turn-off is expected.
        EXPECT_EQ(watcher.name, c.expectCountdown ? "frmTurnOff" : "");
        EXPECT_EQ(env.powerOff.requests, c.expectCountdown ? 1 : 0);
        // The host's main window is closed exactly in the cases where power-off was requested.
        EXPECT_EQ(host.window.isVisible(), !c.expectCountdown);
        EXPECT_EQ(env.messages.count(), 0);
    }
}

TEST(EndEvents, CancelInTheCountdownLeavesTheComputerOn) {
    TestEnvironment env;
    FakeHost host;
    host.window.show();
    EndEvents events(env.services, &host);  // real one-second ticks
    QString title, shownCount;
    bool onTop = false;
    // The timer inspects and cancels the countdown from inside its modal loop. DoEndEvents does
    // not return before the window closes, so the checks run after it.
    QTimer::singleShot(50, [&] {
        QWidget* countdown = QApplication::activeModalWidget();
        ASSERT_NE(countdown, nullptr);
        title = countdown->windowTitle();
        shownCount = countLabel(countdown)->text();
        onTop = countdown->windowFlags() & Qt::WindowStaysOnTopHint;
        countdown->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    });
    events.DoEndEvents(false, false, true, {});
    QTest::qWait(20);
    EXPECT_EQ(title, "Turn Off Computer");
    // The countdown starts from 30 seconds.
    EXPECT_EQ(shownCount, "30");
    EXPECT_TRUE(onTop);
    EXPECT_EQ(env.powerOff.requests, 0);
    EXPECT_TRUE(host.window.isVisible());
}

TEST(TurnOff, CountsDownAndRequestsOnceAtZero) {
    TestEnvironment env;
    FakeHost host;
    host.window.show();
    frmTurnOff countdown(env.services, &host, nullptr, 40);
    countdown.show();
    EXPECT_EQ(countdown.findChild<QLabel*>(QStringLiteral("lblApplInfo"))->text(), AppTitle());
    EXPECT_EQ(countdown.findChild<QLabel*>(QStringLiteral("lblStatus"))->text(),
              "Computer will shutdown in");

    // StartShutDown runs the first tick at once: the label already shows 3, and the remaining
    // count has dropped to 2.
    countdown.StartShutDown(3);
    EXPECT_EQ(countLabel(&countdown)->text(), "3");  // the first tick runs at once
    EXPECT_EQ(countdown.lNumOfSecToShutDown, 2);
    EXPECT_TRUE(countdown.isCounting());
    QTest::qWait(100);  // fewer ticks than the count
    EXPECT_EQ(env.powerOff.requests, 0);
    EXPECT_TRUE(countdown.isVisible());

    // Waits up to five seconds for the single request made when the count reaches zero. The label
    // then reads 0 and the window is hidden.
    QTRY_COMPARE_WITH_TIMEOUT(env.powerOff.requests, 1, 5000);
    EXPECT_EQ(countLabel(&countdown)->text(), "0");
    EXPECT_FALSE(countdown.isCounting());
    EXPECT_FALSE(countdown.isVisible());
    QTRY_VERIFY(!host.window.isVisible());
    // A further wait confirms that no second request follows the first.
    QTest::qWait(100);
    EXPECT_EQ(env.powerOff.requests, 1);
}

TEST(TurnOff, ShutdownNowRequestsExactlyOnce) {
    TestEnvironment env;
    FakeHost host;
    host.window.show();
    frmTurnOff countdown(env.services, &host, nullptr, 10);
    countdown.show();
    countdown.StartShutDown(30);
    // Turn-off-now requests at once and zeroes the count. The later direct ShutDown call must not
    // request a second time.
    countdown.findChild<QPushButton*>(QStringLiteral("cmdTurnOffNow"))->click();
    EXPECT_EQ(env.powerOff.requests, 1);
    EXPECT_EQ(countLabel(&countdown)->text(), "0");
    EXPECT_EQ(countdown.lNumOfSecToShutDown, 0);
    EXPECT_FALSE(countdown.isVisible());
    countdown.ShutDown();
    QTest::qWait(60);
    EXPECT_EQ(env.powerOff.requests, 1);
    EXPECT_FALSE(host.window.isVisible());
}

TEST(TurnOff, EscapeCancelsLikeTheButton) {
    TestEnvironment env;
    FakeHost host;
    host.window.show();
    frmTurnOff countdown(env.services, &host, nullptr, 10);
    countdown.show();
    countdown.StartShutDown(30);
    // Escape behaves like Cancel: the countdown stops and hides, no request follows, and the host
    // stays open.
    QTest::keyClick(&countdown, Qt::Key_Escape);
    EXPECT_FALSE(countdown.isVisible());
    EXPECT_FALSE(countdown.isCounting());
    QTest::qWait(60);
    EXPECT_EQ(env.powerOff.requests, 0);
    EXPECT_TRUE(host.window.isVisible());
}

TEST(TurnOff, RefusalIsShownAndTheWindowsStillClose) {
    TestEnvironment env;
    // The fake power-off service refuses with this message.
    env.powerOff.answer = {false, "The computer cannot be turned off: access denied."};
    FakeHost host;
    host.window.show();
    frmTurnOff countdown(env.services, &host, nullptr, 10);
    countdown.show();
    // A start at zero requests at once. The refusal is shown in an information box, yet both the
    // countdown and the host still close.
    countdown.StartShutDown(0);
    EXPECT_EQ(env.powerOff.requests, 1);
    ASSERT_EQ(env.messages.count(), 1);
    EXPECT_EQ(env.messages.shown[0].text, "The computer cannot be turned off: access denied.");
    EXPECT_EQ(env.messages.shown[0].kind, ScriptedMessages::InformationBox);
    EXPECT_FALSE(countdown.isVisible());
    QTRY_VERIFY(!host.window.isVisible());
}

TEST(EndEvents, JobWindowBoxesArePresetFromTheOptions) {
    // Runs once with power-off allowed and once without, with the turn-off option on both times.
    for (bool allowed : {true, false}) {
        TestEnvironment env;
        env.powerOff.canPowerOff = allowed;
        g_Options.Events.chkPlaySound = true;
        g_Options.Events.chkOpenDestFolder = false;
        g_Options.Events.chkTurnOffComputer = true;
        QCheckBox sound, folder, turnOff;
        // The folder box starts checked, so the test shows that the preset overwrites it from the
        // options and does not only set boxes.
        folder.setChecked(true);
        EndEvents::PresetCheckBoxes(&sound, &folder, &turnOff, &env.powerOff);
        EXPECT_TRUE(sound.isChecked());
        EXPECT_FALSE(folder.isChecked());
        // The turn-off box is checked and enabled only where the system allows power-off, even
        // though the option is on.
        EXPECT_EQ(turnOff.isChecked(), allowed);
        EXPECT_EQ(turnOff.isEnabled(), allowed);
    }
}

TEST(EndEvents, MissingOrUnplayableSoundIsSilent) {
    TestEnvironment env;
    QtSound sound;
    // Swaps in the real QtSound, so a missing file, a text file named .wav and an empty path all
    // reach real playback.
    env.services.sound = &sound;
    QFile notWave(env.path("not a sound.wav"));
    ASSERT_TRUE(notWave.open(QIODevice::WriteOnly));
    notWave.write("this is text, not a WAVE file");
    notWave.close();
    EndEvents events(env.services);
    for (const QString& path : {env.path("missing.wav"), env.path("not a sound.wav"), QString()}) {
        g_Options.Events.SoundPath = path;
        events.DoEndEvents(true, false, false, {});
        QTest::qWait(50);
    }
    // None of the three paths may show a message.
    EXPECT_EQ(env.messages.count(), 0);
}

TEST(EndEvents, NoticeApplicationRunsWithoutAShell) {
    TestEnvironment env;
    // Uses the real DesktopShell, so the notice command actually starts the script.
    DesktopShell shell;
    env.services.shell = &shell;
    const QString script = env.path("notice app.sh");
    const QString marker = env.path("notice.txt");
    ASSERT_TRUE(writeScript(script, "printf '%s|%s' \"$1\" \"$2\" > \"$3\"\n"));
    g_Options.Events.chkNoticeApp = true;
    // Each argument is quoted. "$HOME;rm" must reach the script as literal text, which shows the
    // command line is split into arguments and not run by a shell.
    g_Options.Events.txtAppNotice =
        QStringLiteral("\"%1\" \"job done\" \"$HOME;rm\" \"%2\"").arg(script, marker);
    EndEvents events(env.services);
    events.DoEndEvents(false, false, false, {});
    // The script writes its first two arguments, joined by "|", into the file named by its third
    // argument; the wait polls until that file has content.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker) && QFile(marker).size() > 0, 5000);
    QFile f(marker);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "job done|$HOME;rm");
}

}  // namespace
