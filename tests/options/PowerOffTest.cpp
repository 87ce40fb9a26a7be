/*
 * Checks that turning the computer off runs the command line stored under the program's Events
 * settings key. The first test points that command at a small shell script that writes its first
 * argument into a marker file, then presses the countdown's turn-off-now button. The second test
 * points it at a program that is not there. It then checks that the options dialog disables the
 * turn-off checkbox and that the countdown reports exactly one message. Each test stores the
 * command before it builds the LogindPowerOff it hands to the services.
 */
#include "FakeHost.h"
#include "PowerOff.h"
#include "SettingsStore.h"
#include "TestEnvironment.h"
#include "frmOptions.h"
#include "frmTurnOff.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// The real power-off is only ever run here with Events\PowerOffCommand
// pointing at a harmless script or at a program that does not exist; every
// test checks the setting reads back before anything can ask for a power-off.

namespace {

// Stores the command and reads it back through LogindPowerOff, so a test never goes on with an
// empty or unreadable setting.
void setPowerOffCommand(const QString& commandLine) {
    SettingsStore s;
    s.KeyRoot = SettingsStore::ProgramKeyRoot();
    s.Subkey = QStringLiteral("Events");
    ASSERT_TRUE(s.SetRegistryValue(QLatin1String(kPowerOffCommandValue), commandLine));
    // The read-back is compared with the trimmed text, so ConfiguredCommand must drop leading and
    // trailing whitespace.
    ASSERT_EQ(LogindPowerOff::ConfiguredCommand(), commandLine.trimmed());
    ASSERT_FALSE(LogindPowerOff::ConfiguredCommand().isEmpty());
}

TEST(PowerOff, CountdownRunsTheConfiguredCommandInsteadOfPoweringOff) {
    TestEnvironment env;
    ASSERT_TRUE(QDir().mkpath(env.path("power tools")));
    const QString script = env.path("power tools/suspend.sh");
    const QString marker = env.path("requested.txt");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // printf '%s' writes no newline, so the marker holds exactly the first argument, which is
        // "suspend" here.
        f.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$2\"\n");
        f.close();
        // Owner execute permission lets the script be started directly from the command line.
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // Both paths are quoted because the folder "power tools" has a space, which checks that the
    // command line is split on quotes and not on every space.
    setPowerOffCommand(QStringLiteral("\"%1\" suspend \"%2\"").arg(script, marker));

    LogindPowerOff powerOff;
    env.services.powerOff = &powerOff;
    EXPECT_TRUE(powerOff.CanPowerOff());

    FakeHost host;
    host.window.show();
    frmTurnOff countdown(env.services, &host, nullptr, 10);
    countdown.show();
    countdown.StartShutDown(30);
    ASSERT_EQ(LogindPowerOff::ConfiguredCommand().isEmpty(), false);
    countdown.findChild<QPushButton*>(QStringLiteral("cmdTurnOffNow"))->click();

    // The command runs without blocking the countdown, so the test polls for up to 5000 ms until
    // the marker has content.
    QTRY_VERIFY_WITH_TIMEOUT(QFile(marker).size() > 0, 5000);
    QFile f(marker);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "suspend");
    EXPECT_EQ(env.messages.count(), 0);
    // After the command has run, the host window is hidden.
    QTRY_VERIFY(!host.window.isVisible());
}

TEST(PowerOff, ACommandThatCannotRunIsRefusedWithAMessage) {
    TestEnvironment env;
    const QString missing = env.path("no such program");
    setPowerOffCommand(QStringLiteral("\"%1\" --now").arg(missing));

    LogindPowerOff powerOff;
    env.services.powerOff = &powerOff;
    // A command whose program cannot be started makes CanPowerOff false.
    EXPECT_FALSE(powerOff.CanPowerOff());

    // The options do not offer turning off.
    frmOptions dialog(env.services);
    EXPECT_FALSE(dialog.findChild<QCheckBox*>(QStringLiteral("chkTurnOffComputer"))->isEnabled());

    // A countdown that gets there anyway shows why nothing happened.
    frmTurnOff countdown(env.services, nullptr, nullptr, 10);
    // A zero-second countdown reports at once, because the message count is checked on the very
    // next line.
    countdown.StartShutDown(0);
    ASSERT_EQ(env.messages.count(), 1);
    // The message wraps the whole stored command line, inner quotes included, in one more pair of
    // double quotes.
    EXPECT_EQ(env.messages.shown[0].text,
              QStringLiteral("The computer cannot be turned off: the command \"\"%1\" --now\" "
                             "could not be started.")
                  .arg(missing));
}

}  // namespace
